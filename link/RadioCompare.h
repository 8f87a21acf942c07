// The radio's PROM against an image, as the technician reads it: one line a difference in the
// order's terms ("channel 3 TXF 150.0125 in the radio, 151.0250 in F123.OBJ"), with its offsets. Left out are the bytes a write through the box never sends or takes from the
// radio: 0000H (the PROM type), 0001H, 0002H (the image's check byte) and 0005H.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loadlink {

// Empty when the radio holds the image.
std::vector<std::string> RadioDifferences(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image,
                                          std::string_view imageName);

// The bytes outside the ones left out: true when the radio holds the image there.
bool HoldsImage(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image, std::size_t first,
                std::size_t count);

}  // namespace loadlink
