// The whole calculation of a rich order: every byte of the telegram, list, action, channel
// guard, BAK and manufacture sections, the channels' tone codes and the checksum; and the same
// image from the order's file on disk, run after run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RichOrder.h"
#include "orderdata/OrderFile.h"
#include "platform/Files.h"
#include "promcalc/PromCalculation.h"

namespace fp::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct RichOrderCalc : ::testing::Test {
  ProductionData prod;  // year 89, week 11, "made in service "
  OrderRecord order;
  PromImage image;
  RecordingReporter out;

  void SetUp() override {
    SetRichPersonalities(order);
    SetRichChannels(order);
  }
  Bytes At(std::size_t from, std::size_t n) const {
    return {image.bytes.begin() + static_cast<std::ptrdiff_t>(from),
            image.bytes.begin() + static_cast<std::ptrdiff_t>(from + n)};
  }
};

TEST_F(RichOrderCalc, EveryByteOfTheTableSections) {
  PromCalculation(order, prod, image, out);

  for (const ImageSpan& span : RichTelegramSections())
    EXPECT_EQ(At(span.at, span.bytes.size()), span.bytes) << span.what;

  // Channel guard: encoder 67.0, 77.0, 88.5, 123.0 Hz (608, 698, 803, 1115); decoder 67.0 Hz
  // (6 x 188) and 100.0 Hz (q 755.72: 6 x 126 = 756, first of the equal errors).
  EXPECT_EQ(image.bytes[0xC0], 0x14);
  EXPECT_EQ(At(0xC1, 8), (Bytes{0x02, 0x60, 0x02, 0xBA, 0x03, 0x23, 0x04, 0x5B}));
  EXPECT_EQ(At(0xC9, 0xDF - 0xC9), Bytes(0xDF - 0xC9, 0xFF));
  EXPECT_EQ(image.bytes[0xDF], 0x40);
  EXPECT_EQ(At(0xE0, 4), (Bytes{0x06, 0xBC, 0x06, 0x7E}));
  EXPECT_EQ(At(0xE4, 0xFE - 0xE4), Bytes(0xFE - 0xE4, 0xFF));
  EXPECT_EQ(image.bytes[0xFE], 0x41);
  EXPECT_EQ(image.bytes[0xFF], 0xFF);
  for (int c = 1; c <= ChannelCount; ++c)
    EXPECT_EQ(image.bytes[0x10C + 4 * (c - 1) + 2], RichChannelTones(c)) << "channel " << c;
  EXPECT_EQ(order.EncTones[3], 123.0);
  EXPECT_EQ(order.EncTones[4], 999.0);
  EXPECT_EQ(order.Channel(2).CgeMark, "3");
  EXPECT_EQ(order.Channel(3).CgdMark, "1");

  // BAK table, identity (never written), manufacture section.
  EXPECT_EQ(At(0x6C0, 4), (Bytes{0x38, 0x9F, 0x9F, 0x38}));
  EXPECT_EQ(At(0x6DC, 4), (Bytes{0x38, 0x38, 0x38, 0xBA}));
  EXPECT_EQ(At(0x6E0, 32), Bytes(32, 0xFF));
  EXPECT_EQ(std::string(image.bytes.begin() + 0x7C0, image.bytes.begin() + 0x7D8),
            "19K300827---F9116M000001");
  EXPECT_EQ(At(0x7D8, 8), (Bytes{0xFF, 0xFF, 0x89, 0x11, 0xFF, 0xFF, 0x61, 0x12}));
  EXPECT_EQ(At(0x7E0, 16), Bytes(16, 0xFF));
  EXPECT_EQ(std::string(image.bytes.begin() + 0x7F0, image.bytes.end()), "made in service ");
  EXPECT_EQ(image.sum(), 0);

  EXPECT_EQ(out.asked, RichTelegramMessages());
}

TEST_F(RichOrderCalc, OrderFileOnDiskComputesToTheSameImageEveryRun) {
  ResetTelegram(order.Sps[1].Tel[Tg::ENC]);  // the file holds no personality out of use
  const std::string path =
      (std::filesystem::path(::testing::TempDir()) / "RICH.DTA").string();
  ASSERT_TRUE(plat::WriteFileAtomic(path, OrderFileText(order, "RICH")).ok);
  PromCalculation(order, prod, image, out);

  for (int run = 0; run < 3; ++run) {
    plat::ReadResult file = plat::ReadFile(path, 1 << 20);
    ASSERT_TRUE(file.ok);
    OrderRecord read;
    ReadOrderText(std::string_view(reinterpret_cast<const char*>(file.data.data()), file.data.size()),
                  read);
    PromImage again;
    RecordingReporter quiet;
    PromCalculation(read, prod, again, quiet);
    EXPECT_EQ(again, image) << "run " << run;
    EXPECT_EQ(quiet.asked, out.asked);
  }
  std::filesystem::remove(path);  // nothing left in the temporary folder
}

}  // namespace
}  // namespace fp::test
