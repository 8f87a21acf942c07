// The yes/no field: one character, edited in reverse video, answered Y or N.
#include <cctype>

#include "console/Console.h"

namespace con {
namespace {

bool Printable(int key) { return (key >= 32 && key < 127) || (key >= 128 && key <= 255); }

}  // namespace

int Console::fldynList(char& answer, char preset, std::string_view prompt, std::span<const FmtArg> args) {
  if (!prompt.empty()) writeText(prompt, args);
  if (col_ >= Cols) {  // a prompt that filled its row: the field goes to the next one
    col_ = 0;
    lineFeed();
  }
  const int row = row_, col = col_;
  auto show = [&](char ch, int state) {
    m_.screen.setCell(row, col, plat::Cell{static_cast<std::uint8_t>(ch), states_[static_cast<std::size_t>(state)].attribute()});
    m_.screen.gotoRC(row, col);
  };

  char field = preset;
  int ending;
  for (;;) {
    show(field, 2);
    int key = kbnec();
    if (key == escapeKey) {
      ending = key;
      answer = preset;
      break;
    }
    if (Printable(key)) {
      field = static_cast<char>(key);
      continue;
    }
    if (key == keys::Backspace || key == keys::Left || key == keys::Right) {
      sybeep();
      continue;
    }
    if (key == keys::Del) {
      field = ' ';
      continue;
    }
    if (key == keys::Ins) continue;  // in a field of one character inserting and overwriting both replace it
    // Return and every other key end the edit.
    ending = key;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(field)));
    if (upper == 'Y' || upper == 'N') {
      answer = upper;
      break;
    }
    sybeep();
    if (key == keys::Return) {
      field = preset;
      continue;
    }
    answer = preset;
    break;
  }
  show(answer, 1);
  row_ = row;
  col_ = col + 1;
  syncCursor();
  return ending;
}

}  // namespace con
