// The one-byte rules of the general definitions and the manufacture section: option H at
// 0000H, the control-box type bit at 0006H, group tone entry at 0007H, the BCD pairs of the
// production date and the radio type's digits at 07DEH-07DFH.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fp {

// 0000H: 00H for option H "B", 10H for any other.
std::uint8_t EncodeOptionH(std::string_view optH);
// The option H a byte stands for: "B" for 00H, "0" for 10H, nothing for any other byte.
std::optional<std::string> DecodeOptionH(std::uint8_t byte);

// 0006H: one bit per control-box type 1..8; a type without a bit gives 00H.
std::uint8_t EncodeCbTypeBit(int cbType);
// The type 1..8 of a byte with one bit set; 0 for any other byte.
int DecodeCbTypeBit(std::uint8_t byte);

// 00A0H, the value 2: a control box whose text has '1' as its second character ("6101").
constexpr std::uint8_t AudioCbFlag = 0x02;
constexpr bool CbSetsAudioFlag(std::string_view cb) { return cb.size() >= 2 && cb[1] == '1'; }

// 0007H: 01H for GTE "Y", otherwise 00H; back: "Y", "N", nothing for another byte.
std::uint8_t EncodeGroupToneEntry(std::string_view gte);
std::optional<std::string> DecodeGroupToneEntry(std::uint8_t byte);

// Two characters as two BCD digits of the production date: 16 x (high - '0') + (low - '0'),
// low 8 bits (a character that is no digit carries, as the date's bytes always had it).
std::uint8_t EncodeBcdPair(char high, char low);
// The two characters of a byte: '0' + each half (a half above 9 gives the character after
// '9' that would code it: AH gives ':').
std::string DecodeBcdPair(std::uint8_t byte);
// True when both halves are decimal digits.
constexpr bool IsBcd(std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; }

// 07DEH, 07DFH: the series digit with the transmit band digit, the receive band digit with
// the spacing digit ("RZN6664..." gives 66H 64H), each digit in its own half. A type too
// short for a digit reads "0" there.
std::array<std::uint8_t, 2> EncodeTypeDigits(std::string_view typ);
// The four characters of the type at 3..6 the two bytes stand for.
std::string DecodeTypeDigits(std::uint8_t first, std::uint8_t second);

// 0022H, the reference crystal: 00H the standard 7.4 MHz, 01H the alternative 7.375 MHz (the
// answer to the self-quieting question); back: 'A' for 01H, 'S' for any other byte.
constexpr std::uint8_t EncodeRefCrystal(bool alternative) { return alternative ? 0x01 : 0x00; }
constexpr char DecodeRefCrystal(std::uint8_t byte) { return byte == 0x01 ? 'A' : 'S'; }

}  // namespace fp
