// burnunit --fleet DIR: the fleet station (fleet/StationLoop.h) over burnunit's runs. Each radio
// is a run of --changed whose image the station picks once the radio's PROM is read: the row
// of its serial number, written only where the changed blocks lie, each read back.
#pragma once

#include <csignal>
#include <string>

#include "burn/BusLink.h"
#include "burn/RunConsole.h"
#include "fleet/StationLoop.h"
#include "platform/Clock.h"

namespace burn {

// The station's screen on the run's console.
class StationConsole : public fp::fleet::StationScreen {
 public:
  explicit StationConsole(RunConsole& con) : con_(con) {}
  void row(int r, int col, const std::string& text) override;
  void clear() override { con_.vidclr(); }
  int key() override;
  bool yes() override { return con_.fldyn('N') == 'Y'; }
  void call(int r, const std::string& text) override;
  bool keysUsedUp() override { return con_.keysUsedUp(); }

 private:
  RunConsole& con_;
};

// One radio: its run's exit code, told to the loop.
int FleetRadio(fp::fleet::StationLoop& loop, RunConsole& con, BusLink& link, plat::Clock& clock, bool headless,
               const volatile std::sig_atomic_t* interrupted);

// The station until it is ended: 0 every row done, 5 not, 1 the fleet or ledger unreadable.
int RunFleetStation(const std::string& dir, RunConsole& con, BusLink& link, plat::Clock& clock, bool headless,
                    const volatile std::sig_atomic_t* interrupted);

}  // namespace burn
