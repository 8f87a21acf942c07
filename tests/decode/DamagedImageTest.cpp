// Images the calculation did not make: every range that does not decode or reproduce is
// named, and nothing crashes or hangs.
#include <gtest/gtest.h>

#include <random>

#include "testkit/OrderMix.h"
#include "RoundTrip.h"

namespace fp::test {
namespace {

bool Names(const DecodedImage& d, std::size_t offset) {
  for (const auto& f : d.findings)
    if (f.first <= offset && offset <= f.last) return true;
  return false;
}

TEST(DecodeDamaged, AChangedByteIsNamedWhereItLies) {
  const RoundTripResult r = RoundTrip(bench::MakeOrder(12, 2, 5), ProductionData{}, 'S');
  ASSERT_TRUE(r.decoded.exact());
  // Bytes that no order changes: a constant, a pointer, the BAK table, the manufacture code.
  for (std::size_t at : {0x0024u, 0x0101u, 0x00B0u, 0x06C4u, 0x07C3u, 0x0704u}) {
    PromImage changed = r.image;
    changed.bytes[at] ^= 0x5A;
    const DecodedImage d = DecodeImage(changed);
    EXPECT_FALSE(d.exact()) << std::hex << at;
    EXPECT_TRUE(Names(d, at)) << std::hex << at;
  }
  // A byte that decodes to another order still breaks the checksum.
  for (std::size_t at : {0x0028u, 0x010Du, 0x0503u}) {
    PromImage changed = r.image;
    changed.bytes[at] ^= 0x01;
    const DecodedImage d = DecodeImage(changed);
    EXPECT_FALSE(d.exact()) << std::hex << at;
    EXPECT_TRUE(Names(d, img::gen::Checksum)) << std::hex << at;
  }
}

TEST(DecodeDamaged, RandomBytesDecodeAsFarAsTheyGo) {
  std::mt19937 rng(21);
  for (int round = 0; round < 20; ++round) {
    PromImage image;
    for (auto& b : image.bytes) b = static_cast<std::uint8_t>(rng());
    const DecodedImage d = DecodeImage(image);
    EXPECT_FALSE(d.exact());
    for (const auto& f : d.findings) EXPECT_LE(f.first, f.last);
  }
}

TEST(DecodeDamaged, SetupAndWhatTheImageDoesNotHold) {
  ProductionData prod;
  prod.ProdYear = "95";
  prod.ProdWeek = "42";
  prod.PromTextLine = "shop 7 / bench 2";
  OrderRecord order = bench::MakeOrder(3, 1, 9);
  order.Txt = "a comment the image does not keep";
  const RoundTripResult r = RoundTrip(order, prod, 'S');
  EXPECT_EQ(r.decoded.setup.prod.ProdYear, "95");
  EXPECT_EQ(r.decoded.setup.prod.ProdWeek, "42");
  EXPECT_EQ(r.decoded.setup.prod.PromTextLine, "shop 7 / bench 2");
  EXPECT_EQ(r.decoded.setup.crystal, 'S');
  EXPECT_EQ(r.decoded.order.Txt, "");
  EXPECT_FALSE(r.decoded.notInImage.empty());
}

}  // namespace
}  // namespace fp::test
