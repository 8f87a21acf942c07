// The PC text screen: 80 x 25 cells, each a code page 437 character and an attribute byte.
//
// Coordinates here count from 0 (row 0 is the top row). The field-input unit of fieldprg
// counts from 1 and converts at its edge; the console library of the transfer programs
// counts from 0 as this class does.
//
// Attribute byte as on the PC: bits 0-3 foreground colour (0-15), bits 4-6 background
// colour (0-7), bit 7 blink. Colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8-15 their bright forms (15 white).
//
// Output goes through a cursor and a window, as BIOS teletype output does: write() puts
// characters at the cursor inside the window, a line end moves to the start of the next
// window row, and writing past the last row of the window scrolls the window up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

constexpr std::uint8_t MakeAttr(int foreground, int background, bool blink = false) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | (blink ? 0x80 : 0));
}

class Screen {
 public:
  static constexpr int Cols = 80;
  static constexpr int Rows = 25;

  Screen();

  // Attribute used by write() and by clearing.
  void setAttr(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t attr() const { return attr_; }

  // Output window (inclusive rows and columns); the whole screen by default.
  void setWindow(int top, int left, int bottom, int right);
  void resetWindow() { setWindow(0, 0, Rows - 1, Cols - 1); }
  int windowTop() const { return winTop_; }
  int windowBottom() const { return winBottom_; }
  int windowLeft() const { return winLeft_; }
  int windowRight() const { return winRight_; }

  // Cursor, absolute screen coordinates. Positions outside the screen are clamped.
  void gotoRC(int row, int col);
  int row() const { return curRow_; }
  int col() const { return curCol_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; ++version_; }
  bool cursorVisible() const { return cursorVisible_; }

  // Teletype output at the cursor: CR returns to the window's left column, LF goes to the
  // next row (scrolling the window at its bottom), BEL is counted (see bells()), BS moves
  // left; every other byte is a character written with the current attribute.
  void write(std::string_view text);
  void put(std::uint8_t ch);          // one character, no control interpretation
  void newline();                      // CR LF

  // Direct cell access (absolute coordinates; out-of-range writes are ignored).
  void setCell(int row, int col, Cell cell);
  Cell cell(int row, int col) const;

  void clear();                        // whole window in the current attribute, cursor home
  void clearToEol();                   // from the cursor to the window's right edge
  void scrollUp(int lines = 1);        // the window, new rows in the current attribute
  void scrollDown(int lines = 1);

  // The characters of one row as text (code page 437 bytes), trailing blanks kept.
  std::string rowText(int row) const;
  // Same, trailing blanks removed: handy in tests.
  std::string rowTrimmed(int row) const;

  // Count of BEL characters written, for tests and for a backend that rings the bell.
  int bells() const { return bells_; }
  // Changes on every modification, so a backend can tell whether to redraw.
  std::uint64_t version() const { return version_; }

 private:
  std::array<std::array<Cell, Cols>, Rows> cells_{};
  std::uint8_t attr_ = 0x07;
  int winTop_ = 0, winLeft_ = 0, winBottom_ = Rows - 1, winRight_ = Cols - 1;
  int curRow_ = 0, curCol_ = 0;
  bool cursorVisible_ = true;
  int bells_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace plat
