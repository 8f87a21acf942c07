// A radio's identity and how it stands to an image's: the table a transfer program decides by.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "image/RadioIdentity.h"

namespace fp::xfer {
namespace {

// Everything but the identity fields stays FFH. The copy takes exactly SerialNoSize characters
// from `serial` and does not look for its end, so a shorter text must not be passed.
std::vector<std::uint8_t> Prom(const char* serial, std::uint8_t type1, std::uint8_t type2) {
  std::vector<std::uint8_t> p(PromSize, 0xFF);
  p[img::gen::Option] = 0x10;
  p[img::gen::CodeplugNumber] = 0x00;
  p[img::gen::CodeplugNumber + 1] = 0x01;
  std::memcpy(p.data() + img::mfg::SerialNo, serial, img::mfg::SerialNoSize);
  p[img::mfg::Type1] = type1;
  p[img::mfg::Type2] = type2;
  return p;
}

TEST(RadioIdentity, ReadsTheBytesOfTheMapAndDescribesThem) {
  // The type bytes are read digit by digit: the 4 of 64H is the channel spacing, and the three
  // sixes are the series and the two bands.
  const RadioIdentity id = IdentityOf(Prom("F9116M000001", 0x66, 0x64));
  EXPECT_FALSE(id.blank);
  EXPECT_EQ(id.series(), 6);
  EXPECT_EQ(id.transmitBand(), 6);
  EXPECT_EQ(id.receiveBand(), 6);
  EXPECT_EQ(id.spacing(), 4);
  EXPECT_EQ(id.serial, "F9116M000001");
  EXPECT_EQ(DescribeIdentity(id), "type 66 64, F-Nr F9116M000001, codeplug 0001");
}

TEST(RadioIdentity, ABlankRadioAndAShortFile) {
  // Blank is judged by the bytes that are there: 3 bytes of FFH count as blank like a full image
  // of them, and so does a file with no bytes.
  EXPECT_TRUE(IdentityOf(std::vector<std::uint8_t>(PromSize, 0xFF)).blank);
  EXPECT_TRUE(IdentityOf(std::vector<std::uint8_t>(3, 0xFF)).blank);
  EXPECT_EQ(DescribeIdentity(IdentityOf(std::vector<std::uint8_t>())), "blank (never programmed)");
}

TEST(RadioIdentity, BytesThatAreNoTextAreShownEscaped) {
  // The serial holds ESC [ 2 J, which clears a terminal when printed raw. The description has to
  // spell the ESC out as <1BH>. The text is still 12 characters long, as Prom needs.
  const RadioIdentity id = IdentityOf(Prom("F91\x1b[2J00001", 0x66, 0x64));
  EXPECT_EQ(DescribeIdentity(id).find('\x1b'), std::string::npos);
  EXPECT_NE(DescribeIdentity(id).find("<1BH>"), std::string::npos);
}

TEST(RadioIdentity, MatchesByTheTable) {
  const RadioIdentity image = IdentityOf(Prom("F9116M000001", 0x66, 0x64));
  struct Case {
    std::vector<std::uint8_t> radio;
    IdentityMatch match;
    const char* reason;
  };
  // Each row departs from the image in one respect only, so the table does not settle which reason
  // wins when several apply. A differing last type digit (62 against 64) already counts as another
  // band, and a first digit of 5 instead of 6 as another series. Blank and Same carry no reason.
  const Case cases[] = {
      {std::vector<std::uint8_t>(PromSize, 0xFF), IdentityMatch::Blank, ""},
      {Prom("F9116M000001", 0x66, 0x64), IdentityMatch::Same, ""},
      {Prom("F9116M000001", 0x63, 0x34), IdentityMatch::OtherBand, "another band: the radio is 63 34, the image 66 64"},
      {Prom("F9116M000001", 0x66, 0x62), IdentityMatch::OtherBand, "another band: the radio is 66 62, the image 66 64"},
      {Prom("F9116M000001", 0x56, 0x64), IdentityMatch::OtherSeries, "another series: the radio is 56 64, the image 66 64"},
      {Prom("F9116M000002", 0x66, 0x64), IdentityMatch::OtherSerial,
       "another serial number: the radio is F9116M000002, the image F9116M000001"},
  };
  for (const Case& c : cases) {
    const RadioIdentity radio = IdentityOf(c.radio);
    EXPECT_EQ(MatchIdentity(radio, image), c.match) << c.reason;
    EXPECT_EQ(MismatchReason(c.match, radio, image), c.reason);
  }
}

// A radio of which only the header and 07D0H-07DFH were read (one read of 16 bytes beside
// the header): the serial number's first 4 characters are unknown, and not compared.
TEST(RadioIdentity, APartlyReadRadioIsComparedWhereItWasRead) {
  // Each range is a start and a length. The second one begins 4 characters into the serial number,
  // which therefore runs from 07CCH to 07D7H.
  const IdentityRange read[] = {{0x0000, 16}, {0x07D0, 16}};
  const RadioIdentity image = IdentityOf(Prom("F9116M000001", 0x66, 0x64));
  // The X stands where the image has an F, but in the part that was not read. It shows as "?" and
  // the match is still Same, while the next two checks change bytes that were read and are told
  // apart.
  const RadioIdentity radio = IdentityOf(Prom("X9116M000001", 0x66, 0x64), read);
  EXPECT_EQ(radio.serial, "????6M000001");
  EXPECT_EQ(DescribeIdentity(radio), "type 66 64, F-Nr ????6M000001, codeplug 0001");
  EXPECT_EQ(MatchIdentity(radio, image), IdentityMatch::Same);
  EXPECT_EQ(MatchIdentity(IdentityOf(Prom("F9116M000002", 0x66, 0x64), read), image), IdentityMatch::OtherSerial);
  EXPECT_EQ(MatchIdentity(IdentityOf(Prom("F9116M000001", 0x66, 0x34), read), image), IdentityMatch::OtherBand);
  // Never programmed: FFH but the PROM type byte, which is the radio's own.
  std::vector<std::uint8_t> blank(PromSize, 0xFF);
  // One byte other than FFH must not make the radio look programmed, whether it was read in part
  // or in full. Blank is also the answer of the match, ahead of any difference in type or serial.
  blank[img::gen::Option] = 0x00;
  EXPECT_TRUE(IdentityOf(blank, read).blank);
  EXPECT_TRUE(IdentityOf(blank).blank);
  EXPECT_EQ(MatchIdentity(IdentityOf(blank, read), image), IdentityMatch::Blank);
}

}  // namespace
}  // namespace fp::xfer
