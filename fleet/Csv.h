// A table of comma-separated values as spreadsheets write it: a header row, then one row per
// record; a field in double quotes may hold commas, line ends and doubled quotes (""); rows end
// with CR LF or LF, and the last one may end without. Every cell keeps the line and column it
// starts at, so that a message can point at it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fp::fleet {

struct CsvCell {
  std::string text;
  std::size_t line = 0;    // counted from 1
  std::size_t column = 0;  // the cell's number in its row, counted from 1
};

struct CsvRow {
  std::size_t line = 0;  // the line the row starts on
  std::vector<CsvCell> cells;
};

struct CsvTable {
  std::vector<CsvRow> rows;  // the header row first; rows of nothing but blanks are left out
  std::string error;         // a quote that does not close, a character after a closing quote
  std::size_t errorLine = 0, errorColumn = 0;
  bool ok() const { return error.empty(); }
};

// Reads the whole text. A UTF-8 byte order mark at the start is skipped.
CsvTable ReadCsv(std::string_view text);

}  // namespace fp::fleet
