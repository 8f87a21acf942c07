/*
 * Checks the bytes BuildFrame puts on the wire: 61H, a header with the data count in its high four
 * bits and the type in its low four, the data, then the inverted XOR of the bytes before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "burn/Frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Frame, BuildsLeadHeaderDataAndCheck) {
  struct Case {
    int type;
    Bytes data;
    Bytes wire;
  } cases[] = {
      {0, {0x01, 0x01}, {0x61, 0x20, 0x01, 0x01, 0xBE}},
      {4, {}, {0x61, 0x04, static_cast<std::uint8_t>(~(0x61 ^ 0x04))}},
      {4,
       {0x07, 0xC0, 0x00, 0x08},
       {0x61, 0x44, 0x07, 0xC0, 0x00, 0x08, static_cast<std::uint8_t>(~(0x61 ^ 0x44 ^ 0x07 ^ 0xC0 ^ 0x08))}},
  };
  for (const Case& c : cases) EXPECT_EQ(burn::BuildFrame(c.type, c.data), c.wire);
}

TEST(Frame, NeverSendsMoreThanFifteenDataBytes) {
  Bytes data(20, 0x55);
  const Bytes f = burn::BuildFrame(4, data);
  // Lead, header, 15 data bytes and check make 18; the other five of the 20 are dropped.
  ASSERT_EQ(f.size(), 18u);
  EXPECT_EQ(burn::HeaderCount(f[1]), 15);
  EXPECT_EQ(burn::HeaderType(f[1]), 4);
}

}  // namespace
