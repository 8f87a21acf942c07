// The differences of two images byte by byte, in the shape of the field-level comparison
// (compare/Differences.h) that names the order's fields: RadioCompare.cpp uses one or the
// other through one alias.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loadlink::bytes {

struct Difference {
  std::string field;  // "bytes 07F0H-07F3H"
  std::string a, b;   // the bytes in the first and in the second, as hexadecimal pairs
  std::vector<std::pair<std::uint16_t, std::uint16_t>> offsets;
};

// Each run of differing bytes is one difference (runs closer than 4 bytes are joined).
std::vector<Difference> CompareImages(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                      bool radioOwnBytes = true);

// "bytes 0010H-0013H 01 02 03 04 in the radio, 05 06 07 08 in F123.OBJ"
std::string Describe(const Difference& d, std::string_view nameA, std::string_view nameB);

}  // namespace loadlink::bytes
