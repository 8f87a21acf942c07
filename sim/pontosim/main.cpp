// pontosim: the PONTO interface box with a radio behind it, on the device side of the
// virtual serial line.
//
//   pontosim --socket PATH [options]
//
// Listens on PATH (loadlink connects with RZN_SERIAL=unix:PATH), serves one connection and
// ends when the PC side closes it. Options:
//   --model II|III         the box model, and so the line it needs: A7H (II, default) or ABH
//   --header HEX           the radio's PROM bytes C000H.. before the run, as hex digits
//                          (up to 32; default 16 bytes 00H)
//   --ask-service-mode     asks "?" after the initialisation until the PC answers "y"
//   --bad-every N          refuses every n-th write record
//   --refusal Q|BEL        what a refusal is (default Q)
//   --silent-after N       says nothing more once N records were taken
//   --mute-read            no answer to the read command
//   --wrong-echo           echoes "3" for the "2" of the initialisation
//   --pace                 bytes take their wire time at the line's bit rate, both ways
//   --report FILE          what the box received, as JSON, written at the end
//   --dump FILE            the 2048 PROM bytes (C000H to C7FFH), written at the end
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "platform/Signals.h"
#include "platform/VirtualLine.h"
#include "sim/pontosim/PontoCore.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Count(const std::string& text, int& out) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || n < 0 || n > 1000000) return false;
  out = static_cast<int>(n);
  return true;
}

bool Header(const std::string& text, std::array<std::uint8_t, 16>& out) {
  if (text.size() % 2 || text.size() > 32) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end || pair.find_first_of("+- ") != std::string::npos) return false;
    out[i / 2] = static_cast<std::uint8_t>(v);
  }
  return true;
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "pontosim: %s\nusage: pontosim --socket PATH [--model II|III] [--header HEX] [--ask-service-mode]\n"
               "  [--bad-every N] [--refusal Q|BEL] [--silent-after N] [--mute-read] [--wrong-echo] [--pace]\n"
               "  [--report FILE] [--dump FILE]\n",
               why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  plat::IgnoreBrokenPipe();
  pontosim::BoxConfig cfg;
  std::string socket, report, dump;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--ask-service-mode") cfg.askServiceMode = true;
    else if (opt == "--mute-read") cfg.muteRead = true;
    else if (opt == "--wrong-echo") cfg.wrongEcho = true;
    else if (opt == "--pace") cfg.pace = true;
    else {
      if (i + 1 >= argc) return Usage(opt + " needs a value");
      const std::string val = argv[++i];
      if (opt == "--socket") socket = val;
      else if (opt == "--report") report = val;
      else if (opt == "--dump") dump = val;
      else if (opt == "--model" && (val == "II" || val == "III")) cfg.pontoII = val == "II";
      else if (opt == "--header" && Header(val, cfg.header)) {}
      else if (opt == "--bad-every" && Count(val, cfg.badEvery)) {}
      else if (opt == "--refusal" && (val == "Q" || val == "BEL")) cfg.refusal = val == "Q" ? 'Q' : 0x07;
      else if (opt == "--silent-after" && Count(val, cfg.silentAfter)) {}
      else return Usage("bad option or value: " + opt + " " + val);
    }
  }
  if (socket.empty()) return Usage("--socket is needed");

  plat::VirtualLineDevice dev;
  if (!dev.listen(socket)) {
    std::fprintf(stderr, "pontosim: %s\n", dev.error().c_str());
    return 1;
  }
  dev.setModemStatus(plat::modem::CTS | plat::modem::DSR);
  if (!dev.accept(-1)) {
    std::fprintf(stderr, "pontosim: %s\n", dev.error().c_str());
    return 1;
  }

  const auto start = Clock::now();
  auto nowUs = [&] {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  };
  auto at = [&](std::uint64_t us) { return start + std::chrono::microseconds(us); };

  pontosim::PontoCore boxCore(cfg);
  for (bool open = true; open;) {
    boxCore.tick(nowUs());
    auto& out = boxCore.output();
    while (!out.empty() && out.front().atUs <= nowUs()) {
      dev.send(out.front().byte);
      out.pop_front();
    }
    std::uint64_t next = boxCore.nextInputUs();
    if (!out.empty()) next = std::min(next, out.front().atUs);
    const std::uint64_t now = nowUs();
    // Something due within two milliseconds is timed by sleeping, not by the socket's wait.
    const auto deadline = next <= now ? Clock::now() : next - now < 2000 ? Clock::now()
                          : next - now > 1'000'000 ? Clock::now() + std::chrono::seconds(1) : at(next - 1000);
    const auto ev = dev.nextBefore(deadline);
    switch (ev.kind) {
      case plat::VirtualLineEvent::Data: boxCore.onByte(ev.value, nowUs()); break;
      case plat::VirtualLineEvent::Line: boxCore.onLine(ev.value, nowUs()); break;
      case plat::VirtualLineEvent::Closed: open = false; break;
      case plat::VirtualLineEvent::Modem: break;
      case plat::VirtualLineEvent::Timeout:
        if (next > now && next - now < 2000) std::this_thread::sleep_until(at(next));
        break;
    }
  }

  int rc = 0;
  if (!report.empty() && !plat::WriteFileAtomic(report, boxCore.reportJson()).ok) {
    std::fprintf(stderr, "pontosim: cannot write %s\n", report.c_str());
    rc = 1;
  }
  if (!dump.empty() && !plat::WriteFileAtomic(dump, plat::Bytes(boxCore.prom().begin(), boxCore.prom().end())).ok) {
    std::fprintf(stderr, "pontosim: cannot write %s\n", dump.c_str());
    rc = 1;
  }
  return rc;
}
