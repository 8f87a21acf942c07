// Harmonics of the radio's own oscillators on its receive channels: the reference crystal
// (self-quieting test, which chooses the crystal) and the 11.13 MHz clock (a flag per channel).
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "promcalc/Steps.h"

namespace fp {

namespace {
struct HarmonicRange {
  int from, to;  // k = from..to; an empty range when from > to
};

// Half the receive window, in MHz, by the spacing digit.
double HalfWindow(const CalcContext& ctx) {
  switch (ctx.Typ(7)) {
    case '2': return 0.0125;
    case '3': return 0.010;
    case '4': return 0.007;
    default: return 0;
  }
}

// True when k x base lies in [f - w, f + w] for some k of the range.
bool HarmonicIn(double base, HarmonicRange ks, double f, double w) {
  for (int k = ks.from; k <= ks.to; ++k) {
    const double h = k * base;
    if (f - w <= h && h <= f + w) return true;
  }
  return false;
}

bool OptBLow(const CalcContext& ctx) { return ctx.order.OptB == "L"; }

// Harmonics k of the clock (11.13 MHz / 12) that fall into the band, by the band digit.
HarmonicRange ClockHarmonics(const CalcContext& ctx) {
  switch (ctx.Typ(6)) {
    case '1': return {146, 187};
    case '3': return {72, 94};
    case '6': return {434, 506};
    case '7': return OptBLow(ctx) ? HarmonicRange{187, 227} : HarmonicRange{205, 243};
    default: return {1, 0};
  }
}

// Harmonics k of the crystal's H = crystal / 4 (crystal / 2 for band '6') in the band.
HarmonicRange CrystalHarmonics(const CalcContext& ctx) {
  switch (ctx.Typ(6)) {
    case '1': return {74, 94};
    case '3': return {36, 47};
    case '6': return {108, 127};
    case '7': return OptBLow(ctx) ? HarmonicRange{94, 114} : HarmonicRange{103, 122};
    default: return {1, 0};
  }
}

double CrystalHarmonicBase(const CalcContext& ctx, double crystal) {
  return ctx.Typ(6) == '6' ? crystal / 2 : crystal / 4;
}

// Receive frequencies known to quiet the radio with the standard crystal, by band digit.
constexpr std::array<double, 16> Listed1 = {
    140.4875, 140.71875, 161.15625, 162.68125, 162.6875, 162.86875, 162.875, 162.9125,
    162.91875, 162.95, 164.825, 166.6375, 170.0875, 170.11875, 170.13125, 170.26875};
constexpr std::array<double, 3> Listed3 = {75.50625, 81.46875, 86.96875};
constexpr std::array<double, 9> Listed6 = {406.925, 407.075, 407.1125, 414.325, 414.475,
                                           414.5125, 429.325, 451.5125, 465.775};
constexpr std::array<double, 18> Listed7L = {
    175.325, 177.53125, 177.66875, 184.88125, 184.8875, 184.93125, 185.06875, 189.2375,
    192.33125, 192.46875, 196.65625, 196.6625, 200.36875, 207.13125, 207.26875, 207.3125,
    207.7875, 209.05625};
constexpr std::array<double, 6> Listed7H = {192.325, 192.475, 199.875, 207.275, 221.925, 222.075};

std::span<const double> ListedFor(const CalcContext& ctx) {
  switch (ctx.Typ(6)) {
    case '1': return Listed1;
    case '3': return Listed3;
    case '6': return Listed6;
    case '7': return OptBLow(ctx) ? std::span<const double>(Listed7L) : std::span<const double>(Listed7H);
    default: return {};
  }
}

// True when the stored frequency was entered as one of the listed ones.
bool IsListed(std::span<const double> listed, double stored) {
  const double entered = stored - FrequencyOffset;
  for (double l : listed)
    if (std::fabs(entered - l) < FrequencyOffset / 2) return true;
  return false;
}

// True when a harmonic of the standard crystal falls on a receive channel 1..n, or a channel
// was entered as one of the frequencies listed for the band.
bool AnyQuieting(const CalcContext& ctx) {
  const double base = CrystalHarmonicBase(ctx, StdCrystal);
  const HarmonicRange ks = CrystalHarmonics(ctx);
  const double w = HalfWindow(ctx);
  const auto listed = ListedFor(ctx);
  for (int c = 1; c <= ctx.ChannelsTaken(); ++c) {
    const double f = ctx.order.Channel(c).RXF;
    if (HarmonicIn(base, ks, f, w) || IsListed(listed, f)) return true;
  }
  return false;
}
}  // namespace

bool ClockHarmonicOnChannel(const CalcContext& ctx, int c) {
  return HarmonicIn(11.13 / 12, ClockHarmonics(ctx), ctx.order.Channel(c).RXF, HalfWindow(ctx));
}

void SelfQuietingTest(CalcContext& ctx) {
  ctx.out.status("Selfquietingtest...");
  // The alternative crystal would be tried only after the standard one quiets a channel, so
  // its result never decides the question: the standard crystal (with the band's list) does.
  ctx.RefCrystal = StdCrystal;
  if (AnyQuieting(ctx) &&
      ctx.out.ask("Always Selfquieting! Take what?   (S)td / (A)lternative") == 'A')
    ctx.RefCrystal = AltCrystal;

  char text[40];
  std::snprintf(text, sizeof text, "  Reference-Xtal: %10.6f", ctx.RefCrystal);
  ctx.out.line(text);
}

}  // namespace fp
