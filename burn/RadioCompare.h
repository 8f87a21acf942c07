// Where a radio's PROM and an image differ, in lines for a technician. The radio's own bytes
// (0000H the PROM type, 0002H the check byte, 0005H the radio's own byte) are not compared:
// they are the radio's whatever image it holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace burn {

// True when the image offset holds a byte that is the radio's own.
bool RadioOwnOffset(std::size_t offset);

// One line a difference, in the order's terms with its image ranges ("channel 3 TXF 150.012500
// in the radio, 151.025000 in F123.OBJ (bytes 010CH-010FH)"); empty when the radio holds the image.
std::vector<std::string> RadioDifferences(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image,
                                          std::string_view imageName);

}  // namespace burn
