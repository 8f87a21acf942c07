// The radio against an image: the bytes a write never sends are taken as the image's, then
// the two are compared.
#include "link/RadioCompare.h"

#include <algorithm>
#include <array>

#include "image/Transfer.h"
#include "link/BoxProtocol.h"
#include "link/ByteDifferences.h"

namespace loadlink {
namespace {

// The comparison in the order's terms comes with compare/ (fp::cmp, same functions).
namespace cmp = loadlink::bytes;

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
  for (const cmp::Difference& d : cmp::CompareImages(masked, image, false)) {
    std::string line = cmp::Describe(d, "the radio", imageName);
    if (d.field.rfind("byte", 0) != 0 && !d.offsets.empty()) {
      line += " (";
      for (std::size_t k = 0; k < d.offsets.size(); ++k)
        line += (k ? ", " : "") + Hex4(d.offsets[k].first) + "H" +
                (d.offsets[k].second != d.offsets[k].first ? "-" + Hex4(d.offsets[k].second) + "H" : "");
      line += ")";
    }
    out.push_back(std::move(line));
  }
  return out;
}

bool HoldsImage(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image, std::size_t first,
                std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i)
    if (!LeftOut(i) && (i >= radio.size() || i >= image.size() || radio[i] != image[i])) return false;
  return true;
}

}  // namespace loadlink
