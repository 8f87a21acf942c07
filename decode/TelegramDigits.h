// The digit texts of an encoded telegram: for each digit code the plainest text that the
// telegram coding turns into the same byte (or the same two bytes of a plug digit).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codec/TelegramCoding.h"

namespace fp::dec {

// How a telegram's digits are coded: its side, the code of "Z", plain-digit mode (BYE and
// DTM, no plug digits), and whether "*" and "#" stand for E and F (BYE).
struct DigitCoding {
  TelegramSide side = TelegramSide::Encoder;
  std::uint8_t zCode = 0;
  bool plainDigits = false;
  bool starHash = false;
};

// A one-byte digit; nothing when no text of the order gives the byte.
std::optional<std::string> DigitText(std::uint8_t code, const DigitCoding& how);
// A plug digit "C" and its number for its first byte; nothing in plain-digit mode.
std::optional<std::string> PlugDigitText(std::uint8_t code, const DigitCoding& how);
// True when `code`, `next` are a plug digit's two bytes.
bool IsPlugPair(std::uint8_t code, std::uint8_t next, const DigitCoding& how);

}  // namespace fp::dec
