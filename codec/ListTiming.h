// The timing bytes B0, B1, B2 of one tone sequence of a telegram list (behind the sequence's
// address byte, 0600H on): what an encoder sequence sends before and between its tones, and
// what a decoder sequence recognises (group digit and positions).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "orderdata/OrderRecord.h"

namespace fp {

using SequenceTiming = std::array<std::uint8_t, 3>;

// A number of the order's texts: the text and its field ("PRE", "DUR", "PAU"); the
// calculation marks a text that does not convert.
using TimingValue = std::function<double(std::string_view text, std::string_view field)>;

// DTM's B1: the pause, 50H + PAU (BZV's 68H lies among these bytes, 1FH and 35H below).
constexpr std::uint8_t DtmPauseBase = 0x50;

// Encoder B1 of a tone system: 68H BZV, 35H BEE, 1FH the others; nothing for DTM (its B1 is
// the pause, 50H + PAU).
std::optional<std::uint8_t> EncoderSystemB1(std::string_view toneSystem);

// An encoder sequence sending telegram u of the personality (its "S" times are the
// personality's): BZV and BEE: 02H (BZV) or 00H, B1, 10H + PRE; DTM: PRE / 10 (0AH for "S"),
// 50H + PAU, DUR / 10 (0AH); the others: PRE / 10 (standard 200 for CCI and VDE, 100 for EEA,
// else 140), 1FH, DUR / 10 (0 for "S"). Values are read in that order.
SequenceTiming EncodeEncoderTiming(const Telegram& u, const SpsSlot& sps, bool plainDigits,
                                   const TimingValue& value);

// What an encoder sequence of a telegram of that tone system gives back: PRE and DUR ("S"
// for the standard byte; BZV and BEE keep no DUR), and for DTM the PAU (nothing when B1 lies
// below 50H).
struct EncoderTimes {
  std::string pre;
  std::optional<std::string> dur;
  std::optional<std::string> pau;
};
EncoderTimes DecodeEncoderTiming(std::string_view toneSystem, const SequenceTiming& bytes);

// Decoder B1: 68H BZV, 35H BEE, 00H DTM; the others 1FH with a group digit, FFH with GRP "N".
constexpr std::uint8_t DecoderGroupB1 = 0x1F;
constexpr std::uint8_t DecoderNoGroupB1 = 0xFF;
std::uint8_t DecoderSystemB1(std::string_view toneSystem, std::string_view grp);

// A decoder sequence of a telegram of that tone system: B0 the positions (PositionMask of POS
// for B1; 00H for DTM and where the list keeps no positions: CLD and ADE), B1, 00H.
SequenceTiming EncodeDecoderTiming(std::string_view toneSystem, std::string_view grp,
                                   std::string_view pos, bool keepsPositions);

// Decoder B0 of a list sequence: FFH when POS is "N", otherwise the bits 7 - k + q for the
// position digits k in POS (only bits 0..7), q = b1 / 16.
std::uint8_t PositionMask(std::string_view pos, std::uint8_t b1);
// The position digits ('1'..'8', ascending) whose bits a B0 sets for that B1.
std::string PositionDigits(std::uint8_t b0, std::uint8_t b1);

}  // namespace fp
