#include "burn/LineEdge.h"

#include <vector>

#include "burn/BusDriver.h"

namespace burn {

namespace {
// How often an idle routine looks for a service request of the program and whether it must
// end. DTR is on the line within 5 ms of the program's raising it, so that within the 50 ms
// the program pauses after it the grant, the program's frame and the radio's answer to a PROM
// read (26 bytes, about 30 ms at 9600 bit/s) are all over: a read costs the pause and no
// more. A look costs a wake of the thread and nothing else.
constexpr int IdlePollMs = 5;
constexpr int TxDrainBoundMs = 100;

// What the program's waits look at: a frame made visible, the grant served, a codeplug
// request, a fault.
struct WaitedOn {
  std::uint16_t skriv = 0;
  std::uint8_t serviceReq = 0;
  std::uint16_t codeplugReq = 0;
  LinkFault fault = LinkFault::None;
  // Takes the present values; true when one of them changed.
  bool update(const BusState& s) {
    const WaitedOn now{s.p_skriv.load(), s.service_req.load(), s.codeplug_req.load(), s.fault.load()};
    const bool changed = now.skriv != skriv || now.serviceReq != serviceReq || now.codeplugReq != codeplugReq ||
                         now.fault != fault;
    *this = now;
    return changed;
  }
};
}  // namespace

std::string LineEdge::error() const {
  std::lock_guard lock(errorLock_);
  return error_;
}

void LineEdge::setError(std::string why) {
  std::lock_guard lock(errorLock_);
  error_ = std::move(why);
}

bool LineEdge::setLine(std::uint8_t params) {
  if (!line_) {
    plat::OpenResult r = plat::OpenSerialLine(name_);
    if (!r.line) {
      setError(r.error);
      return false;
    }
    line_ = std::move(r.line);
  }
  if (!line_->setLine(params)) {
    setError(line_->error());
    return false;
  }
  return true;
}

void LineEdge::waitLines(int timeoutMs) {
  if (!line_) return clock_.sleepMs(timeoutMs);
  // Bytes before the link is live are no exchange of ours: dropped, as the set-up of a UART
  // clears its receive register.
  while (line_->dataReady()) line_->read(0);
  line_->waitEvent(timeoutMs);
}

bool LineEdge::writeModem(std::uint8_t value) {
  if (!line_) return false;
  // The line belongs to the routine's thread while it runs: it writes the value at its next
  // wake, which comes within IdlePollMs.
  if (thread_.joinable()) {
    pendingModem_.store(value);
    return true;
  }
  if (line_->setModemControl(value & plat::modem::OutputLines)) return true;
  setError(line_->error());
  return false;
}

void LineEdge::setModem(BusState& s, std::uint8_t value) {
  if (!line_->setModemControl(value & plat::modem::OutputLines)) lineFailed(s);
}

void LineEdge::lineFailed(BusState& s) {
  setError(line_->error());
  s.fault.store(line_->lost() ? LinkFault::LineGone : LinkFault::PortFailed);
}

void LineEdge::start(BusState& s) {
  if (thread_.joinable() || !line_) return;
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
  plat::SerialLine& line = *line_;
  BusDriver drv(s);
  DriverActions out;
  std::vector<std::uint8_t> bytes;
  std::uint64_t deadline = 0;

  // The transmitter has emptied before a modem line changes, as the routine's "wait until
  // line status bits 5 and 6 are set" asks; bounded, in steps of a millisecond.
  auto drain = [&] {
    for (int i = 0; i < TxDrainBoundMs && !line.txEmpty(); ++i) clock_.sleepMs(1);
  };
  auto apply = [&] {
    auto flush = [&] {
      if (!bytes.empty() && !line.write(bytes.data(), bytes.size())) lineFailed(s);
      bytes.clear();
    };
    for (const DriverAction& a : out) {
      switch (a.kind) {
        case DriverAction::Kind::Send:
          bytes.push_back(a.value);
          break;
        case DriverAction::Kind::Modem: {
          flush();
          drain();
          std::lock_guard lock(s.modemLock);
          setModem(s, ApplyModem(s, a.op, a.value));
          pendingModem_.store(-1);  // the routine's own value already takes the request into account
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

  std::uint8_t lines = line.modemStatus();
  drv.modem(lines, out);
  apply();
  WaitedOn shown;
  shown.update(s);
  signal();

  while (!st.stop_requested()) {
    if (line.lost() || s.fault.load() == LinkFault::PortFailed) {
      setError(line.error());
      if (line.lost()) s.fault.store(LinkFault::LineGone);
      signal();
      return;
    }
    // A modem control value the program asked for, carried out while no exchange runs.
    if (drv.awaiting() == Await::Entry) {
      std::lock_guard lock(s.modemLock);
      const int want = pendingModem_.exchange(-1);
      if (want >= 0) setModem(s, static_cast<std::uint8_t>(want));
    }

    int waitMs = IdlePollMs;
    if (drv.awaiting() != Await::Entry) {
      const std::uint64_t now = clock_.nowMs();
      waitMs = deadline > now ? static_cast<int>(std::min<std::uint64_t>(deadline - now, IdlePollMs)) : 0;
    }
    line.waitEvent(waitMs);

    // The line gives bytes and line changes in the order the radio made them: look at the
    // lines before each byte.
    bool moved = false;
    for (;;) {
      const std::uint8_t now = line.modemStatus();
      if (now != lines) {
        lines = now;
        drv.modem(now, out);
        apply();
        moved = true;
      }
      const int b = line.read(0);
      if (b < 0) break;
      drv.byte(static_cast<std::uint8_t>(b), out);
      apply();
      moved = true;
    }
    if (!moved && drv.awaiting() != Await::Entry && clock_.nowMs() >= deadline) {
      drv.timeout(out);
      apply();
      moved = true;
    }
    // The program is woken only for what it waits on, not for every byte of a frame.
    if (moved && shown.update(s)) signal();
  }
}

}  // namespace burn
