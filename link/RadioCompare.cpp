// The radio against an image: the bytes a write never sends are taken as the image's, then
// the two are compared.
#include "link/RadioCompare.h"

#include <algorithm>
#include <array>

#include "compare/Differences.h"
#include "image/Transfer.h"

namespace loadlink {
namespace {

constexpr std::size_t NotSent = 3;  // 0000H-0002H: no record carries them

bool LeftOut(std::size_t i) { return i < NotSent || i == fp::xfer::RadioOwnByte; }

}  // namespace

std::vector<std::string> RadioDifferences(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image,
                                          std::string_view imageName) {
  std::array<std::uint8_t, fp::xfer::LinkBufferSize> masked{};
  std::fill(masked.begin(), masked.end(), 0xFF);
  std::copy_n(radio.begin(), std::min(radio.size(), masked.size()), masked.begin());
  for (std::size_t i = 0; i < masked.size() && i < image.size(); ++i)
    if (LeftOut(i)) masked[i] = image[i];
  std::vector<std::string> out;
  for (const fp::cmp::Difference& d : fp::cmp::CompareImages(masked, image, false))
    out.push_back(fp::cmp::Describe(d, "the radio", imageName));
  return out;
}

bool HoldsImage(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image, std::size_t first,
                std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i)
    if (!LeftOut(i) && (i >= radio.size() || i >= image.size() || radio[i] != image[i])) return false;
  return true;
}

}  // namespace loadlink
