// Band index and raster choice of the channel step: the synthesizer's rules, with their
// messages at the place the step works on.
#include "promcalc/Synthesizer.h"

namespace fp {

void ReportSynthNotes(CalcContext& ctx, const SynthNotes& notes) {
  if (notes.wrongOptions) ctx.Error("ERROR: wrong Options!");
  if (notes.outOfBand) ctx.Error("ERROR:  Frequency not in any Band-Range !!!");
  if (notes.offRaster) ctx.Error("WARNING:  Channelfrequency not in raster!");
  if (notes.limits) ctx.Error("ERROR:  N or A out of limits!");
}

int BandIndex(CalcContext& ctx, double f, Side side) {
  SynthNotes notes;
  const int b = ctx.Synth().BandIndex(f, side, notes);
  ReportSynthNotes(ctx, notes);
  return b;
}

int RasterSelect(CalcContext& ctx, double f) {
  SynthNotes notes;
  const int r = ctx.Synth().RasterSelect(f, notes);
  ReportSynthNotes(ctx, notes);
  return r;
}

}  // namespace fp
