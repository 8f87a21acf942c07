#include "codec/Synthesizer.h"

#include <cmath>
#include <span>

#include "codec/Numbers.h"
#include "orderdata/OrderRecord.h"

namespace fp {

namespace {
constexpr double ClockHarmonicBase = 11.13 / 12;  // MHz: the 11.13 MHz clock divided by 12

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
}  // namespace

SynthCodec::SynthCodec(std::string_view typ, std::string_view optA, std::string_view optB)
    : typ_(typ), optA_(optA), optB_(optB), plan_(&PlanOf(typ)) {}

int SynthCodec::BandIndex(double f, Side side, SynthNotes& notes) const {
  // A band digit with options takes the table of the side's option: A for transmit, B for
  // receive, as the channel screen and the harmonic tests do.
  const std::string_view option = side == Side::Transmit ? optA_ : optB_;
  const RadioBand& model = ModelBand(typ_, option);
  if (!model.bands) return 0;
  if (!TakesOption(model, option)) {
    notes.wrongOptions = true;
    return 0;
  }
  // A row takes low < f <= high (row 0 also f = low); a stored frequency lies 0.1 Hz above
  // its entered value, so an entered boundary falls into the row above it.
  const BandTable& table = *model.bands;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const BandRow& row = table[i];
    const double low = side == Side::Receive ? row.rxLow : row.txLow;
    const double high = side == Side::Receive ? row.rxHigh : row.txHigh;
    if ((low < f || (i == 0 && f == low)) && f <= high) return static_cast<int>(i);
  }
  notes.outOfBand = true;
  return 0;
}

int SynthCodec::RasterSelect(double f, SynthNotes& notes) const {
  if (plan_->singleRaster) return 0;
  const int deflt = SpacingFor(TypAt(typ_, typ::Spacing)).defaultRaster;
  const double q1 = Fraction(f / plan_->raster[0]);
  const double q2 = Fraction(f / plan_->raster[1]);
  if (q1 > 0.1 && q2 > 0.1) {
    notes.offRaster = true;
    if (q1 < q2) return 0;
    if (q2 < q1) return 1;
  }
  return deflt;
}

double SynthCodec::SynthFrequency(double f, Side side) const {
  const RadioBand& model = ModelBand(typ_, "");
  const double s = side == Side::Receive ? f + model.rxOffset : f;
  return model.divider == 1 ? s : s / model.divider;
}

SynthHalfBytes SynthCodec::Encode(double f, Side side, SynthNotes& notes) const {
  const int b = BandIndex(f, side, notes);
  const double s = SynthFrequency(f, side);
  const int r = RasterSelect(f, notes);
  const double perPrescaler = s / plan_->raster[static_cast<std::size_t>(r)] / plan_->prescaler;
  const std::int64_t n = WholePart(perPrescaler + 0.0000001);
  const std::int64_t a = RoundHalfAway(Fraction(perPrescaler) * plan_->prescaler);
  if (n < 0 || n > synth::NLimit || a > synth::ALimit) notes.limits = true;
  const auto bits = static_cast<std::uint64_t>(n);
  const std::int64_t control = 16 * b + 8 * r + 2 * ((bits >> 9) & 1) + ((bits >> 8) & 1);
  return {Low8(control), Low8(n), Low8(2 * a + 1)};
}

double SynthCodec::Decode(const SynthHalfBytes& half, Side side, int turns, bool negativeA) const {
  const int r = (half[0] & synth::ControlRaster2) ? 1 : 0;
  const long n = (((half[0] & synth::ControlNHigh) << 8) | half[1]) + (synth::NLimit + 1) * turns;
  const long a = DividerA(half[2], negativeA);
  const double s = static_cast<double>(n * plan_->prescaler + a) * plan_->raster[static_cast<std::size_t>(r)];
  // The oscillator offset is a straight line in the channel frequency: s = s0 + slope x f.
  const double s0 = SynthFrequency(0.0, side);
  const double slope = SynthFrequency(1.0, side) - s0;
  return (s - s0) / slope;
}

std::array<std::uint16_t, 2> SynthCodec::ReferenceWords(bool alternativeCrystal) const {
  return alternativeCrystal ? plan_->refAlt : plan_->refStd;
}

bool SynthCodec::ClockHarmonic(double rxf) const {
  const RadioBand& rx = SideBand(typ_, Side::Receive, optA_, optB_);
  return HarmonicIn(ClockHarmonicBase, rx.clockHarmonics, rxf, SpacingFor(TypAt(typ_, typ::Spacing)).halfWindow);
}

bool SynthCodec::Quiets(double rxf) const {
  const RadioBand& rx = SideBand(typ_, Side::Receive, optA_, optB_);
  const double w = SpacingFor(TypAt(typ_, typ::Spacing)).halfWindow;
  return HarmonicIn(StdCrystal / rx.crystalDivisor, rx.crystalHarmonics, rxf, w) || IsListed(rx.listed, rxf);
}

}  // namespace fp
