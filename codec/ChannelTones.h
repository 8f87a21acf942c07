// Byte 2 of a channel table entry (010CH + 4 x (c - 1) + 2): the tone code of the channel's
// encoder tone in the high half, of its decoder tone in the low half; code F is no tone.
#pragma once

#include <cstdint>
#include <string_view>

namespace fp {

// The mark of no tone.
constexpr char NoToneMark = 'F';

// The mark a CGE or CGD text gives with a tone group (CGG "A", "B", "C"): its first character;
// "N", "CS" and an empty text are no tone.
char GroupToneMark(std::string_view text);

// The byte of two marks ("0".."E", "F"): 16 x HexValue(encoder) + HexValue(decoder), low 8 bits.
std::uint8_t EncodeToneCodes(char encoderMark, char decoderMark);

struct ToneMarks {
  char encoder;
  char decoder;
};
// The two marks of the byte.
ToneMarks DecodeToneCodes(std::uint8_t byte);

// 00DFH and 00FEH: "CS" on some channel of that side, the encoder's 40H, the decoder's 41H;
// FFH where no channel has it.
constexpr std::uint8_t EncoderCsMark = 0x40, DecoderCsMark = 0x41, NoCsMark = 0xFF;
constexpr std::uint8_t EncodeCs(bool encoder, bool used) {
  return used ? (encoder ? EncoderCsMark : DecoderCsMark) : NoCsMark;
}

}  // namespace fp
