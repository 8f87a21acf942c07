// Text bytes of an image (the serial number, the PROM text line) as a terminal or a listing
// may show them: outside input, so a control character, DEL, a byte above 7EH and the
// backslash are written as escapes ("\x1B", "\\"), never raw.
#pragma once

#include <string>
#include <string_view>

namespace fp {

std::string ShownText(std::string_view bytes);

// True when the order file's line keeps the byte as it is in a field's value: not a comma
// (it ends the value and starts a sub-field), not a control character or DEL (a line end
// splits the line).
constexpr bool OrderFileKeeps(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b != 0x7F && c != ',';
}

}  // namespace fp
