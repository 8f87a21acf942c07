/*
 * Runs the calculation's synthesizer functions on a context of its own, to get divider bytes from
 * a frequency and the frequency back from them. The calls share that context: the counters in out_
 * are cleared before a run and read after it, and the two tests overwrite channels of the scratch
 * order.
 */
#include "decode/SynthHalf.h"

#include "promcalc/Synthesizer.h"

namespace fp::dec {

SynthModel::SynthModel(const OrderRecord& order)
    : order_(order), ctx_(order_, prod_, scratch_, out_) {}

HalfBytes SynthModel::Bytes(double f, Side side, bool* clean) {
  out_.messages = 0;
  const SynthPlan& plan = PlanFor(ctx_);
  const int b = BandIndex(ctx_, f, side);
  const double s = SynthFrequency(ctx_, f, side);
  const int r = RasterSelect(ctx_, f);
  const double perPrescaler = s / plan.raster[static_cast<std::size_t>(r)] / plan.prescaler;
  const std::int64_t n = WholePart(perPrescaler + 0.0000001);
  const std::int64_t a = RoundHalfAway(Fraction(perPrescaler) * plan.prescaler);
  // N has ten bits, and A seven beside the set lowest bit of its byte.
  const bool limits = n < 0 || n > 1023 || a > 127;
  if (clean) *clean = out_.messages == 0 && !limits;
  const auto bits = static_cast<std::uint64_t>(n);
  // With n = 600 (258H) and a = 20, the control byte ends in binary 10, N is 58H and A is 29H;
  // Nominal puts 600 and 20 together again.
  return {Low8(16 * b + 8 * r + 2 * ((bits >> 9) & 1) + ((bits >> 8) & 1)), Low8(n), Low8(2 * a + 1)};
}

double SynthModel::Nominal(const HalfBytes& half, Side side) {
  const SynthPlan& plan = PlanFor(ctx_);
  const int r = (half[0] >> 3) & 1;
  const long n = ((half[0] & 0x03) << 8) | half[1];
  const long a = (half[2] - 1) / 2;
  const double s = static_cast<double>(n * plan.prescaler + a) * plan.raster[static_cast<std::size_t>(r)];
  // The oscillator offset is a straight line in the channel frequency: s = s0 + slope x f.
  const double s0 = SynthFrequency(ctx_, 0.0, side);
  const double slope = SynthFrequency(ctx_, 1.0, side) - s0;
  return (s - s0) / slope;
}

}  // namespace fp::dec

namespace fp::dec {

int SynthModel::Prescaler() { return PlanFor(ctx_).prescaler; }

// Both tests look at channel 1 of the scratch order, alone in use.
bool SynthModel::ClockHarmonic(double f) {
  order_.Channel(1).CHF = "1";
  order_.Channel(1).RXF = f;
  return ClockHarmonicOnChannel(ctx_, 1);
}

bool SynthModel::Quiets(double f) {
  order_.Channel(1).CHF = "1";
  order_.Channel(1).RXF = f;
  order_.Channel(2).CHF = "N";
  // Cleared first, or a question from an earlier frequency would count for this one.
  out_.questions = 0;
  SelfQuietingTest(ctx_);
  return out_.questions > 0;
}

}  // namespace fp::dec
