/*
 * Compares two images offset by offset and words the differences for a report. CompareImages
 * gathers differing bytes that lie close together into ranges, Pairs renders each side of a range,
 * and Describe makes one sentence of it. An offset beyond the end of the shorter image counts as a
 * difference, unless it is one the caller had left out.
 */
#include "link/ByteDifferences.h"

#include <algorithm>

#include "link/BoxProtocol.h"

namespace loadlink::bytes {
namespace {

constexpr std::size_t JoinGap = 4;
constexpr std::size_t BytesShown = 8;  // of a longer run, the first ones and "..."

std::string Pairs(std::span<const std::uint8_t> s, std::size_t first, std::size_t last) {
  std::string out;
  for (std::size_t i = first; i <= last && i < s.size(); ++i) {
    if (i - first == BytesShown) return out + " ...";
    out += (out.empty() ? "" : " ") + Hex2(s[i]);
  }
  return out;
}

bool RadioOwn(std::size_t i) {
  return i == fp::xfer::PromTypeByte || i == fp::xfer::CheckByte || i == fp::xfer::RadioOwnByte;
}

}  // namespace

std::vector<Difference> CompareImages(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                      bool radioOwnBytes) {
  const std::size_t n = std::max(a.size(), b.size());
  auto differs = [&](std::size_t i) {
    if (!radioOwnBytes && RadioOwn(i)) return false;
    // The two length tests come first: they keep the index inside both spans.
    return i >= a.size() || i >= b.size() || a[i] != b[i];
  };
  std::vector<Difference> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (!differs(i)) continue;
    std::size_t last = i;
    // The bound moves with last, so a run can keep growing: differences at 10H and 14H make one
    // range, at 10H and 15H two.
    for (std::size_t j = i + 1; j < n && j <= last + JoinGap; ++j)
      if (differs(j)) last = j;
    Difference d;
    d.field = last == i ? "byte " + Hex4(static_cast<std::uint16_t>(i)) + "H" : "bytes " + Hex4(static_cast<std::uint16_t>(i)) + "H-" + Hex4(static_cast<std::uint16_t>(last)) + "H";
    // Empty when the whole range lies beyond the end of this image; Describe then prints "none".
    d.a = Pairs(a, i, last);
    d.b = Pairs(b, i, last);
    d.offsets.emplace_back(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(last));
    out.push_back(std::move(d));
    i = last;
  }
  return out;
}

std::string Describe(const Difference& d, std::string_view nameA, std::string_view nameB) {
  return d.field + " " + (d.a.empty() ? "none" : d.a) + " in " + std::string(nameA) + ", " +
         (d.b.empty() ? "none" : d.b) + " in " + std::string(nameB);
}

}  // namespace loadlink::bytes
