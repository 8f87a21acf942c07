#include "decode/TelegramDigits.h"

#include <array>
#include <string_view>
#include <vector>

namespace fp::dec {

namespace {


bool Codes(const std::string& text, std::uint8_t code, const DigitCoding& how, int length) {
  const DigitCode c = EncodeDigit(text, how.side, how.zCode, how.plainDigits);
  return c.length == length && c.bytes[0] == code;
}

// A text the order file keeps as a digit: no dots or commas (they split the digits), no
// blank, and no leading "N" (a first digit "N..." takes the telegram out of use).
bool Writable(const std::string& t) {
  return !t.empty() && t[0] != 'N' && t.find_first_of(".,= ") == std::string::npos;
}

}  // namespace

std::optional<std::string> DigitText(std::uint8_t code, const DigitCoding& how) {
  if (how.starHash && (code == 0x0E || code == 0x0F)) return std::string(code == 0x0E ? "*" : "#");
  // The forms of the digit tables first: a hex digit, "X", "Z", a digit with a second character.
  std::vector<std::string> tries = {std::string(1, "0123456789ABCDEF"[code & 0x0F]), "X", "Z"};
  for (char s : DigitSecondChars) tries.push_back(std::string{"0123456789ABCDEF"[code & 0x0F], s});
  for (const std::string& t : tries)
    if (Codes(t, code, how, 1)) return t;
  // Then any character the file can carry, alone or with a second character.
  for (int c = 0x21; c < 0x7F; ++c) {
    const std::string one(1, static_cast<char>(c));
    if (Writable(one) && Codes(one, code, how, 1)) return one;
    for (char s : DigitSecondChars) {
      const std::string two{static_cast<char>(c), s};
      if (Writable(two) && Codes(two, code, how, 1)) return two;
    }
  }
  return std::nullopt;
}

std::optional<std::string> PlugDigitText(std::uint8_t code, const DigitCoding& how) {
  if (how.plainDigits) return std::nullopt;
  const auto t = fp::PlugDigitText(code);
  if (!t || !Codes(*t, code, how, 2)) return std::nullopt;
  return t;
}

bool IsPlugPair(std::uint8_t, std::uint8_t next, const DigitCoding& how) {
  // Any first byte: a plug digit outside C1..C28 is coded all the same (with a warning).
  return !how.plainDigits && next == PlugSecond;
}

}  // namespace fp::dec
