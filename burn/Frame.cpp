/*
 * Builds a frame for the bus; data is cut to 15 bytes first, so header, body and check agree on
 * the count.
 */
#include "burn/Frame.h"

#include <algorithm>

namespace burn {

std::uint8_t FrameCheck(std::uint8_t header, std::span<const std::uint8_t> data) {
  std::uint8_t x = wire::Lead ^ header;
  for (std::uint8_t b : data) x ^= b;
  // For 20H 01H 01H: 61H XOR 20H is 41H, the two 01H cancel out, and NOT 41H is BEH.
  return static_cast<std::uint8_t>(~x);
}

std::vector<std::uint8_t> BuildFrame(int type, std::span<const std::uint8_t> data) {
  const std::size_t n = std::min<std::size_t>(data.size(), wire::MaxData);
  const auto body = data.first(n);
  const std::uint8_t header = FrameHeader(static_cast<int>(n), type);
  std::vector<std::uint8_t> f;
  f.reserve(n + 3);
  f.push_back(wire::Lead);
  f.push_back(header);
  f.insert(f.end(), body.begin(), body.end());
  f.push_back(FrameCheck(header, body));
  return f;
}

}  // namespace burn
