// Harmonics of the radio's own oscillators on its receive channels: the reference crystal
// (self-quieting test, which chooses the crystal) and the 11.13 MHz clock (a flag per channel).
#include <cstdio>

#include "promcalc/Steps.h"

namespace fp {

namespace {
// The first receive channel 1..n that quiets the radio with the standard crystal; 0 when there
// is none.
int FirstQuietingChannel(const CalcContext& ctx) {
  const SynthCodec synth = ctx.Synth();
  const int n = ctx.ChannelsTaken();
  for (int c = 1; c <= n; ++c)
    if (synth.Quiets(ctx.order.Channel(c).RXF)) return c;
  return 0;
}
}  // namespace

bool ClockHarmonicOnChannel(const CalcContext& ctx, int c) {
  return ctx.Synth().ClockHarmonic(ctx.order.Channel(c).RXF);
}

void SelfQuietingTest(CalcContext& ctx) {
  ctx.out.status("Selfquietingtest...");
  // The alternative crystal would be tried only after the standard one quiets a channel, so
  // its result never decides the question: the standard crystal (with the band's list) does.
  ctx.RefCrystal = StdCrystal;
  if (const int c = FirstQuietingChannel(ctx)) {
    const WorkingAt here(ctx, AtChannel(c, Side::Receive));
    if (ctx.out.askCrystal("Always Selfquieting! Take what?   (S)td / (A)lternative", ctx.PlaceOf(ctx.where)) ==
        Reporter::Crystal::Alternative)
      ctx.RefCrystal = AltCrystal;
  }

  char text[40];
  std::snprintf(text, sizeof text, "  Reference-Xtal: %10.6f", ctx.RefCrystal);
  ctx.out.line(text);
}

}  // namespace fp
