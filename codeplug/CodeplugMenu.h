// The codeplug menu: edit the codeplug values, show the 32-byte plug content, store and load
// .plg files under the data path.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/Inputs.h"

namespace fp {

// codeplugPort: the port the codeplug programmer sits on (378H, 278H or 3BCH show as LPT1, LPT2,
// LPT3 in the header).
void CodeplugMenu(Inputs& in, std::string_view dataPath, std::uint16_t codeplugPort);

}  // namespace fp
