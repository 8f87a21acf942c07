// Builds key scripts for the headless tests of the field-input unit: text and special keys
// in one list, e.g. Script({"12", plat::key::Left, "3\r"}).
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/Keyboard.h"

namespace fptest {

struct Piece {
  std::vector<plat::Key> keys;
  Piece(const char* text) {  // NOLINT: implicit on purpose
    for (const char* p = text; *p; ++p) keys.push_back(plat::Key::Char(static_cast<std::uint8_t>(*p)));
  }
  Piece(plat::Key k) : keys{k} {}  // NOLINT
};

inline std::vector<plat::Key> Script(std::initializer_list<Piece> pieces) {
  std::vector<plat::Key> out;
  for (const Piece& p : pieces) out.insert(out.end(), p.keys.begin(), p.keys.end());
  return out;
}

inline void Feed(plat::ScriptedKeyboard& kb, const std::vector<plat::Key>& keys) {
  for (plat::Key k : keys) kb.press(k);
}

}  // namespace fptest
