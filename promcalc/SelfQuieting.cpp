// Harmonics of the radio's own oscillators on its receive channels: the reference crystal
// (self-quieting test, which chooses the crystal) and the 11.13 MHz clock (a flag per channel).
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "promcalc/Steps.h"

namespace fp {

namespace {
constexpr double ClockHarmonicBase = 11.13 / 12;  // MHz: the 11.13 MHz clock divided by 12

// The receive side's row of the radio table: the receive band digit with option B.
const RadioBand& Receiver(const CalcContext& ctx) { return ctx.Band(Side::Receive); }

double HalfWindow(const CalcContext& ctx) { return SpacingFor(ctx.Typ(typ::Spacing)).halfWindow; }

// True when k x base lies in [f - w, f + w] for some k of the range.
bool HarmonicIn(double base, HarmonicRange ks, double f, double w) {
  for (int k = ks.from; k <= ks.to; ++k) {
    const double h = k * base;
    if (f - w <= h && h <= f + w) return true;
  }
  return false;
}

// True when the stored frequency was entered as one of the listed ones.
bool IsListed(std::span<const double> listed, double stored) {
  const double entered = stored - FrequencyOffset;
  for (double l : listed)
    if (std::fabs(entered - l) < FrequencyOffset / 2) return true;
  return false;
}

// The first receive channel 1..n on which a harmonic of the standard crystal falls, or that
// was entered as one of the frequencies listed for the band; 0 when there is none.
int FirstQuietingChannel(const CalcContext& ctx) {
  const RadioBand& rx = Receiver(ctx);
  const double base = StdCrystal / rx.crystalDivisor;
  const double w = HalfWindow(ctx);
  const int n = ctx.ChannelsTaken();
  for (int c = 1; c <= n; ++c) {
    const double f = ctx.order.Channel(c).RXF;
    if (HarmonicIn(base, rx.crystalHarmonics, f, w) || IsListed(rx.listed, f)) return c;
  }
  return 0;
}
}  // namespace

bool ClockHarmonicOnChannel(const CalcContext& ctx, int c) {
  return HarmonicIn(ClockHarmonicBase, Receiver(ctx).clockHarmonics, ctx.order.Channel(c).RXF, HalfWindow(ctx));
}

void SelfQuietingTest(CalcContext& ctx) {
  ctx.out.status("Selfquietingtest...");
  // The alternative crystal would be tried only after the standard one quiets a channel, so
  // its result never decides the question: the standard crystal (with the band's list) does.
  ctx.RefCrystal = StdCrystal;
  if (const int c = FirstQuietingChannel(ctx)) {
    const WorkingAt here(ctx, AtChannel(c, Side::Receive));
    if (ctx.Ask("Always Selfquieting! Take what?   (S)td / (A)lternative") == 'A') ctx.RefCrystal = AltCrystal;
  }

  char text[40];
  std::snprintf(text, sizeof text, "  Reference-Xtal: %10.6f", ctx.RefCrystal);
  ctx.out.line(text);
}

}  // namespace fp
