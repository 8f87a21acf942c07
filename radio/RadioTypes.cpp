// The table of radio types and its look-ups.
#include "radio/RadioTypes.h"

#include <iterator>

#include "radio/BandTables.h"

namespace fp {
namespace {

// Synthesizer plans, by their prescaler (and the narrow raster of the "664").
constexpr SynthPlan PlanNarrow{{0.003125, 0.003125}, true, 128, {0x2500, 0x0000}, {0x24E0, 0x0000}};
constexpr SynthPlan Plan40{{0.00625, 0.005}, false, 40, {0x1280, 0x1720}, {0x1270, 0x170C}};
constexpr SynthPlan Plan64{{0.00625, 0.005}, false, 64, {0x1280, 0x1720}, {0x1270, 0x170C}};
constexpr SynthPlan Plan128{{0.00625, 0.005}, false, 128, {0x1280, 0x1720}, {0x1270, 0x170C}};

constexpr SpacingPlan NoSpacingPlan{0, nullptr};
constexpr double LocalOffset = 45.0;     // receive local oscillator offset, MHz
constexpr double LocalOffset33 = 21.4;   // the same, band "33"
constexpr double CrystalQuarter = 4;     // harmonics of crystal / 4
constexpr double CrystalHalf = 2;        // harmonics of crystal / 2 (band '6')

// One row per band digit and option. The digits 5, 8 and 9 are known to the channel screen
// only: the calculation has no band table, no harmonic range and no list for them.
constexpr RadioBand Bands[] = {
    // digit, option, screen limits, band table, plan, spacing plan, LO offset, divider,
    // clock harmonics, crystal harmonics, crystal divisor, listed frequencies
    {'1', "", {136, 174}, &bands::Table11, &Plan64, NoSpacingPlan, LocalOffset, 1,
     {146, 187}, {74, 94}, CrystalQuarter, bands::Listed1},
    {'3', "", {66, 88}, &bands::Table33, &Plan40, NoSpacingPlan, LocalOffset33, 1,
     {72, 94}, {36, 47}, CrystalQuarter, bands::Listed3},
    {'5', "", {350, 410}, nullptr, &Plan64, NoSpacingPlan, LocalOffset, 1,
     NoHarmonics, NoHarmonics, CrystalQuarter, {}},
    {'6', "", {403, 470}, &bands::Table66, &Plan64, {'4', &PlanNarrow}, -LocalOffset, 2,
     {434, 506}, {108, 127}, CrystalHalf, bands::Listed6},
    {'7', "L", {174, 210}, &bands::Table77L, &Plan128, NoSpacingPlan, LocalOffset, 1,
     {187, 227}, {94, 114}, CrystalQuarter, bands::Listed7L},
    {'7', "H", {190, 225}, &bands::Table77H, &Plan128, NoSpacingPlan, LocalOffset, 1,
     {205, 243}, {103, 122}, CrystalQuarter, bands::Listed7H},
    {'8', "", {806, 870}, nullptr, &Plan64, NoSpacingPlan, LocalOffset, 1,
     NoHarmonics, NoHarmonics, CrystalQuarter, {}},
    {'9', "", {860, 960}, nullptr, &Plan64, NoSpacingPlan, LocalOffset, 1,
     NoHarmonics, NoHarmonics, CrystalQuarter, {}},
};

// A digit the table does not know: the channel screen takes the span of all bands, so that the
// frequencies can be entered and the type corrected afterwards; the calculation knows no band.
constexpr RadioBand Unknown{0, "", {66, 960}, nullptr, &Plan64, NoSpacingPlan, LocalOffset, 1,
                            NoHarmonics, NoHarmonics, CrystalQuarter, {}};

constexpr Spacing Spacings[] = {
    {'2', 0.0125, 0},
    {'3', 0.010, 1},
    {'4', 0.007, 0},
};
constexpr Spacing UnknownSpacing{0, 0, 0};

// The first row of each digit '0'..'9' (the rows of a digit stand together), -1 for none: the
// calculation looks a row up several times per channel.
constexpr int NoRow = -1;
constexpr std::array<int, 10> FirstRows = [] {
  std::array<int, 10> first{};
  first.fill(NoRow);
  for (int i = static_cast<int>(std::size(Bands)) - 1; i >= 0; --i) {
    const char d = Bands[static_cast<std::size_t>(i)].digit;
    if (d >= '0' && d <= '9') first[static_cast<std::size_t>(d - '0')] = i;
  }
  return first;
}();

}  // namespace

const RadioBand& UnknownBand() { return Unknown; }

const RadioBand& BandFor(char digit, std::string_view option) {
  if (digit < '0' || digit > '9') return Unknown;
  const int first = FirstRows[static_cast<std::size_t>(digit - '0')];
  if (first == NoRow) return Unknown;
  std::size_t i = static_cast<std::size_t>(first);
  // A digit with options takes its last row for an option it does not know.
  while (!TakesOption(Bands[i], option) && i + 1 < std::size(Bands) && Bands[i + 1].digit == digit) ++i;
  return Bands[i];
}

bool TakesOption(const RadioBand& band, std::string_view option) {
  return band.option.empty() || band.option == option;
}

const RadioBand& SideBand(std::string_view typ, Side side, std::string_view optA, std::string_view optB) {
  return side == Side::Transmit ? BandFor(TypAt(typ, typ::TxBand), optA)
                                : BandFor(TypAt(typ, typ::RxBand), optB);
}

const RadioBand& ModelBand(std::string_view typ, std::string_view option) {
  const char digit = TypAt(typ, typ::TxBand);
  return digit == TypAt(typ, typ::RxBand) ? BandFor(digit, option) : Unknown;
}

const SynthPlan& PlanOf(std::string_view typ) {
  // The plan does not depend on the option.
  const RadioBand& model = ModelBand(typ, "");
  const SpacingPlan& own = model.spacingPlan;
  if (own.plan && TypAt(typ, typ::Spacing) == own.spacing) return *own.plan;
  return *model.plan;
}

OptionChoice OptionsOf(char digit) {
  OptionChoice c{"", "", false};
  for (const RadioBand& b : Bands) {
    if (b.digit != digit || b.option.empty()) continue;
    if (!c.withOptions) c.deflt = b.option;
    c.withOptions = true;
    c.syntax.append(b.option).push_back('^');
  }
  if (!c.withOptions) c = {"0^", "0", false};
  return c;
}

std::string ModelList() {
  std::string list;
  char previous = 0;
  for (const RadioBand& b : Bands) {
    if (!b.bands || b.digit == previous) continue;
    previous = b.digit;
    for (const Spacing& s : Spacings) {
      list.push_back(b.digit);
      list.push_back(b.digit);
      list.push_back(s.digit);
      list.push_back('^');
    }
  }
  return list;
}

const Spacing& SpacingFor(char digit) {
  for (const Spacing& s : Spacings)
    if (s.digit == digit) return s;
  return UnknownSpacing;
}

}  // namespace fp
