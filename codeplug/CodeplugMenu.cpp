#include "codeplug/CodeplugMenu.h"

namespace fp {

void CodeplugMenu(Inputs&, std::string_view) {}

}  // namespace fp
