// burnunit --fleet DIR: the fleet station. Radio after radio: the run of --changed reads the
// radio, the fleet finds its row by serial number (a blank radio: typed or scanned), refuses a
// radio that is not in the fleet or whose type or band is not its row's, asks before writing a
// row that is done, and writes the row's image, checked by its digest; between two radios the
// fleet's table and "radio done: next radio".
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "burn/BurnUnit.h"
#include "burn/BusLink.h"
#include "burn/RunConsole.h"
#include "fleet/Station.h"
#include "platform/Clock.h"

namespace burn {

class FleetStation {
 public:
  FleetStation(fp::fleet::Station& station, RunConsole& con, plat::Clock& clock, bool headless,
               const volatile std::sig_atomic_t* interrupted)
      : st_(station), con_(con), clock_(clock), headless_(headless), interrupted_(interrupted) {}

  // One radio over the link: the run's exit code.
  int one(BusLink& link);
  // The table, the last radio's outcome and the wait for the next one; false when the
  // technician ends the station (F10, Esc) or a signal came.
  bool next();
  const std::string& lastOutcome() const { return last_; }

 private:
  std::optional<std::string> typeSerial(const std::string& prompt);
  bool askYes(const std::string& question);
  void showTable(int rows);

  fp::fleet::Station& st_;
  RunConsole& con_;
  plat::Clock& clock_;
  bool headless_;
  const volatile std::sig_atomic_t* interrupted_;
  std::string last_;
  int lastCode_ = -1;
};

// The station over the line until it is ended: its exit code (0 every row done, 5 not).
int RunFleetStation(const std::string& dir, RunConsole& con, BusLink& link, plat::Clock& clock, bool headless,
                    const volatile std::sig_atomic_t* interrupted);

}  // namespace burn
