/*
 * Looks up control boxes by scanning the one table, so lookups and screen lists follow its rows
 * and order. The returned pointers refer to the table itself and stay valid throughout.
 */
#include "orderdata/ControlBox.h"

namespace fp {

const ControlBox* ControlBoxByText(std::string_view cb) {
  for (const ControlBox& box : ControlBoxes)
    if (box.text == cb) return &box;
  return nullptr;
}

const ControlBox* ControlBoxByType(int type) {
  for (const ControlBox& box : ControlBoxes)
    if (box.type == type) return &box;
  return nullptr;
}

bool ShortListsOfType(int type) {
  const ControlBox* box = ControlBoxByType(type);
  return box != nullptr && box->shortLists;
}

std::string ControlBoxTexts() {
  std::string list;
  for (const ControlBox& box : ControlBoxes) (list += box.text) += '^';
  return list;
}

std::string ControlBoxTypeDigits() {
  std::string list;
  // Works for one-digit types only: 3 gives "3^", but 10 would give ":^".
  for (const ControlBox& box : ControlBoxes) (list += static_cast<char>('0' + box.type)) += '^';
  return list;
}

}  // namespace fp
