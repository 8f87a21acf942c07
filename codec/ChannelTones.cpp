/*
 * Packs a channel's two tone marks into one byte and splits it again.
 */
#include "codec/ChannelTones.h"

#include "text/Convert.h"

namespace fp {

char GroupToneMark(std::string_view text) {
  if (text.empty() || text == "N" || text == "CS") return NoToneMark;
  return text[0];
}

// Marks '3' and 'F' give 16 x 3 + 15 = 3FH.
std::uint8_t EncodeToneCodes(char encoderMark, char decoderMark) {
  return static_cast<std::uint8_t>((16 * HexValue(encoderMark) + HexValue(decoderMark)) & 0xFF);
}

ToneMarks DecodeToneCodes(std::uint8_t byte) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 0x0F]};
}

}  // namespace fp
