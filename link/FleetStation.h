// loadlink --fleet DIR: the fleet station (fleet/StationLoop.h) over loadlink's runs. Each radio
// is a run of --verify whose image the station picks once the radio's identity is read (its
// serial number whole: 07C0H-07DFH and the header): written as 128 records, read back, and
// what differs written again. The box model is asked for the first radio only.
#pragma once

#include <csignal>
#include <string>

#include "console/ComPorts.h"
#include "console/Console.h"
#include "fleet/StationLoop.h"
#include "link/LoadLink.h"

namespace loadlink {

// The station's screen on loadlink's console.
class StationConsole : public fp::fleet::StationScreen {
 public:
  explicit StationConsole(con::Console& c) : c_(c) {}
  void row(int r, int col, const std::string& text) override;
  void call(int r, const std::string& text) override;
  void clear() override { c_.vidclr(); }
  int key() override;
  bool yes() override;
  bool keysUsedUp() override { return c_.machine().keyboard().usedUp(); }

 private:
  con::Console& c_;
};

// One radio: its run's exit code, told to the loop. `model` carries the box model answered
// for the first radio on to the next.
int FleetRadio(fp::fleet::StationLoop& loop, con::Console& c, con::ComPorts& com, const LoadLink& settings,
               std::optional<fp::xfer::PontoModel>& model);

// The station until it is ended: 0 every row done, 5 not, 1 the fleet or ledger unreadable.
int RunFleetStation(const std::string& dir, con::Console& c, con::ComPorts& com, const LoadLink& settings);

}  // namespace loadlink
