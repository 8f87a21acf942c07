/*
 * Converts general settings and type digits to bytes and back, each function depending on its
 * arguments alone. Encoders accept any input and fall back to a default byte, while the decoders
 * of option H and group tone entry return nothing for a byte their encoder never produces.
 */
#include "codec/General.h"

#include "radio/RadioTypes.h"

namespace fp {

namespace {
constexpr std::uint8_t OptionB = 0x00;
constexpr std::uint8_t OptionOther = 0x10;
constexpr int CbTypeBits = 8;

// A type digit; a type too short for it has "0" there.
char TypeDigit(std::string_view typ, std::size_t at) { return at < typ.size() ? typ[at] : '0'; }

// Two type digits, each in its own half: no character borrows from or carries into the other.
std::uint8_t TypeDigitPair(char high, char low) {
  // Coding each digit beside a '0' and masking keeps a letter in its half: '1' with 'A' gives 11H,
  // where EncodeBcdPair alone carries and gives 21H.
  return static_cast<std::uint8_t>((EncodeBcdPair(high, '0') & 0xF0) | (EncodeBcdPair('0', low) & 0x0F));
}
}  // namespace

std::uint8_t EncodeOptionH(std::string_view optH) { return optH == "B" ? OptionB : OptionOther; }

std::optional<std::string> DecodeOptionH(std::uint8_t byte) {
  if (byte == OptionB) return "B";
  if (byte == OptionOther) return "0";
  return std::nullopt;
}

std::uint8_t EncodeCbTypeBit(int cbType) {
  // The range check keeps the shift within the byte: type 8 gives 80H, type 9 gives 00H.
  return cbType >= 1 && cbType <= CbTypeBits ? static_cast<std::uint8_t>(1u << (cbType - 1)) : 0x00;
}

int DecodeCbTypeBit(std::uint8_t byte) {
  // Comparing whole bytes means 03H, with two bits set, matches no type and ends as 0.
  for (int t = 1; t <= CbTypeBits; ++t)
    if (byte == EncodeCbTypeBit(t)) return t;
  return 0;
}

std::uint8_t EncodeGroupToneEntry(std::string_view gte) { return gte == "Y" ? 0x01 : 0x00; }

std::optional<std::string> DecodeGroupToneEntry(std::uint8_t byte) {
  if (byte == 0x01) return "Y";
  if (byte == 0x00) return "N";
  return std::nullopt;
}

std::uint8_t EncodeBcdPair(char high, char low) {
  return static_cast<std::uint8_t>((16 * (high - '0') + (low - '0')) & 0xFF);
}

std::string DecodeBcdPair(std::uint8_t byte) {
  return {static_cast<char>('0' + (byte >> 4)), static_cast<char>('0' + (byte & 0x0F))};
}

std::array<std::uint8_t, 2> EncodeTypeDigits(std::string_view typ) {
  return {TypeDigitPair(TypeDigit(typ, typ::SeriesDigit), TypeDigit(typ, typ::TxBand)),
          TypeDigitPair(TypeDigit(typ, typ::RxBand), TypeDigit(typ, typ::Spacing))};
}

std::string DecodeTypeDigits(std::uint8_t first, std::uint8_t second) {
  return DecodeBcdPair(first) + DecodeBcdPair(second);
}

}  // namespace fp
