// Text-to-number and hexadecimal helpers.
#include <cctype>
#include <charconv>
#include <cmath>

#include "text/Convert.h"

namespace fp {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits starting at i.
std::size_t Digits(std::string_view s, std::size_t i) {
  std::size_t n = 0;
  while (i + n < s.size() && IsDigit(s[i + n])) ++n;
  return n;
}

}  // namespace

// The form is checked by hand first because from_chars alone would also take "5.", ".5" and "inf".
// On failure out stays 0.
bool ParseDecimal(std::string_view text, double& out) {
  out = 0;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t n = Digits(text, i);
  if (n == 0) return false;
  i += n;
  if (i < text.size() && text[i] == '.') {
    n = Digits(text, i + 1);
    if (n == 0) return false;
    i += 1 + n;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    n = Digits(text, i);
    if (n == 0) return false;
    i += n;
  }
  if (i != text.size()) return false;

  // from_chars takes no leading '+'.
  std::string_view number = text;
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A well-formed number can still fail here: "1e999" is out of range for a double.
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// Blanks count wherever they stand: " 12" gives 12, but "12 " gives 120. Blanks alone give 0 and
// succeed, while empty text fails.
bool ValuErrConvert(std::string_view text, double& out) {
  std::string work(text.substr(0, 10));
  for (char& c : work)
    if (c == ' ') c = '0';
  return ParseDecimal(work, out);
}

// Expects 0-9 or A-F in upper case: '7' is 55 - 48 = 7, 'A' is 65 - 55 = 10. Other characters are
// not rejected; 'a' gives 42.
std::uint8_t HexValue(char c) {
  auto code = static_cast<std::uint8_t>(c);
  return static_cast<std::uint8_t>(code < 'A' ? code - 48 : code - 55);
}

std::string HexByte(std::uint8_t b) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return std::string{digits[b >> 4], digits[b & 0x0F]};
}

bool BitSet(std::uint16_t word, int bit) {
  if (bit < 0 || bit > 15) return false;
  return (word >> bit) & 1U;
}

}  // namespace fp
