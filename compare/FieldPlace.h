// Inside the comparison: each difference of two orders with the place in the order it comes
// from, so that the comparison of two images can name the bytes that hold it.
#pragma once

#include <vector>

#include "compare/Differences.h"

namespace fp::cmp {

using Ranges = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

struct FieldPlace {
  enum class Kind {
    General,      // a general field; `fixed` holds its bytes
    Channel,      // a whole channel slot, in use on one side only
    ChannelField, // one field of a channel slot, `part` tells which bytes it takes
    Personality,  // a whole personality, in use on one side only
    PersonalityField,  // one field of a personality; `fixed` holds the pages it also changes
    Telegram,     // one telegram of a personality
  };
  enum class ChannelPart { Number, Transmit, Receive, Tones, Flags };

  Kind kind = Kind::General;
  int index = 0;  // the channel slot 1..99, or the personality 0..3
  ChannelPart part = ChannelPart::Number;
  Ranges fixed;   // ranges that follow from the field alone
};

struct FieldDifference {
  Difference difference;
  FieldPlace place;
};

// The differences of two orders with their places, in the order of CompareOrders.
std::vector<FieldDifference> CompareOrderFields(const OrderRecord& a, const OrderRecord& b);

}  // namespace fp::cmp
