// A fresh order, image and recording reporter for running single steps of the calculation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "orderdata/OrderRecord.h"
#include "image/PromImage.h"
#include "promcalc/Reporter.h"
#include "promcalc/Steps.h"

namespace fp::test {

struct StepFixture : ::testing::Test {
  OrderRecord order;
  ProductionData prod;
  PromImage image;
  RecordingReporter out;
  CalcContext ctx{order, prod, image, out};

  // The bytes from..from+n-1 of the image.
  std::vector<std::uint8_t> At(std::size_t from, std::size_t n) const {
    return {image.bytes.begin() + static_cast<std::ptrdiff_t>(from),
            image.bytes.begin() + static_cast<std::ptrdiff_t>(from + n)};
  }
  // True when every byte of [from, to] is FFH.
  bool Blank(std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i <= to; ++i)
      if (image.bytes[i] != 0xFF) return false;
    return true;
  }
};

inline void SetDigits(Telegram& t, std::initializer_list<std::string_view> digits) {
  std::size_t i = 0;
  for (auto d : digits) t.Dig[i++] = d;
}

using Bytes = std::vector<std::uint8_t>;

}  // namespace fp::test
