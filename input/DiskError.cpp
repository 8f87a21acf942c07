#include "input/DiskError.h"

#include <algorithm>
#include <vector>

#include "platform/Files.h"
#include "text/TextFit.h"

namespace fp {
namespace {

constexpr int DetailRow = 24;  // the row above the status row
constexpr std::size_t RowWidth = 80;
constexpr std::size_t MinFileShown = 24;  // "..." and the end of the file's name

// "<file>: <reason>" within one row: the file loses its beginning first, down to a part that
// still names it; then the reason loses its end.
std::string DetailLine(std::string_view file, std::string_view reason) {
  std::string tail(": ");
  tail.append(reason);
  std::string shown(file);
  if (shown.size() + tail.size() > RowWidth) {
    const std::size_t room = std::max(RowWidth > tail.size() ? RowWidth - tail.size() : 0, MinFileShown);
    shown = CutLeft(shown, room);
  }
  shown.append(tail);
  shown.resize(std::min(shown.size(), RowWidth));
  return shown;
}

}  // namespace

char AskDiskError(Inputs& in, std::string_view message, std::string_view shownFile, std::string_view reason) {
  plat::Screen& scr = in.screen();
  const int row = DetailRow - 1;  // the platform screen counts rows from 0
  std::vector<plat::Cell> kept;
  for (int c = 0; c < plat::Screen::Cols; ++c) kept.push_back(scr.cell(row, c));
  const std::string detail = DetailLine(shownFile, reason);
  for (int c = 0; c < plat::Screen::Cols; ++c) {
    const auto at = static_cast<std::size_t>(c);
    scr.setCell(row, c, plat::Cell{static_cast<std::uint8_t>(at < detail.size() ? detail[at] : ' '), scr.attr()});
  }
  const char key = in.AskKey(message);
  for (int c = 0; c < plat::Screen::Cols; ++c) scr.setCell(row, c, kept[static_cast<std::size_t>(c)]);
  return key;
}

}  // namespace fp
