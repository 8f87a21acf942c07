// Where the telegrams of each personality lie in the telegram page and the telegram-list
// page: the encodings and list entries read one after the other, and which telegram each
// belongs to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decode/DecodeWork.h"

namespace fp::dec {

struct PageEncoding {
  int offset = 0;  // in the telegram page (the low byte of the telegram address)
  int length = 0;  // count byte, system byte, digit codes
};

struct ListSequence {
  std::uint8_t address = 0;  // low byte of the sequence's telegram address
  std::array<std::uint8_t, 3> timing{};  // B0, B1, B2
};

struct ListEntry {
  int offset = 0;  // in the list page (the low byte of the list address)
  int count = 0;   // 1..3 sequences
  std::array<ListSequence, 3> seq{};
};

struct TelegramMap {
  std::array<bool, SpsCount> used{};
  std::vector<PageEncoding> encodings;
  std::vector<ListEntry> lists;
  // Index into encodings / lists by personality and telegram, -1 for none.
  std::array<std::array<int, TelegramCount>, SpsCount> encodingOf;
  std::array<std::array<int, TelegramCount>, SpsCount> listOf;
  // The group digits the listed telegrams of a personality allow (GroupChoices), and the
  // unlisted ones placed so far.
  std::array<std::uint32_t, SpsCount> listedGroups{};

  TelegramMap() {
    for (auto& a : encodingOf) a.fill(-1);
    for (auto& a : listOf) a.fill(-1);
  }
  // The encoding at a page offset, -1 for none.
  int EncodingAt(int offset) const;
  // The personality and telegram an encoding belongs to; false when it is nobody's.
  bool Owner(int encoding, int& sps, int& key) const;
};

// Reads both pages and assigns encodings and list entries to the telegrams of the
// personalities in use (personalities with an action block).
TelegramMap MapTelegrams(DecodeWork& w);

// The group digits a system byte allows, as a mask: bit h for the group digit h (0..15),
// NoGroupBit for GRP "N" (the byte has its system's own high half).
constexpr std::uint32_t NoGroupBit = 1u << 16;
constexpr std::uint32_t AnyGroup = (NoGroupBit << 1) - 1;
std::uint32_t GroupChoices(std::uint8_t systemByte);

// Telegram kinds.
bool IsDecoderKey(int key);
bool IsPlainDigitKey(int key);  // BYE and DTM

}  // namespace fp::dec
