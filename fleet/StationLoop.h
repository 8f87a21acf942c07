// The fleet station's screen and its loop, for both transfer programs: between two radios the
// fleet's table, the last radio's outcome and "radio done: next radio"; during a radio the
// question for a blank radio's serial number (a barcode scanner types it as a line and Return)
// and for a row done already. The program runs one radio at a time with the image the loop
// picks once the radio is read, and reports how the run ended.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "fleet/Station.h"

namespace fp::fleet {

// The program's console as the station uses it: 80 x 25, rows counted from 0.
class StationScreen {
 public:
  // Keys as key() gives them.
  static constexpr int Return = 13, Backspace = 8, End = 27;  // End: Esc or F10
  virtual ~StationScreen() = default;
  virtual void row(int r, int col, const std::string& text) = 0;  // the text as it stands, the rest of the row cleared
  virtual void clear() = 0;
  virtual int key() = 0;   // waits for a key: a character, Return, Backspace or End (0 for others)
  virtual bool yes() = 0;  // the program's y/N answer at the end of the last row written
  // A row that must be seen from across the bench (reverse video) with one bell; by default
  // a row as any other.
  virtual void call(int r, const std::string& text) { row(r, 0, text); }
  // A headless run's key script is used up: no one is there to connect the next radio.
  virtual bool keysUsedUp() { return false; }
};

// The exit codes of the station: every row done, or stopped before.
inline constexpr int StationAllDone = 0, StationStopped = 5;

class StationLoop {
 public:
  static constexpr int Cols = 80, TableRows = 19, OutcomeRow = 20, AskRow = 22, KeyRow = 24;

  StationLoop(Station& station, StationScreen& screen) : st_(station), scr_(screen) {}

  // Once the program has read the radio (`whole`: its whole PROM; else the identity's bytes
  // only): "" to write the decision's image, else the sentence why the radio is not written.
  std::string pick(std::span<const std::uint8_t> radio, bool whole);
  const Decision& decision() const { return d_; }
  // After the run: its exit code (0 written and verified), its last message, how long it took.
  void ended(int code, const std::string& endText, std::int64_t ms);
  // The table and the wait for the next radio; false when the technician ends the station
  // (Esc or F10), `stop` is set, or a headless run's key script is used up.
  bool next(const volatile std::sig_atomic_t* stop);
  const std::string& lastOutcome() const { return last_; }
  bool lineFailed() const { return lastCode_ == 2; }
  Station& station() { return st_; }

 private:
  std::optional<std::string> typeSerial(const std::string& prompt);
  bool askYes(const std::string& question);

  Station& st_;
  StationScreen& scr_;
  Decision d_;
  bool picked_ = false;
  std::string last_;
  int lastCode_ = -1;
};

// The station over a program's radio runs until it is ended: loads the fleet and its states
// from the ledger (RZN_LEDGER), then `radio` runs one radio with the loop's pick (its exit
// code), and `pause` waits after a line that could not be used. Returns the station's exit
// code, or 1 with why on standard error when the fleet or the ledger cannot be read.
int RunStation(const std::string& dir, const std::string& program, StationScreen& screen,
               const std::function<int(StationLoop&)>& radio, const std::function<void()>& pause,
               const volatile std::sig_atomic_t* stop);

}  // namespace fp::fleet
