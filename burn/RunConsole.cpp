/*
 * Copies a text with its escape characters doubled: "A^5%" becomes "A^^5%%".
 */
#include "burn/RunConsole.h"

namespace burn {

std::string Escaped(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c == '^' || c == '%') s += c;
    s += c;
  }
  return s;
}

}  // namespace burn
