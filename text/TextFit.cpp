/*
 * Wraps a text into rows and shortens a text from its left end. Both count chars, so one char is
 * taken as one column.
 */
#include "text/TextFit.h"

#include <algorithm>

namespace fp {

std::vector<std::string> WrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string> rows;
  if (width == 0) return rows;
  std::string row;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = std::min(text.find_first_not_of(' ', i), text.size());
    if (start == text.size()) break;
    const std::size_t gap = start - i;  // kept as it stands between words on one row
    const std::size_t end = std::min(text.find(' ', start), text.size());
    std::string_view word = text.substr(start, end - start);
    i = end;
    // The gap counts against the width: at width 8 "ab  cdef" just fits (2 + 2 + 4), while "ab
    // cdefg" gives two rows and its gap is dropped.
    if (!row.empty() && row.size() + gap + word.size() <= width) {
      row.append(gap, ' ');
      row += word;
      continue;
    }
    if (!row.empty()) rows.push_back(row);
    while (word.size() > width) {
      rows.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    // What is left of the word, 1 to width characters, stays open for the words after it.
    row = word;
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

std::string CutLeft(std::string_view text, std::size_t width) {
  static constexpr std::string_view Cut = "...";
  if (text.size() <= width) return std::string(text);
  // With no room for text beside the dots, the dots themselves are cut.
  if (width <= Cut.size()) return std::string(Cut.substr(0, width));
  return std::string(Cut) + std::string(text.substr(text.size() - (width - Cut.size())));
}

}  // namespace fp
