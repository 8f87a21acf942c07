// Screen output of the console: video states, attribute escapes, control characters.
#include <algorithm>
#include <cctype>

#include "console/Console.h"
#include "platform/Cp437.h"

namespace con {

// Writes text into the cells of the machine's screen and keeps the console's own position and
// video states. writeText applies the "%" formatting, reads the "^" escapes and passes single
// characters to putChar, which obeys control codes or hands the character to putCell to be stored
// with the current attribute. The writing operations end with syncCursor, which carries row_ and
// col_ to the screen. After a full row col_ stands at Cols, so the wrap, and a scroll if needed,
// waits for the next character.
std::uint8_t VideoState::attribute() const {
  const std::uint16_t f = flags();
  const int fg = ((f & vflag::Underline) ? underline : foreground) & 7;
  const int bg = background & 7;
  // Reverse swaps the two colours: 7 on 0 gives 0x07, reversed 0x70. High is added after the swap,
  // giving 0x78, so it does not move with the foreground.
  int attr = (f & vflag::Reverse) ? fg * 16 + bg : bg * 16 + fg;
  if (f & vflag::Blink) attr += 0x80;
  if (f & vflag::High) attr += 0x08;
  return static_cast<std::uint8_t>(attr);
}

Console::Console(plat::Machine& machine) : m_(machine) {
  states_[1].base = vflag::High;
  states_[2].base = vflag::Reverse;
  row_ = std::clamp(m_.screen.row(), 0, Rows - 1);
  col_ = std::clamp(m_.screen.col(), 0, Cols - 1);
}

int Console::vidstate(int n) {
  int previous = current_;
  current_ = n & 15;
  return previous;
}

void Console::syncCursor() { m_.screen.gotoRC(row_, std::min(col_, Cols - 1)); }

void Console::lineFeed() {
  if (row_ >= Rows - 1) {
    m_.screen.setAttr(attribute());
    m_.screen.scrollUp(row_ - (Rows - 1) + 1);
    row_ = Rows - 1;
  } else {
    ++row_;
  }
}

void Console::putCell(std::uint8_t ch) {
  if (col_ >= Cols) {  // the last column was written: go on at the start of the next row
    col_ = 0;
    lineFeed();
  }
  m_.screen.setCell(row_, col_, plat::Cell{ch, attribute()});
  ++col_;
}

void Console::putChar(std::uint8_t ch) {
  const bool obey = !(states_[current_].flags() & vflag::ShowControls);
  // Only 7 to 10 and 13 reach the switch; 11 and 12 are drawn like other characters.
  if (!obey || (ch > 10 && ch != 13) || ch < 7) {
    putCell(ch);
    return;
  }
  switch (ch) {
    case 7: sybeep(); break;
    case 8: col_ = std::max(0, std::min(col_, Cols) - 1); break;
    // At least one blank is written: from column 5 the position goes to 8, from column 8 to 16.
    case 9:
      do putCell(' ');
      while (col_ % 8 != 0);
      break;
    case 10: lineFeed(); break;
    case 13: col_ = 0; break;
  }
}

void Console::writeText(std::string_view format, std::span<const FmtArg> args) {
  // Declared out here because text may be a view into it throughout the loop below.
  std::string formatted;
  std::string_view text = format;
  if (!(states_[current_].flags() & vflag::NoFormat) && format.find('%') != std::string_view::npos) {
    formatted = FormatText(format, args);
    text = formatted;
  }
  // Escapes are read after formatting, so a "^" inside an inserted value acts as an escape too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = static_cast<std::uint8_t>(text[i]);
    if (c != '^' || (states_[current_].flags() & vflag::NoEscapes)) {
      putChar(c);
      continue;
    }
    if (++i >= text.size()) break;  // a "^" at the end writes nothing
    const std::uint8_t e = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(text[i])));
    VideoState& s = states_[current_];
    switch (e) {
      case 'R': s.toggled ^= vflag::Reverse; break;
      case 'H': s.toggled ^= vflag::High; break;
      case 'B': s.toggled ^= vflag::Blink; break;
      case 'U': s.toggled ^= vflag::Underline; break;
      default: putChar(static_cast<std::uint8_t>(text[i])); break;  // "^^" and "^x": the character
    }
  }
  syncCursor();
}

void Console::vdsplsList(int row, int col, std::string_view format, std::span<const FmtArg> args) {
  vidsetloc(row, col);
  writeText(format, args);
}

void Console::vdspsList(std::string_view format, std::span<const FmtArg> args) { writeText(format, args); }

void Console::vdspc(int ch) {
  putChar(static_cast<std::uint8_t>(ch));
  syncCursor();
}

void Console::vdspnc(int count, int ch) {
  for (int i = 0; i < count; ++i) putChar(static_cast<std::uint8_t>(ch));
  syncCursor();
}

void Console::vidclr() {
  // Has to come before the clearing, which wipes the rows it copies.
  if (transcript_) writeTranscript();
  m_.screen.setAttr(attribute());
  m_.screen.resetWindow();
  m_.screen.clear();
  row_ = col_ = 0;
  syncCursor();
}

void Console::writeTranscript() {
  bool any = false;
  for (int r = 0; r < Rows; ++r) {
    const std::string row = m_.screen.rowTrimmed(r);
    if (row.empty()) continue;
    std::fprintf(transcript_, "%2d| %s\n", r, plat::Cp437ToUtf8(row).c_str());
    any = true;
  }
  if (any) std::fprintf(transcript_, "--\n");
  std::fflush(transcript_);
}

void Console::vidclreol() {
  // Right after a full row this is Cols, and nothing is blanked.
  const int from = std::min(col_, Cols);
  for (int c = from; c < Cols; ++c) m_.screen.setCell(row_, c, plat::Cell{' ', attribute()});
  syncCursor();
}

void Console::vidsetloc(int row, int col) {
  if (row != -1) row_ = std::clamp(row, 0, Rows - 1);
  if (col != -1) col_ = std::clamp(col, 0, Cols - 1);
  syncCursor();
}

int Console::vidcurshape(int shape) {
  int previous = cursorShape_;
  // The remainder of a negative number is negative in C++, hence the added 6: -1 becomes 5.
  cursorShape_ = ((shape % 6) + 6) % 6;
  m_.screen.setCursorVisible(cursorShape_ != 0);
  return previous;
}

}  // namespace con
