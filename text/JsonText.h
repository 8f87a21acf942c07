// A text as a JSON string, for the reports scripts read.
#pragma once

#include <string>
#include <string_view>

namespace fp {

// The text quoted, '"' and '\' escaped, and every byte outside printable ASCII as \u00XX, so
// that a text of code page 437 (an order's, a radio's) comes back byte for byte.
std::string JsonText(std::string_view s);

}  // namespace fp
