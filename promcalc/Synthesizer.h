// What the channel step takes from the radio table for the synthesizer: the plan of the
// order's model and the synthesizer frequency of a channel frequency.
#pragma once

#include "promcalc/Steps.h"
#include "radio/RadioTypes.h"

namespace fp {

// The plan of the order's radio type (its band digits and spacing digit).
const SynthPlan& PlanFor(const CalcContext& ctx);
// The synthesizer frequency of channel frequency f on the side (the local oscillator offset
// for receive; band 66 halves both sides).
double SynthFrequency(const CalcContext& ctx, double f, Side side);

}  // namespace fp
