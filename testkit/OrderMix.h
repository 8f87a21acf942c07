// Varied orders for measuring the calculation: channels spread over the band of the type,
// channel-guard tones, personalities with telegrams of several tone systems.
#pragma once

#include "orderdata/OrderRecord.h"

namespace bench {

// An order with `channels` channels (1..99) and `personalities` personalities in use (1..4);
// `seed` varies the frequencies, tones and digits.
fp::OrderRecord MakeOrder(int channels, int personalities, unsigned seed);

}  // namespace bench
