// Synthesizer plan, band index and raster choice of the channel step, from the radio table.
#include "promcalc/Synthesizer.h"

namespace fp {

const SynthPlan& PlanFor(const CalcContext& ctx) { return PlanOf(ctx.order.TYP.view()); }

double SynthFrequency(const CalcContext& ctx, double f, Side side) {
  const RadioBand& model = ModelBand(ctx.order.TYP.view(), "");
  const double s = side == Side::Receive ? f + model.rxOffset : f;
  return model.divider == 1 ? s : s / model.divider;
}

int BandIndex(CalcContext& ctx, double f, Side side) {
  // Band "77" takes the table of the side's option: A for transmit, B for receive, as the
  // channel screen and the harmonic tests do.
  const std::string_view option = (side == Side::Transmit ? ctx.order.OptA : ctx.order.OptB).view();
  const RadioBand& model = ModelBand(ctx.order.TYP.view(), option);
  if (!model.bands) return 0;
  if (!TakesOption(model, option)) {
    ctx.Error("ERROR: wrong Options!");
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
  ctx.Error("ERROR:  Frequency not in any Band-Range !!!");
  return 0;
}

int RasterSelect(CalcContext& ctx, double f) {
  const SynthPlan& plan = PlanFor(ctx);
  if (plan.singleRaster) return 0;
  const int deflt = SpacingFor(ctx.Typ(typ::Spacing)).defaultRaster;
  const double q1 = Fraction(f / plan.raster[0]);
  const double q2 = Fraction(f / plan.raster[1]);
  if (q1 > 0.1 && q2 > 0.1) {
    ctx.Error("WARNING:  Channelfrequency not in raster!");
    if (q1 < q2) return 0;
    if (q2 < q1) return 1;
  }
  return deflt;
}

}  // namespace fp
