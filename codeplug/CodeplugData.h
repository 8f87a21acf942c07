// The codeplug values, the 32-byte plug content computed from them, and the 40-line .plg text.
//
// Plug content, addressed by the plug in 16-bit words:
//   byte 0..2   00H 01H 00H
//   byte 3      low half 4 (word address of the channel list, byte 8),
//               high half n div 2 + 5 (word address of the digit table)
//   byte 4..5   CNU as a number, high byte first
//   byte 6      high half CGD, low half CGE (hex digit, 0FH for "N")
//   byte 7      FFH
//   byte 8      n, the number of CH fields that are not "N"
//   byte 9..    the channel numbers of those fields, in field order
//   2*(n div 2 + 5) + k, k = 0..13: code digits 2k+1 (high half) and 2k+2 (low half), 0FH for "N"
//   all other bytes FFH
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text/LString.h"

namespace fp {

constexpr int PlugChannels = 9;
constexpr int PlugDigits = 28;
constexpr int PlugBytes = 32;
constexpr int PlugFileLineCount = 3 + PlugChannels + PlugDigits;  // 40

struct CodeplugData {
  LString<4> CNU{"0001"};
  LString<1> CGE{"N"};
  LString<1> CGD{"N"};
  std::array<LString<2>, PlugChannels> CH;
  std::array<LString<1>, PlugDigits> Digit;
  std::array<std::uint8_t, PlugBytes> Content;

  CodeplugData() { SetDefaults(); }
  void SetDefaults();
};

// Turns a field text into a number (ValuErr in the editor: a text that does not convert is
// marked on the screen and counts 0).
using PlugNumber = std::function<double(std::string_view text)>;

// Computes the plug content from the fields; `convert` turns CNU and the CH fields into numbers.
void ComputePlugContent(CodeplugData& d, const PlugNumber& convert);

// The 40 lines of the .plg file: CNU, CGE, CGD, CH 1..9, code digits 1..28, as held.
std::vector<std::string> PlugFileLines(const CodeplugData& d);

// Takes the lines in file order; from each at most the field's length. Fields of missing lines
// become empty texts. The plug content is left as it is.
void ReadPlugFileLines(CodeplugData& d, const std::vector<std::string>& lines);

}  // namespace fp
