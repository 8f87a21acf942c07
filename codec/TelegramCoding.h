// Encoding of selective-call telegrams: tone-system and digit codes, Z codes, telegram
// references and the comparison used to drop duplicate decoder telegrams. Pure functions of
// the order's texts; the calculation steps (CalcTelegrams, CalcActionTable) place the results
// in the image.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "orderdata/OrderRecord.h"

namespace fp {

// A telegram is encoded for sending (encoder) or for recognising (decoder).
enum class TelegramSide { Encoder, Decoder };

// The telegrams a digit 1 or a follow-on may name: all keys but DTM. A digit 1 that is one of
// these names makes its telegram stand for the named one of the same personality.
// Gives the telegram index, or nothing for any other text (DTM included).
std::optional<int> NamedTelegram(std::string_view name);

// The telegram of that name in the personality, or nullptr (DTM and texts that are no key).
const Telegram* GetTelegram(std::string_view name, const SpsSlot& sps);

// The telegram whose digits and parts are read for t: the one t's digit 1 names, or t itself.
// One level only, so references in a ring end after one step.
const Telegram& Resolved(const Telegram& t, const SpsSlot& sps);

// The tone system of a telegram: its TON; "S" gives "DTM" in plain-digit mode, else the
// personality's TON.
std::string_view ToneSystemOf(const Telegram& t, const SpsSlot& sps, bool plainDigits);

// Byte 1 of an encoded telegram: the system code in the low half, 0AH or 0FH (by system) in
// the high half, or the group digit of the personality when GRP is not "N".
std::uint8_t SystemByte(std::string_view toneSystem, std::string_view grp);
// The tone system the low half of a system byte codes ("N" for 0), nothing for a code no
// system has.
std::optional<std::string_view> ToneSystemOfByte(std::uint8_t systemByte);
// The high half a system byte has without a group digit: 0FH for DTM, BZV and BEE, 0AH for
// the others (and for a code no system has).
int DefaultHighHalf(std::uint8_t systemByte);

// The code that a digit "Z" gets in an encoder telegram of the given index; a decoder
// telegram's "Z" is always DecoderZCode.
std::uint8_t ZCode(int telegram, const SpsSlot& sps);
inline constexpr std::uint8_t DecoderZCode = 0x80;

// The second characters a digit may have ("1A", "4S", "2D", "3E"), each adding to its code.
inline constexpr std::string_view DigitSecondChars = "ASDE";

// One digit of a telegram: one byte, or two for a plug digit ("C" and one or two characters,
// not in plain-digit mode).
struct DigitCode {
  std::array<std::uint8_t, 2> bytes{};
  int length = 1;
  bool badPlug = false;  // a plug digit whose code lies outside C1..C28 (40H..5BH)
};
// An empty digit text (a gap inside the counted digits) codes as the don't-care digit "X".
DigitCode EncodeDigit(std::string_view digit, TelegramSide side, std::uint8_t zCode,
                      bool plainDigits);

// The number of digits of a telegram: digits 1..16 that are neither empty nor "N".
int DigitsCounted(const Telegram& t);

// The encoding of a telegram (t already resolved): count, system byte, the digit codes.
// At most 2 + 16 * 2 bytes.
struct TelegramCode {
  std::array<std::uint8_t, 2 + DigitCount * 2> bytes{};
  int length = 0;
};
// Calls badPlug with the digit text of every plug digit outside C1..C28.
TelegramCode EncodeTelegramBytes(const Telegram& t, const SpsSlot& sps, TelegramSide side,
                                 std::uint8_t zCode, bool plainDigits,
                                 const std::function<void(std::string_view)>& badPlug);

// Equal for the drop of duplicate BZV decoder telegrams: both not in use, or both in use with
// every digit position the same or "X" in one of them, and TON, PRE, DUR and both follow-ons
// with their timing the same texts. A telegram out of use never equals one in use.
bool TelegramsEqual(const Telegram& a, const Telegram& b);

// Block byte 13H: 04H for '1', 08H for '2', 10H for '3', 01H for '4', 02H for '5', 20H for
// '6', each counted once.
std::uint8_t AceDigitMask(std::string_view ace);
// The ACE text of a mask: its digits in ascending order, "N" for none (bits 6 and 7 have no
// digit).
std::string AceDigits(std::uint8_t mask);

// Plug digits: "C" and the plug's digit number n code as PlugBase + n, then PlugSecond.
constexpr std::uint8_t PlugBase = 0x3F;
constexpr std::uint8_t PlugSecond = 0xF1;
constexpr std::uint8_t PlugLowest = 0x40;   // C1
constexpr std::uint8_t PlugHighest = 0x5B;  // C28
// The text of a plug digit's first byte: "C" and its number 0..99, beyond that the characters
// the coding reads as the number ("CA0" for 100); nothing only where no such text exists.
std::optional<std::string> PlugDigitText(std::uint8_t code);

}  // namespace fp
