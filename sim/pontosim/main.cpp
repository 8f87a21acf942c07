// pontosim: the PONTO interface box with a radio behind it, on the device side of the
// virtual serial line, or on a terminal device.
//
//   pontosim --socket PATH [options]
//   pontosim --tty PATH [options]
//
// With --socket it listens on PATH (loadlink connects with RZN_SERIAL=unix:PATH); with --tty
// it talks through the terminal device PATH (see TtyWire.h). It serves one run and ends when
// the PC side closes the line. Options:
//   --model II|III         the box model, and so the line it needs: A7H (II, default) or ABH
//   --header HEX           the radio's PROM bytes C000H.. before the run, as hex digits
//                          (up to 32, 00H for the rest; default 00H and 15 bytes FFH: a
//                          radio never programmed)
//   --prom FILE            the radio's whole PROM before the run (2048 bytes, C000H-C7FFH)
//   --ask-service-mode     asks "?" after the initialisation until the PC answers "y"
//   --bad-every N          refuses every n-th write record
//   --refusal Q|BEL        what a refusal is (default Q)
//   --silent-after N       says nothing more once N records were taken
//   --mute-read            no answer to the read command
//   --lose-read-every N    no answer to every n-th read command
//   --garble-read-every N  one pair of every n-th read answer loses a digit
//   --line-end             CR LF ">" after the pairs of a read answer (a box may send them;
//                          nothing promises them, so by default there is nothing after the pairs)
//   --garble-write N       takes record N with ">" but stores one of its bytes wrong, the first
//                          time it is written (--garble-times T: the first T times)
//   --wrong-echo           echoes "3" for the "2" of the initialisation
//   --pace                 bytes take their wire time at the line's bit rate, both ways
//   --report FILE          what the box received, as JSON, written at the end
//   --dump FILE            the 2048 PROM bytes (C000H to C7FFH), written at the end
//   --help, --version
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "platform/Signals.h"
#include "serial/VirtualLine.h"
#include "sim/pontosim/PontoCore.h"
#include "sim/pontosim/TtyWire.h"
#include "text/Revision.h"
#include "text/TextFit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* UsageText =
    "usage: pontosim --socket PATH | --tty PATH [--model II|III] [--header HEX] [--prom FILE]\n"
    "  [--ask-service-mode] [--bad-every N] [--refusal Q|BEL] [--silent-after N] [--mute-read]\n"
    "  [--lose-read-every N] [--garble-read-every N] [--line-end] [--garble-write N]\n"
    "  [--garble-times T]"
    "  [--wrong-echo] [--pace] [--report FILE] [--dump FILE]\n"
    "  pontosim --help | --version\n"
    "Plays the PONTO box with a radio behind it for loadlink: on the virtual serial line (--socket,\n"
    "loadlink with RZN_SERIAL=unix:PATH) or on a terminal device (--tty; /dev/fd/N is an inherited\n"
    "descriptor). It serves one run and ends when loadlink closes the line.\n";

bool Count(const std::string& text, int& out) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || n < 0 || n > 1000000) return false;
  out = static_cast<int>(n);
  return true;
}

bool Header(const std::string& text, std::array<std::uint8_t, 16>& out) {
  if (text.size() % 2 || text.size() > 32) return false;
  out.fill(0x00);  // the bytes the digits do not reach
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end || pair.find_first_of("+- ") != std::string::npos) return false;
    out[i / 2] = static_cast<std::uint8_t>(v);
  }
  return true;
}

// A PROM file of exactly 2048 bytes.
bool Prom(const std::string& path, pontosim::BoxConfig& cfg) {
  const plat::ReadResult r = plat::ReadFile(path, pontosim::PromSize + 1);
  if (!r.ok || r.data.size() != pontosim::PromSize) return false;
  cfg.prom.emplace();
  std::copy(r.data.begin(), r.data.end(), cfg.prom->begin());
  return true;
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "pontosim: %s\n%s", why.c_str(), fp::FitHelp(UsageText).c_str());
  return 2;
}

struct Options {
  pontosim::BoxConfig cfg;
  std::string socket, tty, report, dump;
};

// 0 to go on; otherwise the exit code (after --help, --version or a bad option).
int Parse(int argc, char** argv, Options& o) {
  pontosim::BoxConfig& cfg = o.cfg;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help") {
      std::fputs(fp::FitHelp(UsageText).c_str(), stdout);
      return -1;
    }
    if (opt == "--version") {
      std::printf("pontosim %s\n", std::string(fp::Revision).c_str());
      return -1;
    }
    if (opt == "--ask-service-mode") cfg.askServiceMode = true;
    else if (opt == "--mute-read") cfg.muteRead = true;
    else if (opt == "--wrong-echo") cfg.wrongEcho = true;
    else if (opt == "--line-end") cfg.lineEnd = true;
    else if (opt == "--pace") cfg.pace = true;
    else {
      if (i + 1 >= argc) return Usage(opt + " needs a value");
      const std::string val = argv[++i];
      if (opt == "--socket") o.socket = val;
      else if (opt == "--tty") o.tty = val;
      else if (opt == "--report") o.report = val;
      else if (opt == "--dump") o.dump = val;
      else if (opt == "--model" && fp::xfer::PontoModelOf(val)) cfg.model = *fp::xfer::PontoModelOf(val);
      else if (opt == "--header" && Header(val, cfg.header)) {}
      else if (opt == "--prom") {
        if (!Prom(val, cfg)) return Usage("--prom needs a file of 2048 bytes: " + val);
      }
      else if (opt == "--bad-every" && Count(val, cfg.badEvery)) {}
      else if (opt == "--refusal" && (val == "Q" || val == "BEL")) cfg.refusal = val == "Q" ? 'Q' : 0x07;
      else if (opt == "--silent-after" && Count(val, cfg.silentAfter)) {}
      else if (opt == "--lose-read-every" && Count(val, cfg.loseReadEvery)) {}
      else if (opt == "--garble-read-every" && Count(val, cfg.garbleReadEvery)) {}
      else if (opt == "--garble-write" && Count(val, cfg.garbleWrite)) {}
      else if (opt == "--garble-times" && Count(val, cfg.garbleTimes)) {}
      else return Usage("bad option or value: " + opt + " " + val);
    }
  }
  if (o.socket.empty() == o.tty.empty()) return Usage("one of --socket and --tty is needed");
  return 0;
}

// The box's loop on either wire, until the PC side closes the line.
template <class Wire>
void Serve(Wire& wire, pontosim::PontoCore& boxCore) {
  const auto start = Clock::now();
  auto nowUs = [&] {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  };
  auto at = [&](std::uint64_t us) { return start + std::chrono::microseconds(us); };
  for (bool open = true; open;) {
    boxCore.tick(nowUs());
    auto& out = boxCore.output();
    while (!out.empty() && out.front().atUs <= nowUs()) {
      wire.send(out.front().byte);
      out.pop_front();
    }
    std::uint64_t next = boxCore.nextInputUs();
    if (!out.empty()) next = std::min(next, out.front().atUs);
    const std::uint64_t now = nowUs();
    // Something due within two milliseconds is timed by sleeping, not by the line's wait.
    const auto deadline = next <= now ? Clock::now() : next - now < 2000 ? Clock::now()
                          : next - now > 1'000'000 ? Clock::now() + std::chrono::seconds(1) : at(next - 1000);
    const auto ev = wire.nextBefore(deadline);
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
}

int ServeSocket(const std::string& socket, pontosim::PontoCore& boxCore) {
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
  Serve(dev, boxCore);
  return 0;
}

int ServeTty(const std::string& tty, const pontosim::BoxConfig& cfg, pontosim::PontoCore& boxCore) {
  pontosim::TtyWire wire;
  if (!wire.open(tty, fp::xfer::LineOf(cfg.model))) {
    std::fprintf(stderr, "pontosim: %s\n", wire.error().c_str());
    return 1;
  }
  Serve(wire, boxCore);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::IgnoreBrokenPipe();
  Options o;
  if (const int code = Parse(argc, argv, o); code != 0) return code < 0 ? 0 : code;

  pontosim::PontoCore boxCore(o.cfg);
  int rc = o.socket.empty() ? ServeTty(o.tty, o.cfg, boxCore) : ServeSocket(o.socket, boxCore);
  if (rc != 0) return rc;
  if (!o.report.empty() && !plat::WriteFileAtomic(o.report, boxCore.reportJson()).ok) {
    std::fprintf(stderr, "pontosim: cannot write %s\n", o.report.c_str());
    rc = 1;
  }
  if (!o.dump.empty() && !plat::WriteFileAtomic(o.dump, plat::Bytes(boxCore.prom().begin(), boxCore.prom().end())).ok) {
    std::fprintf(stderr, "pontosim: cannot write %s\n", o.dump.c_str());
    rc = 1;
  }
  return rc;
}
