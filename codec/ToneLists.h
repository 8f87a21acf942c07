// The sub-audible (CTCSS) tones of the channel guard: the three tone groups, the encoder and
// decoder tone lists with the channels' tone codes, the encoder generator value and the
// decoder divider pair of a tone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "orderdata/OrderRecord.h"

namespace fp {

using ToneList = std::array<double, ToneListSize>;

// Tone group "A", "B" or "C" in Hz by position 1..15 (group C has 0 in positions 5..15).
const ToneList& ToneGroup(char group);

// The filler of an unused position of a free-frequency tone list.
constexpr double ToneFiller = 999.0;

// A list position that holds a tone (neither 0 nor the filler, nor anything outside them).
inline bool HoldsTone(double f) { return f > 0 && f < ToneFiller; }

// What BuildToneLists needs from the calculation: the order's texts turned into numbers, and
// the messages for a sixteenth distinct tone.
struct ToneListHooks {
  std::function<double(std::string_view)> value;   // text to number (with the ValuErr mark)
  std::function<void(std::string_view)> error;     // a message through AskKey
  // The channel and field (CGE, CGD) that the values and messages after it come from.
  std::function<void(int, std::string_view)> at = [](int, std::string_view) {};
};

// Fills the encoder and decoder tone lists of the order and the CGE and CGD marks of the
// channels taken. With CGG "A", "B" or "C" both lists are that tone group and a mark is the
// first character of the channel's CGE or CGD; with any other CGG ("N": free frequencies) the
// lists hold the distinct tones of the channels in ascending order, 999.0 behind them, and a
// mark is the tone code ("0".."E") of the channel's tone in its list. "N", "CS" and a tone left
// out of a full list give the mark "F".
void BuildToneLists(OrderRecord& order, const ToneListHooks& hooks);

// The encoder generator value of tone f (Hz) with the reference crystal r (MHz), rounded.
long EncoderValue(double f, double refCrystalMHz);

// The decoder divider pair of tone f (Hz): the divider P (5..15) and the count N that give
// the smallest error |q - P * N|, q = r * 1000000 / (f * 97.92), with 0 < N < 256; among equal
// errors the smallest P. fits is false when no P gives such an N: then P is 5.
struct DividerPair {
  int p = 5;
  std::uint8_t n = 0;  // the low 8 bits of q / P, rounded
  bool fits = false;
};
DividerPair DecoderDivider(double f, double refCrystalMHz);

}  // namespace fp
