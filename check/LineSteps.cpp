// Steps 4 and 5: the line settings of the protocol, and the modem lines, through the same
// serial backend the transfer programs use.
#include <algorithm>

#include "check/Steps.h"

namespace fp::check {
namespace {

constexpr int RestBoundMs = 1000;  // a line the box drops between exchanges must drop within this

// Lists the lines whose state equals `up`: with CTS and DCD set, true gives "CTS, DCD" and false
// gives "DSR, RI". Bits outside the table are ignored.
std::string LineNames(std::uint8_t lines, bool up) {
  struct Name {
    std::uint8_t bit;
    const char* text;
  };
  static constexpr Name Names[] = {{plat::modem::CTS, "CTS"}, {plat::modem::DSR, "DSR"},
                                   {plat::modem::DCD, "DCD"}, {plat::modem::RI, "RI"}};
  std::string s;
  for (const Name& n : Names)
    if (((lines & n.bit) != 0) == up) s += (s.empty() ? "" : ", ") + std::string(n.text);
  return s;
}

// Each call to LineNames gets one bit and so returns one name; with just CTS set the result is
// "CTS up, DSR down, DCD down, RI down".
std::string Shown(std::uint8_t lines) {
  std::string s;
  for (std::uint8_t bit : {plat::modem::CTS, plat::modem::DSR, plat::modem::DCD, plat::modem::RI})
    s += (s.empty() ? "" : ", ") + LineNames(bit, true) + ((lines & bit) ? " up" : " down");
  return s;
}

}  // namespace

std::string SettingText(std::uint8_t params) { return plat::DecodeLineParams(params).text(); }

// Needs the line that InUseStep opened. The phases are set in turn and the first refusal ends the
// step; after a pass the line keeps the last phase's setting.
StepResult SettingsStep(Walk& w) {
  StepResult r{SettingsStepNo, "line settings", Status::Ok, {}, "each setting read back at once"};
  std::vector<std::string> worked;
  for (const LinePhase& p : w.protocol.phases) {
    const std::string what = SettingText(p.params) + " (" + p.name + ")";
    if (w.line->setLine(p.params)) {
      worked.push_back(what);
      continue;
    }
    r.status = Status::Failed;
    r.text = what + ": " + w.line->error();
    // The backend reads every setting back: "the device runs ..." means it took one it does not keep.
    const bool dropped = w.line->error().find("the device runs") != std::string::npos;
    // The parity advice is given just when the refused setting has parity; for any other setting
    // it would point to the wrong cause.
    if (plat::DecodeLineParams(p.params).parity)
      r.text += std::string("; the device ") + (dropped ? "takes the parity and silently drops it" : "refuses the parity") +
                " (an adapter without parity, or a pseudo-terminal): use a serial port or USB adapter that carries parity";
    // Naming a setting that worked shows that the port itself answers and that the trouble lies in
    // this one setting.
    if (!worked.empty()) r.text += "; " + worked.front() + (worked.size() > 1 ? " and others" : "") + " work";
    return r;
  }
  r.text = "";
  for (const std::string& s : worked) r.text += (r.text.empty() ? "" : ", ") + s;
  r.text += " set and read back";
  return r;
}

StepResult ModemStep(Walk& w) {
  StepResult r{ModemStepNo, "modem lines", Status::Ok, {}, {}};
  plat::SerialLine& line = *w.line;
  // Raises both outputs, then clears them; if raising fails, && skips the clearing and
  // line.error() still tells the first failure. A pass leaves both outputs down, so the rest check
  // below sees the box with no exchange asked for.
  const bool driven = line.setModemControl(plat::modem::DTR | plat::modem::RTS) && line.setModemControl(0);
  if (!driven) {
    if (w.protocol.needsModemLines) {
      r.status = Status::Failed;
      r.text = line.error() + "; " + w.protocol.box + " needs DTR, RTS, CTS and DSR: use a serial port or USB "
               "adapter with modem lines and a cable that carries them all";
    } else {
      // A protocol that needs no modem lines passes here with a remark, and the input lines are
      // not read.
      r.text = "the port has no modem lines (" + line.error() + "); " + w.protocol.box + " needs none";
    }
    return r;
  }
  while (line.dataReady()) line.read(0);
  std::uint8_t lines = line.modemStatus();
  // With downAtRest 0 both this wait and the stuck check below are skipped.
  if (lines & w.protocol.downAtRest) {
    r.waited = "waited at most " + std::to_string(RestBoundMs / 1000) + " s for " +
               LineNames(lines & w.protocol.downAtRest, true) + " to drop";
    const std::uint64_t deadline = w.nowMs() + RestBoundMs;
    // An event need not be the awaited drop, so the lines are read again after each wait. The loop
    // ends when they are down, at the deadline, or when the device is lost.
    while ((lines & w.protocol.downAtRest) && w.nowMs() < deadline && !line.lost()) {
      line.waitEvent(static_cast<int>(deadline - w.nowMs()));
      while (line.dataReady()) line.read(0);
      lines = line.modemStatus();
    }
  }
  // Described after the wait, so the text tells the state the lines settled in.
  const std::string told = w.protocol.describeLines ? w.protocol.describeLines(lines) : std::string();
  // Other raised lines are no fault: with downAtRest CTS and DSR, and DSR and DCD up, just DSR is
  // stuck.
  if (const std::uint8_t stuck = lines & w.protocol.downAtRest) {
    r.status = Status::Failed;
    r.text = Shown(lines) + ": " + LineNames(stuck, true) + " stays up, which " + w.protocol.box +
             " raises only during an exchange: the line is stuck (a cable that joins it to an output line, "
             "a box that hangs: switch it off and on, an adapter that reports it wrongly)";
    return r;
  }
  r.text = "DTR and RTS set and cleared; " + Shown(lines) + (told.empty() ? "" : ": " + told);
  return r;
}

}  // namespace fp::check
