// The printer port and the codeplug port of fieldprg, from the settings RZN_PRINTER_PORT and
// RZN_PLUG_PORT: a port address in hexadecimal (378, 278, 3BC, with or without a trailing H)
// or the name LPT1, LPT2, LPT3. A printed listing warns when the two are the same; the
// codeplug screen shows the codeplug port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "order/FieldPrg.h"

namespace fp {

// The port a setting names, or nullopt when it names none of the three.
std::optional<std::uint16_t> ParsePort(std::string_view text);

// Takes both settings from the environment; a setting that is unset or empty keeps the default
// (printer 378H, codeplug 278H). A setting that names no port keeps the default too and gives
// a message for the user, which names the setting, its value and the port used.
std::vector<std::string> ReadPortSettings(FieldPrg& s);

}  // namespace fp
