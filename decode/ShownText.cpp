/*
 * The backslash is doubled so that a literal \x1B in the bytes cannot pass for the escape of 1BH.
 */
#include "decode/ShownText.h"

#include <cstdio>

namespace fp {

std::string ShownText(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (b < 0x20 || b >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace fp
