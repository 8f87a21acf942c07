#include "text/TextFit.h"

#include <algorithm>
#include <cstddef>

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

std::string CutRight(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  if (width <= 3) return std::string(text.substr(0, width));
  return std::string(text.substr(0, width - 3)) + "...";
}

std::string ProgressText(std::string_view what, int done, int total, std::int64_t spentMs) {
  std::string text = std::string(what) + " " + std::to_string(std::min(done + 1, total)) + " of " + std::to_string(total);
  if (done > 0 && spentMs > 0)
    text += ", about " + std::to_string((spentMs * (total - done) / done + 500) / 1000) + " s left";
  return text;
}

namespace {

// Where the continuation of a long help line starts: under the text of its second column (an
// option or a command, then two blanks or more, then what it does: "  -o FILE    text"), else
// under the line's first character.
std::size_t HangingIndent(std::string_view line) {
  constexpr std::size_t Far = 48;
  const std::size_t first = std::min(line.find_first_not_of(' '), line.size());
  const std::size_t gap = line.find("  ", first);
  if (gap != std::string_view::npos && gap < Far) {
    const std::size_t text = line.find_first_not_of(' ', gap);
    if (text != std::string_view::npos && text < Far) return text;
  }
  return first < Far ? first : 0;
}

}  // namespace

std::string FitHelp(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  for (std::size_t from = 0;;) {
    const std::size_t nl = text.find('\n', from);
    lines.emplace_back(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  const auto firstColumn = [](const std::string& l) { return std::min(l.find_first_not_of(' '), l.size()); };
  // A line whose text starts under the text of the line before (and is no entry of its own)
  // goes on with it; a paragraph with a line too long is joined so, and broken again.
  const auto continues = [&](const std::string& before, const std::string& l) {
    if (before.empty() || l.empty() || firstColumn(l) == l.size()) return false;
    return firstColumn(l) == HangingIndent(before) && HangingIndent(l) == firstColumn(l);
  };
  std::vector<std::string> logical;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i + 1;
    bool tooLong = lines[i].size() > width;
    for (; j < lines.size() && continues(lines[j - 1], lines[j]); ++j) tooLong = tooLong || lines[j].size() > width;
    if (!tooLong) {
      logical.insert(logical.end(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(j));
    } else {
      std::string joined = lines[i];
      for (std::size_t k = i + 1; k < j; ++k) joined.append(" ").append(lines[k].substr(firstColumn(lines[k])));
      logical.push_back(std::move(joined));
    }
    i = j;
  }
  std::string out;
  for (std::size_t n = 0; n < logical.size(); ++n) {
    std::string line = logical[n];
    const std::size_t hang = HangingIndent(line);
    while (line.size() > width) {
      std::size_t cut = line.rfind(' ', width);
      const std::size_t least = std::max(hang, firstColumn(line));
      if (cut == std::string::npos || cut <= least) cut = width;  // a word longer than the row
      out.append(line, 0, cut).push_back('\n');
      const std::size_t rest = std::min(line.find_first_not_of(' ', cut), line.size());
      line = std::string(hang, ' ') + line.substr(rest);
    }
    out.append(line);
    if (n + 1 < logical.size()) out.push_back('\n');
  }
  return out;
}

}  // namespace fp
