// The control boxes a radio can be ordered with: the box's text (the order's CB), its type
// digit (CBT, 1..5) and whether that type has the short lists (no codeplug fields, no DTM
// mode, fewer address and status digits).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fp {

struct ControlBox {
  std::string_view text;  // "6001" .. "6402"
  int type;               // 1..5
  bool shortLists;
};

// In the order of their type digits.
inline constexpr std::array<ControlBox, 5> ControlBoxes = {{
    {"6001", 1, false},
    {"6101", 2, false},
    {"6202", 3, true},
    {"6201", 4, false},
    {"6402", 5, true},
}};

// The box with that text, or nullptr.
const ControlBox* ControlBoxByText(std::string_view cb);
// The box of that type, or nullptr.
const ControlBox* ControlBoxByType(int type);

// The box of that type has the short lists; false for a type that is none of the five.
bool ShortListsOfType(int type);

// The field lists of the general screen: "6001^6101^6202^6201^6402^" and "1^2^3^4^5^".
std::string ControlBoxTexts();
std::string ControlBoxTypeDigits();

}  // namespace fp
