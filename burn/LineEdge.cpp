#include "burn/LineEdge.h"

#include <vector>

#include "burn/BusDriver.h"

namespace burn {

namespace {
constexpr int IdlePollMs = 100;  // how often an idle routine looks whether it must end
}

bool LineEdge::writeModem(std::uint8_t value) {
  return line_.setModemControl(value & (plat::modem::DTR | plat::modem::RTS));
}

void LineEdge::start(BusState& s) {
  if (thread_.joinable()) return;
  thread_ = std::jthread([this, &s](std::stop_token st) { run(st, s); });
}

void LineEdge::stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
  signal();
}

void LineEdge::signal() {
  {
    std::lock_guard lock(waitLock_);
    changes_.fetch_add(1);
  }
  changed_.notify_all();
}

void LineEdge::waitChange(std::uint64_t seen, std::uint64_t deadlineMs) {
  const std::uint64_t now = clock_.nowMs();
  if (now >= deadlineMs) return;
  std::unique_lock lock(waitLock_);
  changed_.wait_for(lock, std::chrono::milliseconds(deadlineMs - now), [&] { return changes_.load() != seen; });
}

void LineEdge::run(std::stop_token st, BusState& s) {
  BusDriver drv(s);
  DriverActions out;
  std::vector<std::uint8_t> bytes;
  std::uint64_t deadline = 0;

  auto apply = [&] {
    bytes.clear();
    auto flush = [&] {
      if (!bytes.empty()) line_.write(bytes.data(), bytes.size());
      bytes.clear();
    };
    for (const DriverAction& a : out) {
      switch (a.kind) {
        case DriverAction::Kind::Send: bytes.push_back(a.value); break;
        case DriverAction::Kind::Modem: {
          flush();
          std::lock_guard lock(s.modemLock);
          writeModem(ApplyModem(s, a.op, a.value));
          break;
        }
        case DriverAction::Kind::ClearServiceReq:
          flush();
          s.service_req.store(0, std::memory_order_release);
          break;
      }
    }
    flush();
    out.clear();
    if (drv.awaiting() != Await::Entry) deadline = clock_.nowMs() + drv.boundMs();
  };

  std::uint8_t lines = line_.modemStatus();
  drv.modem(lines, out);
  apply();
  signal();

  while (!st.stop_requested()) {
    int waitMs = IdlePollMs;
    if (drv.awaiting() != Await::Entry) {
      const std::uint64_t now = clock_.nowMs();
      waitMs = deadline > now ? static_cast<int>(std::min<std::uint64_t>(deadline - now, IdlePollMs)) : 0;
    }
    if (!line_.dataReady()) line_.waitEvent(waitMs);

    bool moved = false;
    // Bytes first, then the lines: the radio's bytes go before its release of CTS.
    for (;;) {
      const int b = line_.read(0);
      if (b == -2) {
        s.fault.store(LinkFault::LineGone);
        signal();
        return;
      }
      if (b < 0) break;
      drv.byte(static_cast<std::uint8_t>(b), out);
      apply();
      moved = true;
    }
    const std::uint8_t now = line_.modemStatus();
    if (now != lines) {
      lines = now;
      drv.modem(now, out);
      apply();
      moved = true;
    }
    if (!moved && drv.awaiting() != Await::Entry && clock_.nowMs() >= deadline) {
      drv.timeout(out);
      apply();
      moved = true;
    }
    if (moved) signal();
  }
}

}  // namespace burn
