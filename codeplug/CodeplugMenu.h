// The codeplug menu: edit the codeplug values, show the 32-byte plug content, store and load
// .plg files under the data path.
#pragma once

#include <string_view>

#include "input/Inputs.h"

namespace fp {

void CodeplugMenu(Inputs& in, std::string_view dataPath);

}  // namespace fp
