// A text cut into rows at word boundaries, for messages longer than a row.
#include <algorithm>
#include <utility>

#include "console/Console.h"

namespace con {

std::vector<std::string> WrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    std::string_view word = text.substr(i, end - i);
    i = end + 1;
    while (word.size() > width) {  // a word longer than a row is cut where the row ends
      if (!row.empty()) rows.push_back(std::exchange(row, {}));
      rows.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (word.empty()) continue;
    if (!row.empty() && row.size() + 1 + word.size() > width) rows.push_back(std::exchange(row, {}));
    if (!row.empty()) row += ' ';
    row += word;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace con
