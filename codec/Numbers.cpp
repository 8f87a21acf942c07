#include "codec/Numbers.h"

#include <algorithm>
#include <cmath>

namespace fp {

namespace {
// Far beyond any byte or word of the image, far inside what a 64-bit integer holds.
constexpr double Limit = 1099511627776.0;  // 2^40

double Held(double x) {
  if (std::isnan(x)) return 0;
  return std::clamp(x, -Limit, Limit);
}
}  // namespace

std::int64_t RoundHalfAway(double x) { return static_cast<std::int64_t>(std::round(Held(x))); }

std::int64_t WholePart(double x) { return static_cast<std::int64_t>(std::trunc(Held(x))); }

double Fraction(double x) {
  if (!std::isfinite(x)) return 0;
  return x - std::trunc(x);
}

}  // namespace fp
