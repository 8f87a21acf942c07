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

// A varied order bent into the shapes where calculation and decoder part most easily: models
// with two band digits and their options, free tones that share a byte, lists that share
// bytes (one preamble, follow-ons with the personality's tone, every telegram as a follow-on),
// references of every telegram to every other (across plain mode too), group digits over
// several personalities, telegrams with TON "N", GTE and tones the screens would not give.
OrderRecord WidenedOrder(unsigned seed);

}  // namespace fp::test
