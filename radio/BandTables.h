// The band tables and the listed self-quieting frequencies of the radio types, the data the
// rows of RadioTypes.cpp point to.
#pragma once

#include <array>

#include "radio/RadioTypes.h"

namespace fp::bands {

extern const BandTable Table11;
extern const BandTable Table33;
extern const BandTable Table66;
extern const BandTable Table77L;
extern const BandTable Table77H;

extern const std::array<double, 16> Listed1;
extern const std::array<double, 3> Listed3;
extern const std::array<double, 9> Listed6;
extern const std::array<double, 18> Listed7L;
extern const std::array<double, 6> Listed7H;

}  // namespace fp::bands
