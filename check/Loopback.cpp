// Step 6: the loopback plug, which joins TX to RX, RTS to CTS and DTR to DSR and DCD. Bytes
// sent at each setting of the protocol must come back equal and in time, and each input line
// must follow the output line it is joined to; what does not names its wire.
#include <algorithm>
#include <cstdio>

#include "check/Steps.h"

namespace fp::check {
namespace {

constexpr std::uint8_t Pattern[] = {0x55, 0xAA, 0x00, 0xFF, 0x0F, 0xF0, 0x61, 0x21,
                                    0x3F, 0x3E, 0x11, 0x13, 0x1B, 0x0D, 0x80, 0x01};
constexpr int SlackMs = 200;       // beyond the wire time of the pattern, for the adapter
constexpr int FollowBoundMs = 200;  // an input line follows its output within this

struct Pair {
  std::uint8_t out;
  std::uint8_t in;
  const char* name;  // the wire, with its pins on a 9-pin plug
};
constexpr Pair Pairs[] = {
    {plat::modem::RTS, plat::modem::CTS, "RTS-CTS (pins 7 and 8)"},
    {plat::modem::DTR, plat::modem::DSR, "DTR-DSR (pins 4 and 6)"},
    {plat::modem::DTR, plat::modem::DCD, "DTR-DCD (pins 4 and 1)"},
};

std::string Hex(const std::vector<std::uint8_t>& v) {
  std::string s;
  char buf[4];
  for (std::uint8_t b : v) {
    std::snprintf(buf, sizeof buf, s.empty() ? "%02X" : " %02X", b);
    s += buf;
  }
  return s;
}

// Waits at most boundMs for the input line to be up (or down); true when it is.
bool Follows(Walk& w, std::uint8_t in, bool up) {
  plat::SerialLine& line = *w.line;
  const std::uint64_t deadline = w.nowMs() + FollowBoundMs;
  for (;;) {
    if (((line.modemStatus() & in) != 0) == up) return true;
    if (w.nowMs() >= deadline || line.lost()) return false;
    line.waitEvent(static_cast<int>(deadline - w.nowMs()));
  }
}

}  // namespace

StepResult LoopbackStep(Walk& w) {
  StepResult r{LoopbackStepNo, "loopback plug", Status::Ok, {}, {}};
  if (!w.options.loopback) {
    r.status = Status::Skipped;
    r.text = "no loopback plug (--check --loopback tests the port and cable with one)";
    return r;
  }
  plat::SerialLine& line = *w.line;
  auto failed = [&](std::string why) {
    r.status = Status::Failed;
    r.text = std::move(why);
    return r;
  };
  const std::vector<std::uint8_t> sent(std::begin(Pattern), std::end(Pattern));
  std::vector<std::uint8_t> settings;
  for (const LinePhase& p : w.protocol.phases)
    if (std::find(settings.begin(), settings.end(), p.params) == settings.end()) settings.push_back(p.params);
  long longestMs = 0;
  for (std::uint8_t params : settings) {
    const std::string what = SettingText(params);
    if (!line.setLine(params)) return failed(what + ": " + line.error());
    while (line.dataReady()) line.read(0);
    const long wireMs = static_cast<long>(sent.size()) * plat::DecodeLineParams(params).charMicros() / 1000;
    const int boundMs = static_cast<int>(wireMs) + SlackMs;
    longestMs = std::max<long>(longestMs, boundMs);
    if (!line.write(sent.data(), sent.size())) return failed(what + ": " + line.error());
    std::vector<std::uint8_t> back;
    const std::uint64_t deadline = w.nowMs() + static_cast<std::uint64_t>(boundMs);
    while (back.size() < sent.size()) {
      const std::uint64_t now = w.nowMs();
      const int b = line.read(now < deadline ? static_cast<int>(deadline - now) : 0);
      if (b < 0) break;
      back.push_back(static_cast<std::uint8_t>(b));
    }
    r.waited = "waited at most " + std::to_string(longestMs) + " ms for the bytes to come back, " +
               std::to_string(FollowBoundMs) + " ms for each line to follow";
    if (back.empty())
      return failed("TX-RX (pins 3 and 2): nothing came back at " + what + " within " + std::to_string(boundMs) +
                    " ms: the wire is broken, or the plug is not in place");
    if (back != sent)
      return failed("TX-RX (pins 3 and 2): at " + what + " the bytes came back " +
                    (back.size() < sent.size() ? "incomplete" : "different") + " (sent " + Hex(sent) + ", back " +
                    Hex(back) + "): the adapter does not keep " + what +
                    ", or the wire is loose");
  }
  if (!line.setModemControl(0)) {
    if (w.protocol.needsModemLines) return failed(line.error());
    r.text = "the bytes came back at " + SettingText(settings.front()) + (settings.size() > 1 ? " and the other settings" : "") +
             "; no modem lines to test (" + w.protocol.box + " needs none)";
    return r;
  }
  for (const Pair& p : Pairs) {
    if (!Follows(w, p.in, false)) return failed(std::string(p.name) + ": the input stays up while the output is down: it is joined to another line or stuck");
    if (!line.setModemControl(p.out)) return failed(line.error());
    const bool up = Follows(w, p.in, true);
    line.setModemControl(0);
    if (!up) return failed(std::string(p.name) + ": the input does not follow the output: the wire is broken");
  }
  r.text = "the bytes came back equal at ";
  for (std::size_t i = 0; i < settings.size(); ++i) r.text += (i ? ", " : "") + SettingText(settings[i]);
  r.text += "; RTS-CTS, DTR-DSR and DTR-DCD follow";
  return r;
}

}  // namespace fp::check
