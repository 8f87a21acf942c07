// Orders drawn at random over what the entry screens allow: every model and option, tone
// groups and free tones with CS, every tone system, plug digits, Z, two-character digits,
// BYE with "*" and "#", DTM, TOF and TOE, follow-ons, group digits and positions, privacy,
// admissions and timers. For round trips beyond the benchmark's mix.
#pragma once

#include <random>
#include <string>

#include "orderdata/OrderRecord.h"

namespace fp::test {

OrderRecord VariedOrder(unsigned seed);

}  // namespace fp::test
