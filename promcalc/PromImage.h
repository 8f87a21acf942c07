// The 2048-byte personality-PROM image.
// (Placeholder: the image map with its named sections is filled in with the calculation.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fp {

constexpr std::size_t PromSize = 2048;

struct PromImage {
  std::array<std::uint8_t, PromSize> bytes;
  PromImage() { bytes.fill(0xFF); }
};

}  // namespace fp
