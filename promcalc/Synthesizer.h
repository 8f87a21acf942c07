// What the channel step knows about the synthesizer of each radio type: rasters, prescaler,
// reference divider words and the local oscillator offset.
#pragma once

#include <array>
#include <cstdint>

#include "promcalc/Steps.h"

namespace fp {

struct SynthPlan {
  std::array<double, 2> raster;  // raster 1 and raster 2 in MHz (type 664 has raster 1 only)
  int prescaler;                 // the same with both rasters
  // Reference divider words (4 x crystal / raster) for raster 1 and 2, by crystal.
  std::array<std::uint16_t, 2> refStd;  // 7.4 MHz
  std::array<std::uint16_t, 2> refAlt;  // 7.375 MHz
};

// The plan of the order's radio type (TYP characters 5 to 7).
const SynthPlan& PlanFor(const CalcContext& ctx);
// True for the type whose characters 5 to 7 are "664" (one raster of 3.125 kHz).
bool IsType664(const CalcContext& ctx);
// The synthesizer frequency of channel frequency f on the side (the local oscillator offset
// for receive; band 66 halves both sides).
double SynthFrequency(const CalcContext& ctx, double f, Side side);

}  // namespace fp
