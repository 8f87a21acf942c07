// The image file's bytes: the bare image in 16 blocks of 128 bytes; short and long files.
#include <gtest/gtest.h>

#include <vector>

#include "image/ImageFile.h"

namespace fp {
namespace {

// Multiplying by 7 gives 256 different bytes within each 256-byte page, and adding i / 256 shifts
// every page by one, so a swapped or repeated block shows up. Offset 0 holds 00H, offset 128 holds
// 80H and offset 256 holds 01H (1793 modulo 256).
PromImage Pattern() {
  PromImage p;
  for (std::size_t i = 0; i < PromSize; ++i) p.bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return p;
}

TEST(ImageFile, BytesAreTheImageInOrder) {
  const PromImage p = Pattern();
  const std::vector<std::uint8_t> file = ImageFileBytes(p);
  ASSERT_EQ(file.size(), 2048u);
  // Block 3 holds image offsets 0180H to 01FFH.
  for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(file[384 + i], p.bytes[384 + i]);

  PromImage back;
  const ImageLoad load = LoadImageFileBytes(file, back);
  EXPECT_TRUE(load.complete());
  EXPECT_EQ(load.blocks, 16u);
  EXPECT_EQ(back, p);
}

TEST(ImageFile, ShortFileKeepsWhatItHolds) {
  const std::vector<std::uint8_t> file = {0x10, 0x80, 0x00, 0x00, 0x01};
  PromImage p;
  // Five bytes fill no block of 128, so blocks is 0 although the bytes are taken over. What lies
  // behind them keeps the FFH of a fresh image.
  const ImageLoad load = LoadImageFileBytes(file, p);
  EXPECT_FALSE(load.complete());
  EXPECT_EQ(load.bytes, 5u);
  EXPECT_EQ(load.blocks, 0u);
  EXPECT_EQ(p.get8(0x0000), 0x10);
  EXPECT_EQ(p.get8(0x0004), 0x01);
  EXPECT_EQ(p.get8(0x0005), 0xFF);
  EXPECT_EQ(p.get8(0x07FF), 0xFF);

  PromImage empty;
  EXPECT_EQ(LoadImageFileBytes({}, empty).bytes, 0u);
  EXPECT_EQ(empty, PromImage{});

  // One byte short: 2047 / 128 gives 15 whole blocks, and only offset 07FFH stays FFH.
  std::vector<std::uint8_t> almost(2047, 0x00);
  PromImage q;
  const ImageLoad l2 = LoadImageFileBytes(almost, q);
  EXPECT_EQ(l2.blocks, 15u);
  EXPECT_FALSE(l2.complete());
  EXPECT_EQ(q.get8(0x07FE), 0x00);
  EXPECT_EQ(q.get8(0x07FF), 0xFF);
}

TEST(ImageFile, LongFileGivesItsFirst2048Bytes) {
  std::vector<std::uint8_t> file(3000, 0x11);
  // The two marks sit on either side of the limit: 22H is the last byte taken, 33H the first one
  // left out.
  file[2047] = 0x22;
  file[2048] = 0x33;
  PromImage p;
  const ImageLoad load = LoadImageFileBytes(file, p);
  EXPECT_TRUE(load.complete());
  EXPECT_EQ(p.get8(0x07FF), 0x22);
  EXPECT_EQ(p.get8(0x0000), 0x11);
}

}  // namespace
}  // namespace fp
