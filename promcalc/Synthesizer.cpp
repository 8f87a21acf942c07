// Synthesizer plans, band tables and raster choice of the channel step.
#include "promcalc/Synthesizer.h"

namespace fp {

namespace {
constexpr SynthPlan Plan664{{0.003125, 0.003125}, 128, {0x2500, 0x0000}, {0x24E0, 0x0000}};
constexpr SynthPlan Plan33{{0.00625, 0.005}, 40, {0x1280, 0x1720}, {0x1270, 0x170C}};
constexpr SynthPlan Plan77{{0.00625, 0.005}, 128, {0x1280, 0x1720}, {0x1270, 0x170C}};
constexpr SynthPlan PlanOther{{0.00625, 0.005}, 64, {0x1280, 0x1720}, {0x1270, 0x170C}};

// One row of a band table, in MHz: receive low/high, transmit low/high.
struct BandRow {
  double rxLow, rxHigh, txLow, txHigh;
};
using BandTable = std::array<BandRow, 16>;

constexpr BandTable BandTable11 = {{
    {136.0, 137.8, 136.0, 137.7}, {137.8, 139.7, 137.7, 139.4}, {139.7, 141.6, 139.4, 141.2},
    {141.6, 143.6, 141.2, 143.1}, {143.6, 145.7, 143.1, 145.3}, {145.7, 147.8, 145.3, 147.1},
    {147.8, 150.0, 147.1, 149.3}, {150.0, 152.3, 149.3, 151.3}, {152.3, 154.7, 151.3, 153.8},
    {154.7, 157.1, 153.8, 156.3}, {157.1, 159.7, 156.3, 158.9}, {159.7, 162.3, 158.9, 161.6},
    {162.3, 165.0, 161.6, 164.4}, {165.0, 167.9, 164.4, 167.5}, {167.9, 170.9, 167.5, 170.6},
    {170.9, 174.0, 170.6, 174.0},
}};

constexpr BandTable BandTable33 = {{
    {66.0, 67.01, 66.0, 66.92},   {67.01, 68.05, 66.92, 67.88}, {68.05, 69.12, 67.88, 68.89},
    {69.12, 70.24, 68.89, 69.94}, {70.24, 71.4, 69.94, 71.03},  {71.4, 72.61, 71.03, 72.19},
    {72.61, 73.86, 72.19, 73.4},  {73.86, 75.17, 73.4, 74.67},  {75.17, 76.53, 74.67, 76.01},
    {76.53, 77.95, 76.01, 77.18}, {77.95, 79.43, 77.18, 78.93}, {79.43, 80.99, 78.93, 80.52},
    {80.99, 82.61, 80.52, 82.21}, {82.61, 84.32, 82.21, 84.01}, {84.32, 86.11, 84.01, 85.94},
    {86.11, 88.0, 85.94, 88.0},
}};

constexpr BandTable BandTable66 = {{
    {403.0, 406.2, 403.0, 406.4}, {406.2, 409.6, 406.4, 409.8}, {409.6, 413.2, 409.8, 413.4},
    {413.2, 416.8, 413.4, 417.8}, {416.8, 420.4, 417.8, 420.8}, {420.4, 424.2, 420.8, 424.6},
    {424.2, 428.2, 424.6, 428.6}, {428.2, 432.2, 428.6, 432.7}, {432.2, 436.4, 432.7, 436.8},
    {436.4, 440.8, 436.8, 441.2}, {440.8, 445.2, 441.2, 445.6}, {445.2, 449.8, 445.6, 450.2},
    {449.8, 454.6, 450.2, 454.9}, {454.6, 459.6, 454.9, 459.8}, {459.6, 464.6, 459.8, 464.8},
    {464.6, 470.0, 464.8, 470.0},
}};

constexpr BandTable BandTable77L = {{
    {174.0, 175.8, 174.0, 175.7}, {175.8, 177.6, 175.7, 177.5}, {177.6, 179.6, 177.5, 179.4},
    {179.6, 181.6, 179.4, 181.2}, {181.6, 183.6, 181.2, 183.2}, {183.6, 185.6, 183.2, 185.2},
    {185.6, 187.8, 185.2, 187.3}, {187.8, 190.0, 187.3, 189.5}, {190.0, 192.2, 189.5, 191.7},
    {192.2, 194.5, 191.7, 194.0}, {194.5, 196.9, 194.0, 196.5}, {196.9, 199.4, 196.5, 199.0},
    {199.4, 201.9, 199.0, 201.5}, {201.9, 204.5, 201.5, 204.3}, {204.5, 207.2, 204.3, 207.1},
    {207.2, 210.0, 207.1, 210.0},
}};

constexpr BandTable BandTable77H = {{
    {190.0, 191.8, 190.0, 191.7}, {191.8, 193.6, 191.7, 193.5}, {193.6, 195.5, 193.5, 195.3},
    {195.5, 197.5, 195.3, 197.2}, {197.5, 199.4, 197.2, 199.1}, {199.4, 201.5, 199.1, 201.1},
    {201.5, 203.6, 201.1, 203.2}, {203.6, 205.7, 203.2, 205.3}, {205.7, 207.9, 205.3, 207.5},
    {207.9, 210.1, 207.5, 209.7}, {210.1, 212.4, 209.7, 212.1}, {212.4, 214.8, 212.1, 214.5},
    {214.8, 217.2, 214.5, 217.0}, {217.2, 219.8, 217.0, 219.5}, {219.8, 222.3, 219.5, 222.2},
    {222.3, 225.0, 222.2, 225.0},
}};

bool BandDigits(const CalcContext& ctx, char a, char b) { return ctx.Typ(5) == a && ctx.Typ(6) == b; }
}  // namespace

bool IsType664(const CalcContext& ctx) { return BandDigits(ctx, '6', '6') && ctx.Typ(7) == '4'; }

const SynthPlan& PlanFor(const CalcContext& ctx) {
  if (IsType664(ctx)) return Plan664;
  if (BandDigits(ctx, '3', '3')) return Plan33;
  if (BandDigits(ctx, '7', '7')) return Plan77;
  return PlanOther;
}

double SynthFrequency(const CalcContext& ctx, double f, Side side) {
  if (BandDigits(ctx, '6', '6')) return side == Side::Receive ? (f - 45.0) / 2 : f / 2;
  if (side == Side::Transmit) return f;
  if (BandDigits(ctx, '3', '3')) return f + 21.4;
  return f + 45.0;
}

int BandIndex(CalcContext& ctx, double f, Side side) {
  const BandTable* table = nullptr;
  if (BandDigits(ctx, '1', '1')) table = &BandTable11;
  else if (BandDigits(ctx, '3', '3')) table = &BandTable33;
  else if (BandDigits(ctx, '6', '6')) table = &BandTable66;
  else if (BandDigits(ctx, '7', '7')) {
    const auto& option = side == Side::Receive ? ctx.order.OptA : ctx.order.OptB;
    if (option == "L") table = &BandTable77L;
    else if (option == "H") table = &BandTable77H;
    else {
      ctx.Error("ERROR: wrong Options!");
      return 0;
    }
  } else {
    return 0;
  }

  // A row takes low < f <= high (row 0 also f = low); a stored frequency lies 0.1 Hz above
  // its entered value, so an entered boundary falls into the row above it.
  for (int i = 0; i < static_cast<int>(table->size()); ++i) {
    const BandRow& row = (*table)[static_cast<std::size_t>(i)];
    const double low = side == Side::Receive ? row.rxLow : row.txLow;
    const double high = side == Side::Receive ? row.rxHigh : row.txHigh;
    if ((low < f || (i == 0 && f == low)) && f <= high) return i;
  }
  ctx.Error("ERROR:  Frequency not in any Band-Range !!!");
  return 0;
}

int RasterSelect(CalcContext& ctx, double f) {
  if (IsType664(ctx)) return 0;
  const int deflt = ctx.Typ(7) == '3' ? 1 : 0;
  const double q1 = Fraction(f / 0.00625);
  const double q2 = Fraction(f / 0.005);
  if (q1 > 0.1 && q2 > 0.1) {
    ctx.Error("WARNING:  Channelfrequency not in raster!");
    if (q1 < q2) return 0;
    if (q2 < q1) return 1;
  }
  return deflt;
}

}  // namespace fp
