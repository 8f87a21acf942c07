/*
 * Runs each radio of a fleet as one --verify transfer and reports the result to the station loop.
 * RunFleetStation gives RunStation the screen, a callback that does one radio and a one-second
 * pause. FleetRadio builds a new LoadLink each time, so of the run's settings only the box model,
 * kept in RunFleetStation, passes to the next radio.
 */
#include "link/FleetStation.h"

#include "link/LinkRun.h"

namespace loadlink {

void StationConsole::row(int r, int col, const std::string& text) {
  c_.vdspls(r, col, "%s", AsItStands(text));
  c_.vidclreol();
}

void StationConsole::call(int r, const std::string& text) {
  c_.vdspls(r, 0, "\x07^R%s^R", AsItStands(text));
  c_.vidclreol();
}

int StationConsole::key() {
  const int k = c_.kbnec();
  if (k == con::keys::F10 || k == c_.escapeKey || k == con::keys::EndSignal) return End;
  return k > 0xFF ? 0 : k;
}

bool StationConsole::yes() {
  for (;;) {
    const int k = c_.kbnec();
    if (k == 'y' || k == 'Y') return true;
    // Enter, the escape key and the end signal all count as no; other keys are dropped and the
    // wait goes on.
    if (k == 'n' || k == 'N' || k == '\r' || k == c_.escapeKey || k == con::keys::EndSignal) return false;
  }
}

int FleetRadio(fp::fleet::StationLoop& loop, con::Console& c, con::ComPorts& com, const LoadLink& settings,
               std::optional<fp::xfer::PontoModel>& model) {
  LoadLink ll;
  ll.headless = settings.headless;
  ll.endSignal = settings.endSignal;
  ll.modelKnown = model.has_value();
  if (model) ll.model = *model;
  // An empty return means the image is in place. A reason from pick() goes back before anything in
  // the run is changed.
  ll.pickImage = [&loop](std::span<const std::uint8_t> seen, LoadLink& run) {
    const std::string why = loop.pick(seen, false);
    if (!why.empty()) return why;
    const fp::fleet::Decision& d = loop.decision();
    run.filename = d.imagePath;
    std::copy(d.image.bytes.begin(), d.image.bytes.end(), run.image.begin());
    run.imageLoaded = true;
    run.ledger.forFleet(loop.station().fleet().name);
    return std::string();
  };
  const std::int64_t started = fp::ledger::NowMs();
  LinkRun run(ll, c, com);
  const int code = run.main({"loadlink", "--verify", loop.station().fleet().dir});
  // After None or FileFault the model stays as it was; if it was empty, the next run starts with
  // modelKnown false.
  if (ll.outcome != Outcome::None && ll.outcome != Outcome::FileFault) model = ll.model;
  // The ledger's time of the transfer where it holds one, as the table shows after a restart.
  const std::int64_t recorded = ll.ledger.durationMs();
  loop.ended(code, ll.endText, recorded >= 0 ? recorded : fp::ledger::NowMs() - started);
  return code;
}

int RunFleetStation(const std::string& dir, con::Console& c, con::ComPorts& com, const LoadLink& settings) {
  StationConsole screen(c);
  std::optional<fp::xfer::PontoModel> model;
  return fp::fleet::RunStation(
      dir, "loadlink", screen, [&](fp::fleet::StationLoop& loop) { return FleetRadio(loop, c, com, settings, model); },
      [&c] { c.sywait(100); }, settings.endSignal);
}

}  // namespace loadlink
