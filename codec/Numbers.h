// Numbers as the image takes them: rounded halves away from zero, whole parts and fractions
// held in a range every byte and word rule stays defined in, the low 8 bits of a value.
#pragma once

#include <cstdint>

namespace fp {

// Rounds to the nearest whole number, halves away from zero (2.5 gives 3, -2.5 gives -3).
// Values beyond the range any image byte or word could use are held at +-2^40, and a value
// that is not a number gives 0, so that every later step stays defined.
std::int64_t RoundHalfAway(double x);
// The whole part (towards zero), held in the same range.
std::int64_t WholePart(double x);
// The fraction: x minus its whole part (negative for a negative x).
double Fraction(double x);
// The low 8 bits.
constexpr std::uint8_t Low8(std::int64_t v) { return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xFF); }

}  // namespace fp
