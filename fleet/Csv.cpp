#include "fleet/Csv.h"

namespace fp::fleet {
namespace {

bool Blank(const CsvRow& r) {
  for (const CsvCell& c : r.cells)
    if (c.text.find_first_not_of(" \t") != std::string::npos) return false;
  return true;
}

}  // namespace

CsvTable ReadCsv(std::string_view s) {
  CsvTable t;
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  std::size_t line = 1, i = 0;
  CsvRow row{line, {}};
  CsvCell cell{"", line, 1};
  bool quoted = false;
  const auto endCell = [&] {
    if (!quoted) {  // blanks around a value without quotes are the typist's, not the value's
      const std::size_t a = cell.text.find_first_not_of(" \t");
      cell.text = a == std::string::npos ? "" : cell.text.substr(a, cell.text.find_last_not_of(" \t") - a + 1);
    }
    quoted = false;
    row.cells.push_back(std::move(cell));
    cell = CsvCell{"", line, row.cells.size() + 1};
  };
  const auto endRow = [&] {
    endCell();
    if (!Blank(row)) t.rows.push_back(std::move(row));
    row = CsvRow{line, {}};
    cell = CsvCell{"", line, 1};
  };
  const auto fail = [&](std::string why) {
    t.error = std::move(why);
    t.errorLine = cell.line;
    t.errorColumn = cell.column;
    return t;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"' && cell.text.find_first_not_of(" \t") == std::string::npos) {
      // A quoted field, blanks before the quote dropped.
      cell.text.clear();
      quoted = true;
      ++i;
      for (;;) {
        if (i >= s.size()) return fail("a quoted field is not closed");
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            cell.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (s[i] == '\n') ++line;
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
          ++i;
          continue;  // a CR LF inside quotes is one line end, kept as LF
        }
        cell.text += s[i++];
      }
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
      if (i < s.size() && s[i] != ',' && s[i] != '\n' && s[i] != '\r')
        return fail("a character after the closing quote");
      continue;
    }
    if (c == ',') {
      endCell();
      ++i;
    } else if (c == '\n' || c == '\r') {
      i += (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      ++line;
      // A lone CR ends a row as well, as old spreadsheets write it.
      endRow();
    } else {
      cell.text += c;
      ++i;
    }
  }
  if (!cell.text.empty() || !row.cells.empty()) endRow();
  return t;
}

}  // namespace fp::fleet
