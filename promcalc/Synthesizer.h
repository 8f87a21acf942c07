// The messages of the synthesizer's rules, shown at the place the channel step works on.
#pragma once

#include "codec/Synthesizer.h"
#include "promcalc/Steps.h"

namespace fp {

// Each message the notes hold, in the order the half is computed: options, band, raster,
// limits.
void ReportSynthNotes(CalcContext& ctx, const SynthNotes& notes);

}  // namespace fp
