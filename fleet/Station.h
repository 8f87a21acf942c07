// The fleet station: one radio after another, each found by its serial number, checked against
// its row and written with its row's image only. This is the decision and the bookkeeping; the
// transfer programs drive it between their read of the radio and their write.
//
// A row's state comes from the service ledger: done when a station's write for this fleet (the
// record's fleet name) of the row's image (its digest) into that serial number was verified;
// failed (with the program's reason) when the last such write was not; refused when the last
// radio that came for the row was turned away (kept in the folder's refused.log, as no transfer
// began). A stop at any moment leaves the ledger telling which radios are done, and the next
// station continues from there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fleet/Fleet.h"
#include "image/PromImage.h"
#include "ledger/Ledger.h"

namespace fp::fleet {

inline constexpr std::string_view RefusedLogName = "refused.log";
inline constexpr std::string_view NextRadioText = "radio done: next radio";

enum class State { Waiting, Done, Failed, Refused };
std::string_view StateText(State s);  // "waiting", "done", "failed", "refused"

struct RowState {
  State state = State::Waiting;
  std::string why;          // failed or refused: the reason
  std::int64_t ms = -1;     // done: how long the transfer took
  std::int64_t atMs = 0;    // when it last changed (ms since 1970)
};

// The states of the fleet's rows (by index into fleet.rows) from the ledger and the refusals;
// no ledger (none made yet, or off): from the refusals alone.
std::vector<RowState> StatesOf(const Fleet& f, ledger::Ledger* l);

struct Counts {
  std::size_t rows = 0, waiting = 0, done = 0, failed = 0, refused = 0, noImage = 0;
  std::int64_t meanMs = -1;  // of the done rows
  // Every row that has an image is done, and there is at least one: a fleet without a single
  // image is never done.
  bool allDone() const { return done > 0 && done == rows - noImage; }
};
Counts CountStates(const Fleet& f, const std::vector<RowState>& states);

// The radios refused that are no row of the fleet (not in it), from refused.log: each serial
// number once, with its last refusal, oldest first.
struct Intruder {
  std::string fnr, why;
  std::int64_t atMs = 0;
};
std::vector<Intruder> IntrudersOf(const Fleet& f);

// The table for a screen of width x height: a title row with the counts, then row, Fnr and
// state in as many columns as fit; a fleet too long for the screen shows the rows around the
// first that is not done.
std::vector<std::string> StatusTable(const Fleet& f, const std::vector<RowState>& states, int width, int height,
                                     std::size_t intruders = 0);
// The table as JSON (promtool fleet status --json), with the radios not in the fleet.
std::string StatusJson(const Fleet& f, const std::vector<RowState>& states,
                       const std::vector<Intruder>& intruders = {});

// What the station asks the technician.
struct StationQuestions {
  // A blank radio: the serial number typed or scanned (a scanner types a line and Return);
  // nullopt when the technician gave none (Esc, or Return alone).
  std::function<std::optional<std::string>(const std::string& prompt)> serial;
  // Yes or no to a question (a row done already).
  std::function<bool(const std::string& question)> yes;
};

struct Decision {
  bool write = false;
  std::size_t index = 0;           // the row, when one was found
  bool rowFound = false;
  bool refused = false;            // turned away: not in the fleet, another type or band, a changed image
  std::string imagePath;           // write: the row's image file
  PromImage image{};               // write: its bytes, checked against the digest
  std::string reason;              // not written: why ("F-Nr F911 is not in fleet BRIGADE")
  std::string radio;               // the radio as read ("type 66 64, F-Nr ...")
  std::vector<std::string> changes;  // what the write changes, in the order's terms
  std::string refusedSerial;       // refused, not in the fleet: its serial number as shown
};

class Station {
 public:
  Station(Fleet fleet, std::vector<RowState> states);

  // The radio as read (`whole`: its whole PROM, else only its identity's bytes): its row, and
  // whether it is written. A refusal is kept.
  Decision decide(std::span<const std::uint8_t> radio, const StationQuestions& ask, bool whole = true);
  // After the transfer of a decision that wrote: done (verified) or failed with why.
  void finished(const Decision& d, bool verified, const std::string& why, std::int64_t ms);

  const Fleet& fleet() const { return fleet_; }
  const std::vector<RowState>& states() const { return states_; }
  std::size_t intruders() const { return intruders_; }
  std::vector<std::string> table(int width, int height) const {
    return StatusTable(fleet_, states_, width, height, intruders_);
  }
  bool allDone() const;

 private:
  Decision refuse(Decision d, std::string why);
  Fleet fleet_;
  std::vector<RowState> states_;
  std::size_t intruders_ = 0;
};

}  // namespace fp::fleet
