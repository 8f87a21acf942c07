// The radio types of the series: one table, one row per band digit of the type code (and per
// option where a band digit has two), read by the entry screens and the calculation alike.
//
// The type code TYP ("RZN6112S25CxL") is counted from 0, here and wherever the package reads it:
//   0-3    "RZN6", the series; 3 is the series digit '6'
//   4      transmit band digit  } together the band digits of the model: "11", "33", "66", "77"
//   5      receive band digit   }
//   6      spacing digit: '2', '3', '4'
//   7      'S'
//   8-9    two-digit code: "01", "06", "10", "15", "25"
//   10-11  "Cx"
//   12     letter: 'L', 'R', 'P'
// Option A belongs to the transmit band digit, option B to the receive band digit: band digit
// '7' takes "L" (low) or "H" (high) there, every other digit "0".
//
// A digit the table does not know (only an order file brings one) gets the row UnknownBand:
// the channel screen then accepts the span of all bands, and the calculation knows no band.
// Adding a radio type is one row in RadioTypes.cpp (and its help text).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fp {

namespace typ {
constexpr std::size_t SeriesDigit = 3;
constexpr std::size_t TxBand = 4;
constexpr std::size_t RxBand = 5;
constexpr std::size_t Spacing = 6;
constexpr std::size_t Code = 8;
constexpr std::size_t Letter = 12;
constexpr std::size_t ModelLength = 3;  // the band digits and the spacing digit, from TxBand
}  // namespace typ

// The character at `at` of a type code; a blank past its end.
constexpr char TypAt(std::string_view typ, std::size_t at) { return at < typ.size() ? typ[at] : ' '; }

// The transmitter or the receiver of the radio.
enum class Side { Receive, Transmit };

// Frequency limits in MHz.
struct FrequencyLimits {
  double lower;
  double upper;
};

// One row of a band table, in MHz: receive low/high, transmit low/high.
struct BandRow {
  double rxLow, rxHigh, txLow, txHigh;
};
constexpr std::size_t BandRows = 16;
using BandTable = std::array<BandRow, BandRows>;

// Harmonic numbers k = from..to; empty when from > to.
struct HarmonicRange {
  int from, to;
};
constexpr HarmonicRange NoHarmonics{1, 0};

// The synthesizer of a model: rasters, prescaler, reference divider words.
struct SynthPlan {
  std::array<double, 2> raster;  // raster 1 and raster 2 in MHz
  bool singleRaster;             // raster 1 only: no raster choice, no raster check
  int prescaler;                 // the same with both rasters
  // Reference divider words (4 x crystal / raster) for raster 1 and 2, by crystal.
  std::array<std::uint16_t, 2> refStd;  // 7.4 MHz
  std::array<std::uint16_t, 2> refAlt;  // 7.375 MHz
};

// A model of the band whose spacing digit brings a synthesizer plan of its own ("664").
struct SpacingPlan {
  char spacing;  // 0: none
  const SynthPlan* plan;
};

struct RadioBand {
  char digit;               // the band digit; 0 in the row of the unknown digits
  std::string_view option;  // "L"/"H" for a digit with options, empty for a digit without
  FrequencyLimits limits;   // what the channel screen accepts on a side of this digit

  // The calculation of a model whose two band digits are this digit (bands: nullptr when the
  // calculation knows no band table of the digit).
  const BandTable* bands;
  const SynthPlan* plan;
  SpacingPlan spacingPlan;
  double rxOffset;  // local oscillator: receive synthesizer frequency (f + rxOffset) / divider,
  double divider;   // transmit f / divider

  // The receive side of this digit: oscillator harmonics and frequencies known to quiet it.
  HarmonicRange clockHarmonics;    // of the 11.13 MHz clock / 12
  HarmonicRange crystalHarmonics;  // of the reference crystal / crystalDivisor
  double crystalDivisor;
  std::span<const double> listed;  // receive frequencies that quiet the radio, in MHz as entered
};

// The row of a band digit with the option of its side. A digit with options takes its last row
// for an option it does not know; a digit the table does not know takes UnknownBand.
const RadioBand& BandFor(char digit, std::string_view option);
const RadioBand& UnknownBand();
// True when the row is the one of that option (or its digit takes no option).
bool TakesOption(const RadioBand& band, std::string_view option);

// The row of one side of the type: the transmit band digit with option A, the receive band
// digit with option B.
const RadioBand& SideBand(std::string_view typ, Side side, std::string_view optA, std::string_view optB);
// The row of the model, by the digit of both sides when they are the same (else UnknownBand),
// with the given option.
const RadioBand& ModelBand(std::string_view typ, std::string_view option);
// The synthesizer plan of the type.
const SynthPlan& PlanOf(std::string_view typ);

// What the options field of a band digit offers: its syntax list and default ("L^H^" and "L"
// for '7', "0^" and "0" for a digit without options), and whether the digit has options.
struct OptionChoice {
  std::string syntax;
  std::string deflt;
  bool withOptions;
};
OptionChoice OptionsOf(char digit);

// The models that the general screen offers: the band digits of every digit with a band table,
// each with every spacing digit, as a syntax list ("112^113^...^774^").
std::string ModelList();

// The spacing digit: the half receive window of the harmonic tests and the raster a frequency
// on both rasters takes. An unknown digit: no window, raster 1.
struct Spacing {
  char digit;
  double halfWindow;  // MHz
  int defaultRaster;  // 0 raster 1, 1 raster 2
};
const Spacing& SpacingFor(char digit);

}  // namespace fp
