/*
 * Keeps a grid of character cells with a cursor and turns a byte stream into changes of both.
 * write() handles control bytes itself and passes the rest to put(), which stores through
 * setCell() and scrolls the window once its last row is full. Coordinates are clamped or checked
 * before they index the grid, so the loops over the window need no checks. One call may raise
 * version_ more than once, so only a difference between two values means anything.
 */
#include "platform/Screen.h"

#include <algorithm>

namespace plat {

Screen::Screen() { clear(); }

void Screen::setWindow(int top, int left, int bottom, int right) {
  winTop_ = std::clamp(top, 0, Rows - 1);
  // Clamping against the finished top keeps top <= bottom, which std::clamp needs and the loops
  // rely on: top 30 and bottom 10 both become 24.
  winBottom_ = std::clamp(bottom, winTop_, Rows - 1);
  winLeft_ = std::clamp(left, 0, Cols - 1);
  winRight_ = std::clamp(right, winLeft_, Cols - 1);
  gotoRC(winTop_, winLeft_);
}

void Screen::gotoRC(int row, int col) {
  curRow_ = std::clamp(row, 0, Rows - 1);
  curCol_ = std::clamp(col, 0, Cols - 1);
  ++version_;
}

void Screen::setCell(int row, int col, Cell c) {
  if (row < 0 || row >= Rows || col < 0 || col >= Cols) return;
  cells_[row][col] = c;
  ++version_;
}

Cell Screen::cell(int row, int col) const {
  if (row < 0 || row >= Rows || col < 0 || col >= Cols) return Cell{};
  return cells_[row][col];
}

void Screen::put(std::uint8_t ch) {
  // Only gotoRC() can leave the cursor here, because the wrap below follows each character at
  // once.
  if (curCol_ > winRight_) {  // wrapped past the right edge: continue on the next row
    curCol_ = winLeft_;
    if (curRow_ >= winBottom_) scrollUp(); else ++curRow_;
  }
  setCell(curRow_, curCol_, Cell{ch, attr_});
  ++curCol_;
  // A character in the window's bottom right cell therefore scrolls immediately: on the full
  // screen, row 24 column 79 is written, the rows move up and the cursor stands at row 24, column
  // 0.
  if (curCol_ > winRight_) {
    curCol_ = winLeft_;
    if (curRow_ >= winBottom_) scrollUp(); else ++curRow_;
  }
  ++version_;
}

void Screen::newline() {
  curCol_ = winLeft_;
  if (curRow_ >= winBottom_) scrollUp(); else ++curRow_;
  ++version_;
}

void Screen::write(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<std::uint8_t>(c);
    switch (b) {
      case '\r': curCol_ = winLeft_; ++version_; break;
      case '\n': if (curRow_ >= winBottom_) scrollUp(); else ++curRow_; ++version_; break;
      case 7: ++bells_; ++version_; break;
      case 8: if (curCol_ > winLeft_) --curCol_; ++version_; break;
      default: put(b); break;
    }
  }
}

void Screen::clear() {
  for (int r = winTop_; r <= winBottom_; ++r)
    for (int c = winLeft_; c <= winRight_; ++c) cells_[r][c] = Cell{' ', attr_};
  curRow_ = winTop_;
  curCol_ = winLeft_;
  ++version_;
}

void Screen::clearToEol() {
  for (int c = curCol_; c <= winRight_; ++c) cells_[curRow_][c] = Cell{' ', attr_};
  ++version_;
}

void Screen::scrollUp(int lines) {
  for (int n = 0; n < lines; ++n) {
    // Top to bottom, so that each row is read before it is overwritten; scrollDown() goes the
    // other way for the same reason.
    for (int r = winTop_; r < winBottom_; ++r)
      for (int c = winLeft_; c <= winRight_; ++c) cells_[r][c] = cells_[r + 1][c];
    for (int c = winLeft_; c <= winRight_; ++c) cells_[winBottom_][c] = Cell{' ', attr_};
  }
  ++version_;
}

void Screen::scrollDown(int lines) {
  for (int n = 0; n < lines; ++n) {
    for (int r = winBottom_; r > winTop_; --r)
      for (int c = winLeft_; c <= winRight_; ++c) cells_[r][c] = cells_[r - 1][c];
    for (int c = winLeft_; c <= winRight_; ++c) cells_[winTop_][c] = Cell{' ', attr_};
  }
  ++version_;
}

std::string Screen::rowText(int row) const {
  std::string s;
  if (row < 0 || row >= Rows) return s;
  s.reserve(Cols);
  for (const Cell& c : cells_[row]) s.push_back(static_cast<char>(c.ch));
  return s;
}

std::string Screen::rowTrimmed(int row) const {
  std::string s = rowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace plat
