// Small helpers of the order file tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "orderdata/OrderFile.h"

namespace fp {

// Test failures show an order as its file and its derived values, not as 47 kB of bytes.
inline void PrintTo(const OrderRecord& o, std::ostream* os) {
  *os << "\n";
  for (const std::string& line : OrderFileLines(o, "")) *os << line << "\n";
  *os << "CbType=" << o.CbType << "\n";
}

}  // namespace fp

namespace fp::test {

// Where the line starting with `key` ("ENC=", "CHF=") stands, its `nth` one; lines.size() when
// there is none. Tests find a line by its key, so that a new field moves nothing they look at.
inline std::size_t IndexOf(const std::vector<std::string>& lines, std::string_view key, std::size_t nth = 0) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(key, 0) == 0 && nth-- == 0) return i;
  return lines.size();
}
// That line, "" when there is none.
inline std::string LineOf(const std::vector<std::string>& lines, std::string_view key, std::size_t nth = 0) {
  const std::size_t i = IndexOf(lines, key, nth);
  return i < lines.size() ? lines[i] : std::string();
}

// Lines joined with LF (the reader takes LF or CR LF).
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The default order with the text read into it.
inline OrderRecord Read(std::string_view text, OrderFileRead* info = nullptr) {
  OrderRecord o;
  OrderFileRead r = ReadOrderText(text, o);
  if (info) *info = r;
  return o;
}

}  // namespace fp::test
