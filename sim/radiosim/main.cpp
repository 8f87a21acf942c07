// radiosim: the radio with its control box, on the device side of the virtual serial line.
//
//   radiosim --socket PATH [options]
//
// Listens on PATH (burnunit connects with RZN_SERIAL=unix:PATH), serves one connection and
// ends when the PC side closes it. Options:
//   --power-on-ms N        switched on N ms after the PC connects (default 1000)
//   --prom FILE            the PROM's bytes from C000H on (up to 8192; the rest FFH)
//   --prom-type HH         PROM byte C000H (default 00, or the PROM file's; above 0F is an UV-EPROM)
//   --c005 HH              PROM byte C005H (default 00, or the PROM file's)
//   --bad-check-every N    a wrong check byte on every n-th frame the radio sends
//   --nak-every N          A1H 00H to every n-th good frame of the PC
//   --lose-answer-every N  no answer to every n-th PROM read
//   --bad-read-check-every N  a wrong check byte on every n-th answer to a PROM read
//   --wrong-address-every N   every n-th answer to a PROM read carries the next address
//   --unreadable HHHH      reads of this radio address are never answered
//   --silent-after N       silent after N PROM writes
//   --power-off-after N    switched off after N PROM writes
//   --cut-after N          after N PROM writes, the next frame of the radio stops halfway
//   --stuck-offset HHHH    a PROM cell (image offset) that keeps its value
//   --pace                 bytes take their wire time at the line's bit rate
//   --extras               more than the bus promises: a poll and a frame of type 2 after every
//                          answer to a PROM read
//   --report FILE          what the radio received, as JSON, written at the end
//   --dump FILE            the 8192 PROM bytes (C000H to DFFFH), written at the end
//   --help, --version
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "platform/Signals.h"
#include "serial/VirtualLine.h"
#include "sim/radiosim/RadioCore.h"
#include "text/Revision.h"
#include "text/TextFit.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Number(const std::string& text, int base, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, base);
  return end && *end == '\0';
}

const char* const UsageText =
    "usage: radiosim --socket PATH [options]\n"
    "A simulated RZN6000 radio with its control box on the virtual serial line, for burnunit\n"
    "(RZN_SERIAL=unix:PATH). It serves one run and ends when burnunit closes the line.\n"
    "  --power-on-ms N           switched on N ms after burnunit connects (default 1000)\n"
    "  --prom FILE               the PROM's bytes from C000H on (up to 8192; the rest FFH)\n"
    "  --prom-type HH, --c005 HH PROM bytes C000H and C005H (default 00, or the PROM file's)\n"
    "  --bad-check-every N       a wrong check byte on every n-th frame the radio sends\n"
    "  --nak-every N             A1H 00H to every n-th good frame of burnunit\n"
    "  --lose-answer-every N     no answer to every n-th PROM read\n"
    "  --bad-read-check-every N  a wrong check byte on every n-th answer to a PROM read\n"
    "  --wrong-address-every N   every n-th answer to a PROM read carries the next address\n"
    "  --unreadable HHHH         reads of this radio address are never answered\n"
    "  --silent-after N          silent after N PROM writes\n"
    "  --power-off-after N       switched off after N PROM writes\n"
    "  --cut-after N             after N PROM writes the radio's next frame stops halfway\n"
    "  --stuck-offset HHHH       a PROM cell (image offset) that keeps its value\n"
    "  --pace                    bytes take their wire time at the line's bit rate\n"
    "  --extras                  more than the bus promises: an A1H 01H poll and a frame of type 2\n"
    "                            after every answer to a PROM read\n"
    "  --report FILE             what the radio received, as JSON, written at the end\n"
    "  --dump FILE               the 8192 PROM bytes (C000H to DFFFH), written at the end\n"
    "  --help, --version\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "radiosim: %s\n%s", why.c_str(), fp::FitHelp(UsageText).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  plat::IgnoreBrokenPipe();
  radiosim::RadioConfig cfg;
  std::string socket, report, dump;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--pace") {
      cfg.pace = true;
      continue;
    }
    if (opt == "--extras") {
      cfg.extras = true;
      continue;
    }
    if (opt == "--help" || opt == "-h") {
      std::fputs(fp::FitHelp(UsageText).c_str(), stdout);
      return 0;
    }
    if (opt == "--version") {
      std::printf("radiosim %s (RZN6000 field programming)\n", std::string(fp::Revision).c_str());
      return 0;
    }
    if (i + 1 >= argc) return Usage(opt + " needs a value");
    const std::string val = argv[++i];
    long n = 0;
    auto dec = [&] { return Number(val, 10, n) && n >= 0; };
    auto hex = [&](long max) { return Number(val, 16, n) && n >= 0 && n <= max; };
    if (opt == "--socket")
      socket = val;
    else if (opt == "--report")
      report = val;
    else if (opt == "--dump")
      dump = val;
    else if (opt == "--power-on-ms" && dec())
      cfg.powerOnUs = static_cast<std::uint64_t>(n) * 1000;
    else if (opt == "--prom-type" && hex(0xFF))
      cfg.promType = static_cast<std::uint8_t>(n);
    else if (opt == "--c005" && hex(0xFF))
      cfg.c005 = static_cast<std::uint8_t>(n);
    else if (opt == "--bad-check-every" && dec())
      cfg.badCheckEvery = static_cast<int>(n);
    else if (opt == "--nak-every" && dec())
      cfg.nakEvery = static_cast<int>(n);
    else if (opt == "--lose-answer-every" && dec())
      cfg.loseAnswerEvery = static_cast<int>(n);
    else if (opt == "--bad-read-check-every" && dec())
      cfg.badReadCheckEvery = static_cast<int>(n);
    else if (opt == "--wrong-address-every" && dec())
      cfg.wrongAddressEvery = static_cast<int>(n);
    else if (opt == "--unreadable" && hex(0xFFFF))
      cfg.unreadable = static_cast<int>(n);
    else if (opt == "--prom") {
      const plat::ReadResult r = plat::ReadFile(val, radiosim::PromSize);
      if (!r.ok) return Usage("the PROM file " + val + " cannot be read: " + r.error);
      if (r.data.empty()) return Usage("the PROM file " + val + " is empty");
      cfg.prom.assign(r.data.begin(), r.data.end());
    }
    else if (opt == "--silent-after" && dec())
      cfg.silentAfterWrites = static_cast<int>(n);
    else if (opt == "--power-off-after" && dec())
      cfg.powerOffAfterWrites = static_cast<int>(n);
    else if (opt == "--cut-after" && dec())
      cfg.cutAfterWrites = static_cast<int>(n);
    else if (opt == "--stuck-offset" && hex(radiosim::PromSize - 1))
      cfg.stuckOffset = static_cast<int>(n);
    else
      return Usage("bad option or value: " + opt + " " + val);
  }
  if (socket.empty()) return Usage("--socket is needed");

  plat::VirtualLineDevice dev;
  if (!dev.listen(socket)) {
    std::fprintf(stderr, "radiosim: %s\n", dev.error().c_str());
    return 1;
  }
  dev.setModemStatus(radiosim::Dsr);  // switched off
  if (!dev.accept(-1)) {
    std::fprintf(stderr, "radiosim: %s\n", dev.error().c_str());
    return 1;
  }

  const auto start = Clock::now();
  auto nowUs = [&] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  };
  auto at = [&](std::uint64_t us) { return start + std::chrono::microseconds(us); };

  radiosim::RadioCore radio(cfg, 0);
  bool open = true;
  while (open) {
    radio.tick(nowUs());
    auto& out = radio.output();
    while (!out.empty() && out.front().atUs <= nowUs()) {
      const radiosim::Out o = out.front();
      out.pop_front();
      if (o.kind == radiosim::Out::Kind::Modem)
        dev.setModemStatus(o.value);
      else
        dev.send(o.value);
    }
    std::uint64_t next = radio.nextWakeUs();
    if (!out.empty()) next = std::min(next, out.front().atUs);
    const std::uint64_t now = nowUs();
    // A byte due within two milliseconds is timed by sleeping, not by the socket's wait.
    if (next > now && next - now < 2000) {
      const auto ev = dev.next(0);
      if (ev.kind == plat::VirtualLineEvent::Timeout) {
        std::this_thread::sleep_until(at(next));
        continue;
      }
      if (ev.kind == plat::VirtualLineEvent::Closed) break;
      if (ev.kind == plat::VirtualLineEvent::Data)
        radio.onByte(ev.value, nowUs());
      else if (ev.kind == plat::VirtualLineEvent::Modem)
        radio.onModem(ev.value, nowUs());
      else if (ev.kind == plat::VirtualLineEvent::Line)
        radio.onLine(ev.value, nowUs());
      continue;
    }
    const auto deadline = next <= now
                              ? Clock::now()
                              : (next - now > 1'000'000 ? Clock::now() + std::chrono::seconds(1) : at(next - 1000));
    const auto ev = dev.nextBefore(deadline);
    switch (ev.kind) {
      case plat::VirtualLineEvent::Data:
        radio.onByte(ev.value, nowUs());
        break;
      case plat::VirtualLineEvent::Modem:
        radio.onModem(ev.value, nowUs());
        break;
      case plat::VirtualLineEvent::Line:
        radio.onLine(ev.value, nowUs());
        break;
      case plat::VirtualLineEvent::Closed:
        open = false;
        break;
      case plat::VirtualLineEvent::Timeout:
        break;
    }
  }

  int rc = 0;
  if (!report.empty() && !plat::WriteFileAtomic(report, radio.reportJson()).ok) {
    std::fprintf(stderr, "radiosim: cannot write %s\n", report.c_str());
    rc = 1;
  }
  if (!dump.empty()) {
    const plat::Bytes prom(radio.prom().begin(), radio.prom().end());
    if (!plat::WriteFileAtomic(dump, prom).ok) {
      std::fprintf(stderr, "radiosim: cannot write %s\n", dump.c_str());
      rc = 1;
    }
  }
  return rc;
}
