/*
 * Turns each difference CompareImages finds between a radio's PROM and an image into one line of
 * text, in the order found, and separately tells whether an offset is one of the radio's own
 * bytes.
 */
#include "burn/RadioCompare.h"

#include "compare/Differences.h"
#include "image/Transfer.h"

namespace burn {

bool RadioOwnOffset(std::size_t offset) {
  return offset == fp::xfer::PromTypeByte || offset == fp::xfer::CheckByte || offset == fp::xfer::RadioOwnByte;
}

std::vector<std::string> RadioDifferences(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image,
                                          std::string_view imageName) {
  std::vector<std::string> lines;
  for (const fp::cmp::Difference& d : fp::cmp::CompareImages(radio, image, false))
    lines.push_back(fp::cmp::Describe(d, "the radio", imageName));
  return lines;
}

}  // namespace burn
