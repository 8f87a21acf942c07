// Where in the order a message of the calculation comes from: a channel (its slot, its CHF text
// and the transmit or receive half), a personality and one of its telegrams, an order field,
// or a combination ("channel 3 (CHF 12), CGE"; "personality 1, ENC, PRE").
#pragma once

#include <optional>
#include <string>

#include "radio/RadioTypes.h"

namespace fp {

struct Place {
  int channel = 0;           // channel slot 1..99; 0: no channel
  std::string chf;           // that channel's CHF text
  std::optional<Side> side;  // the transmit or receive half of the channel
  int personality = -1;      // 0..3; -1: no personality
  std::string telegram;      // a telegram key of that personality ("ENC")
  std::string field;         // an order field ("TIO", "ALT", "PRE", "CGE")

  bool empty() const { return channel == 0 && personality < 0 && field.empty(); }
  bool operator==(const Place&) const = default;
};

// The place as the programs show it: its parts in the order above, separated by ", "
// ("channel 3 (CHF 12), transmit", "personality 1, ENC", "TIO"); "" for no place.
std::string PlaceText(const Place& place);

}  // namespace fp
