/*
 * Converts single settings to bytes and back, with no state and no order of calls. Encoders take a
 * value already parsed and fall back to a default or a mark such as FFH when it is absent. Several
 * decoders accept just the patterns their encoder writes and return nothing for other bytes, so a
 * caller can tell an unknown image from a real setting.
 */
#include "codec/EnvironmentAudio.h"

#include <algorithm>

#include "codec/Numbers.h"

namespace fp {
namespace {

// The two choices differ in the third byte only, 06H against 05H.
constexpr IoLineBytes IoLines1 = {0x00, 0x01, 0x06, 0x03, 0x04};
constexpr IoLineBytes IoLines2 = {0x00, 0x01, 0x05, 0x03, 0x04};
constexpr unsigned Nibble = 0x0F;

}  // namespace

std::uint8_t EncodeOnOffDisable(std::string_view oda) {
  if (oda == "1") return 0x07;
  if (oda == "2") return 0x0B;
  // Any text other than "1" or "2" ends here and reads back as "0".
  return 0x01;
}

std::optional<std::string> DecodeOnOffDisable(std::uint8_t byte) {
  switch (byte) {
    case 0x07: return "1";
    case 0x0B: return "2";
    case 0x01: return "0";
    default: return std::nullopt;
  }
}

// Stored in tens of seconds: 120 gives 12. FFH means no timer, so 2540 is the longest time that
// reads back as a number.
std::uint8_t EncodeTimeOffTimer(std::optional<double> seconds) {
  return seconds ? Low8(RoundHalfAway(*seconds / 10.0)) : std::uint8_t{0xFF};
}

std::string DecodeTimeOffTimer(std::uint8_t byte) { return byte == 0xFF ? "N" : std::to_string(10L * byte); }

std::optional<IoLineBytes> EncodeIoLines(char iol) {
  if (iol == '1') return IoLines1;
  if (iol == '2') return IoLines2;
  return std::nullopt;
}

std::optional<std::string> DecodeIoLines(std::span<const std::uint8_t> bytes) {
  // The four-iterator form compares lengths too, so a shorter or longer span does not match.
  if (std::equal(bytes.begin(), bytes.end(), IoLines1.begin(), IoLines1.end())) return "1";
  if (std::equal(bytes.begin(), bytes.end(), IoLines2.begin(), IoLines2.end())) return "2";
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; })) return "0";
  return std::nullopt;
}

std::uint8_t EncodeVolumes(std::int64_t mav, std::int64_t miv) { return Low8(16 * mav + miv); }

std::uint8_t EncodeDefaultVolumes(std::optional<std::int64_t> dev, std::optional<std::int64_t> gcv) {
  // An absent value fills its half with FH, which DecodeVolumeDigit turns back into nothing; both
  // absent give FFH.
  return Low8(16 * dev.value_or(Nibble) + gcv.value_or(Nibble));
}

std::optional<std::string> DecodeVolumeDigit(unsigned nibble) {
  if (nibble > 9) return std::nullopt;
  return std::string(1, static_cast<char>('0' + nibble));
}

std::pair<std::uint8_t, std::uint8_t> EncodeFeedback(std::string_view afb) {
  return afb == "N" ? std::pair<std::uint8_t, std::uint8_t>{0x00, 0x00} : std::pair<std::uint8_t, std::uint8_t>{0xFF, 0x02};
}

std::optional<std::string> DecodeFeedback(std::uint8_t first, std::uint8_t second) {
  if (first == 0x00 && second == 0x00) return "N";
  if (first == 0xFF && second == 0x02) return "Y";
  return std::nullopt;
}

std::uint8_t EncodeAlert(std::int64_t aca, std::uint8_t low) { return Low8(16 * aca + low); }

std::uint8_t EncodeAlarmTime(std::optional<std::int64_t> alt) { return alt ? Low8(*alt) : std::uint8_t{0xFF}; }

// Absent is 00H here, not FFH as in EncodeAlarmTime. 25 gives 250, the largest multiple that fits
// the byte.
std::uint8_t EncodeAudioAlarmTime(std::optional<std::int64_t> alt) { return Low8(alt ? 10 * *alt : 0); }

}  // namespace fp
