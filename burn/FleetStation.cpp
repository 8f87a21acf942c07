/*
 * Joins the shared station loop to burnunit's ordinary --changed run. RunFleetStation gives the
 * loop a screen, a function for one radio and a one-second pause. FleetRadio starts each radio
 * with a fresh BurnUnit, lets the run choose its image through pickImage, and reports the result
 * with loop.ended.
 */
#include "burn/FleetStation.h"

#include "burn/BurnRun.h"

namespace burn {

void StationConsole::row(int r, int col, const std::string& text) {
  con_.vdspls(r, col, Escaped(text));
  con_.vidclreol();
}

void StationConsole::call(int r, const std::string& text) {
  // The bell and the ^R marks stay outside Escaped, which is applied to the text alone.
  con_.vdspls(r, 0, "\x07^R" + Escaped(text) + "^R");
  con_.vidclreol();
}

int StationConsole::key() {
  const int k = con_.kbnec();
  if (k == keycode::F10 || k == 27 || k == keycode::EndSignal) return End;
  // Codes above FFH, other than the end keys caught before, are reported as 0.
  return k > 0xFF ? 0 : k;
}

int FleetRadio(fp::fleet::StationLoop& loop, RunConsole& con, BusLink& link, plat::Clock& clock, bool headless,
               const volatile std::sig_atomic_t* interrupted) {
  BurnUnit u;
  u.headless = headless;
  u.interrupted = interrupted;
  u.pickImage = [&loop](std::span<const std::uint8_t> radio, BurnUnit& unit) {
    const std::string why = loop.pick(radio, true);
    // A reason returns before the unit is touched; the empty string at the end means an image was
    // picked.
    if (!why.empty()) return why;
    const fp::fleet::Decision& d = loop.decision();
    unit.filename = d.imagePath;
    // std::copy checks no bounds: promdata must be at least as long as the image's bytes.
    std::copy(d.image.bytes.begin(), d.image.bytes.end(), unit.promdata.begin());
    unit.nbytes = static_cast<int>(fp::PromSize);
    unit.ledger.forFleet(loop.station().fleet().name);
    return std::string();
  };
  const std::uint64_t started = clock.nowMs();
  BurnRun run(u, con, link, clock);
  // The folder fills the argument that --changed requires; pickImage later sets filename to the
  // picked image's path.
  const int code = run.main({"burnunit", "--changed", loop.station().fleet().dir});
  // The ledger's time of the transfer where it holds one, as the table shows after a restart.
  const std::int64_t recorded = u.ledger.durationMs();
  // A negative duration means the ledger holds none; the clock's time since before the run is used
  // then.
  loop.ended(code, u.endText, recorded >= 0 ? recorded : static_cast<std::int64_t>(clock.nowMs() - started));
  return code;
}

int RunFleetStation(const std::string& dir, RunConsole& con, BusLink& link, plat::Clock& clock, bool headless,
                    const volatile std::sig_atomic_t* interrupted) {
  StationConsole screen(con);
  return fp::fleet::RunStation(
      dir, "burnunit", screen,
      [&](fp::fleet::StationLoop& loop) { return FleetRadio(loop, con, link, clock, headless, interrupted); },
      [&clock] { clock.sleepMs(1000); }, interrupted);
}

}  // namespace burn
