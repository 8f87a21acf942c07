/*
 * Runs the station's dialogue around each radio. RunStation loads the fleet and its states, then
 * alternates next, which shows the table and waits for a key, with the program's own run of one
 * radio. During that run the program calls pick once the radio is read and ended when it is over;
 * the Decision kept between the two ties the outcome to the right row.
 */
#include "fleet/StationLoop.h"

#include <cstdio>

#include "text/TextFit.h"

namespace fp::fleet {
namespace {
constexpr std::size_t SerialMax = 12;
}

// The whole row is redrawn after every key, so erased characters vanish. Spaces, control keys and
// anything beyond SerialMax characters are ignored, as is Backspace on an empty line.
std::optional<std::string> StationLoop::typeSerial(const std::string& prompt) {
  std::string typed;
  for (;;) {
    scr_.row(AskRow, 0, prompt + typed);
    const int key = scr_.key();
    if (key == StationScreen::End) return std::nullopt;
    if (key == StationScreen::Return || key == '\n') {  // Return alone: no serial number, not written
      if (typed.empty()) return std::nullopt;
      return typed;
    }
    if ((key == StationScreen::Backspace || key == 127) && !typed.empty()) typed.pop_back();
    else if (key > 0x20 && key < 0x7F && typed.size() < SerialMax) typed += static_cast<char>(key);
  }
}

bool StationLoop::askYes(const std::string& question) {
  scr_.row(AskRow, 0, question);
  return scr_.yes();
}

// Sets picked_ even when the radio is not written; ended looks at d_.write as well. The questions
// capture this loop and are used only during the decide call.
std::string StationLoop::pick(std::span<const std::uint8_t> radio, bool whole) {
  const StationQuestions ask{[this](const std::string& p) { return typeSerial(p); },
                             [this](const std::string& q) { return askYes(q); }};
  d_ = st_.decide(radio, ask, whole);
  picked_ = true;
  // Removes a question that decide may have left on this row.
  scr_.row(AskRow, 0, "");
  if (!d_.write) return (d_.refused ? "Refused: " : "") + d_.reason + ". Nothing was written.";
  const FleetRow& row = st_.fleet().rows[d_.index];
  const std::string changes = !whole ? "the whole image is written"
                              : d_.changes.empty() ? "no field changes"
                                                   : std::to_string(d_.changes.size()) + " field" +
                                                         (d_.changes.size() == 1 ? "" : "s") + " change";
  scr_.row(AskRow - 1, 0, CutLeft("Row " + std::to_string(row.row) + ", F-Nr " + row.fnr + ", " + row.type + ": " + changes, Cols));
  scr_.row(AskRow, 2, d_.changes.empty() ? "" : CutLeft(d_.changes.front(), Cols - 2));
  return "";
}

// Code 0 marks the row done, any other code failed. A run that ended before its pick, or whose
// pick refused, changes no row and only leaves its text for the next screen.
void StationLoop::ended(int code, const std::string& endText, std::int64_t ms) {
  lastCode_ = code;
  if (picked_ && d_.write) {
    st_.finished(d_, code == 0, endText, ms);
    const FleetRow& row = st_.fleet().rows[d_.index];
    last_ = "Row " + std::to_string(row.row) + " (" + row.fnr + "): " +
            (code == 0 ? std::string(NextRadioText) : "failed: " + endText);
  } else {
    last_ = endText.empty() ? "The radio was not written." : endText;
  }
  // Cleared so that a next run which breaks off before its pick cannot be booked on this radio's
  // row. lastCode_ stays, as lineFailed is asked afterwards.
  picked_ = false;
  d_ = Decision{};
}

bool StationLoop::next(const volatile std::sig_atomic_t* stop) {
  scr_.clear();
  const std::vector<std::string> table = st_.table(Cols, TableRows);
  for (int r = 0; r < TableRows; ++r) scr_.row(r, 0, r < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(r)] : "");
  int r = OutcomeRow;
  for (const std::string& line : WrapWords(last_, Cols)) {
    // The outcome has rows 20 to 23; longer text is dropped so that the key prompt on row 24 stays
    // free.
    if (r >= KeyRow) break;
    scr_.row(r++, 0, line);
  }
  scr_.call(KeyRow, st_.allDone() ? "Every radio of the fleet is done. Any key: next radio; Esc or F10: end."
                                  : "Next radio: connect it and press a key. Esc or F10 ends the station.");
  // The stop flag is tested before the wait and again after it, since a signal may set it while
  // key() is waiting.
  if ((stop && *stop) || scr_.keysUsedUp()) return false;
  const int key = scr_.key();
  return key != StationScreen::End && !(stop && *stop);
}

int RunStation(const std::string& dir, const std::string& program, StationScreen& screen,
               const std::function<int(StationLoop&)>& radio, const std::function<void()>& pause,
               const volatile std::sig_atomic_t* stop) {
  std::string why;
  std::optional<Fleet> fleet = LoadFleet(dir, why);
  std::vector<RowState> states;
  if (fleet) {
    const std::string setting = ledger::LedgerSetting();
    try {
      // The states from the refusals alone stand when the ledger is off; otherwise the next line
      // replaces them.
      states = StatesOf(*fleet, nullptr);
      if (!ledger::IsOff(setting)) states = StatesOf(*fleet, ledger::OpenLedger(setting).get());
    } catch (const ledger::Error& e) {
      why = "the service ledger cannot tell which radios are done: " + ledger::WithoutSecrets(e.what(), setting);
      // Without its ledger the station would show finished radios as waiting, so it does not start
      // at all.
      fleet.reset();
    }
  }
  if (!fleet) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    return 1;
  }
  Station station(std::move(*fleet), std::move(states));
  StationLoop loop(station, screen);
  if (loop.next(stop)) {
    do {
      // The exit code returned here is not used: lineFailed goes by the code given to ended, so
      // the callback must call ended for every run.
      radio(loop);
      if (loop.lineFailed()) pause();  // a line that could not be used is tried again after a pause
    } while (loop.next(stop));
  }
  screen.clear();
  // Depends on the rows, not on how the loop ended: Esc after the last radio still gives
  // StationAllDone.
  return station.allDone() ? StationAllDone : StationStopped;
}

}  // namespace fp::fleet
