// Disk errors of the file prompts (order, image and codeplug files): the prompt's own message on the status row, and on the row
// above it the file and the system's reason, so that the user knows which file and what to mend.
#pragma once

#include <string>
#include <string_view>

#include "input/Inputs.h"

namespace fp {

// Asks `message` with AskKey while the row above the status row shows "<file>: <reason>"
// (the file cut from the left with "..." when the row is too short); that row is given back as
// it was after the key. Returns the key.
char AskDiskError(Inputs& in, std::string_view message, std::string_view shownFile, std::string_view reason);

}  // namespace fp
