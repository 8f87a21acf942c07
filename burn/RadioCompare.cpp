#include "burn/RadioCompare.h"

#include <algorithm>
#include <cstdio>

#include "image/Transfer.h"

namespace burn {

namespace {
constexpr std::size_t ShownBytes = 4;  // values shown in full up to this many bytes a range

std::string Hex(std::span<const std::uint8_t> b, std::size_t first, std::size_t last) {
  std::string s;
  char buf[4];
  for (std::size_t i = first; i <= last && i < first + ShownBytes; ++i) {
    std::snprintf(buf, sizeof buf, i == first ? "%02X" : " %02X", b[i]);
    s += buf;
  }
  return last - first + 1 > ShownBytes ? s + " .." : s;
}
}  // namespace

bool RadioOwnOffset(std::size_t offset) {
  return offset == fp::xfer::PromTypeByte || offset == fp::xfer::CheckByte || offset == fp::xfer::RadioOwnByte;
}

std::vector<std::string> RadioDifferences(std::span<const std::uint8_t> radio, std::span<const std::uint8_t> image,
                                          std::string_view imageName) {
  std::vector<std::string> lines;
  const std::size_t n = std::min(radio.size(), image.size());
  auto differs = [&](std::size_t i) { return !RadioOwnOffset(i) && radio[i] != image[i]; };
  for (std::size_t i = 0; i < n;) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    std::size_t last = i;
    while (last + 1 < n && differs(last + 1)) ++last;
    char place[48];
    if (last == i)
      std::snprintf(place, sizeof place, "byte %04XH", static_cast<unsigned>(i));
    else
      std::snprintf(place, sizeof place, "bytes %04XH-%04XH", static_cast<unsigned>(i & 0xFFFF),
                    static_cast<unsigned>(last & 0xFFFF));
    lines.push_back(std::string(place) + ": " + Hex(radio, i, last) + " in the radio, " + Hex(image, i, last) +
                    " in " + std::string(imageName));
    i = last + 1;
  }
  return lines;
}

}  // namespace burn
