// The channel guard section with the channels' tone codes, the BAK table and the manufacture
// section, computed by the last two steps.
#include <string>

#include "StepFixture.h"

namespace fp::test {
namespace {

struct GuardSteps : StepFixture {
  void AddChannel(int c, std::string_view cge, std::string_view cgd) {
    order.Channel(c).CHF = std::to_string(c);
    order.Channel(c).CGE = cge;
    order.Channel(c).CGD = cgd;
  }
};

TEST_F(GuardSteps, FreeFrequencies) {
  AddChannel(1, "123.0", "CS");
  AddChannel(2, "67.0", "67.0");
  AddChannel(3, "N", "N");
  CalcChannelGuard(ctx);
  EXPECT_EQ(image.bytes[0xC0], 0x14);
  // 67.0 takes position 0 (608) although channel 2 brings it, and 123.0 takes position 1 (1115).
  EXPECT_EQ(At(0xC1, 4), (Bytes{0x02, 0x60, 0x04, 0x5B}));  // 608, 1115
  EXPECT_TRUE(Blank(0xC5, 0xDF));                           // no CGE "CS"
  // Only 67.0 is a CGD tone here: 75571.9 / 67.0 = 1127.94, stored as the factors 6 x 188 = 1128,
  // one byte each.
  EXPECT_EQ(At(0xE0, 2), (Bytes{0x06, 0xBC}));
  EXPECT_TRUE(Blank(0xE2, 0xFD));
  // Written because a CGD is "CS"; a CGE "CS" writes 0xDF instead.
  EXPECT_EQ(image.bytes[0xFE], 0x41);
  EXPECT_EQ(image.bytes[0xFF], 0xFF);
  // The third byte of a channel's entry holds the CGE position in the high half and the CGD
  // position in the low half, F for no position. Channel 1 has 123.0 at position 1 and "CS", hence
  // 1FH; channel 2 has 67.0 at position 0 in both tables, hence 00H.
  EXPECT_EQ(image.bytes[0x10C + 2], 0x1F);
  EXPECT_EQ(image.bytes[0x110 + 2], 0x00);
  EXPECT_EQ(image.bytes[0x114 + 2], 0xFF);
  EXPECT_TRUE(Blank(0x118, 0x29F));  // no byte of a channel not taken
  EXPECT_EQ(out.lines, std::vector<std::string>{"- CHANNEL GUARD DEFINITION"});
  EXPECT_TRUE(out.asked.empty());
}

TEST_F(GuardSteps, NoToneAnywhere) {
  AddChannel(1, "N", "N");
  AddChannel(2, "N", "N");
  CalcChannelGuard(ctx);
  EXPECT_EQ(image.bytes[0xC0], 0x14);
  EXPECT_TRUE(Blank(0xC1, 0xFF));
  EXPECT_EQ(image.bytes[0x10C + 2], 0xFF);
  EXPECT_EQ(image.bytes[0x110 + 2], 0xFF);
}

TEST_F(GuardSteps, GroupAWithTheAlternativeCrystal) {
  // Set directly, since the channel step that would ask for the crystal does not run here. The
  // lower reference changes the dividers: 67.0 Hz gives 610 instead of 608.
  ctx.RefCrystal = AltCrystal;
  order.CGG = "A";
  AddChannel(1, "CS", "E");
  AddChannel(2, "3", "N");
  CalcChannelGuard(ctx);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"- CHANNEL GUARD DEFINITION",
                                                 "  Alternative Frequency, adjustment of C105 ! "}));
  EXPECT_EQ(At(0xC1, 2), (Bytes{0x02, 0x62}));  // 67.0 Hz: 610
  EXPECT_EQ(At(0xE0, 2), (Bytes{0x05, 0xE1}));  // q 1124.13: 5 x 225
  // A group fills its positions whether or not a channel uses them. The last of the 15 in each
  // table ends at 0xDE and 0xFD, right below the two "CS" bytes.
  for (std::size_t p = 0; p < 15; ++p) {
    EXPECT_NE(image.get16be(0xC1 + 2 * p), 0xFFFF) << p;
    EXPECT_NE(image.get16be(0xE0 + 2 * p), 0xFFFF) << p;
  }
  EXPECT_EQ(image.bytes[0xDF], 0x40);
  EXPECT_EQ(image.bytes[0xFE], 0xFF);
  // With a group, the tone is a hex digit that names the position itself: "E" is 14, so "CS" with
  // "E" gives FEH, and "3" with "N" gives 3FH.
  EXPECT_EQ(image.bytes[0x10C + 2], 0xFE);
  EXPECT_EQ(image.bytes[0x110 + 2], 0x3F);
}

TEST_F(GuardSteps, GroupCWritesFourPositions) {
  order.CGG = "C";
  AddChannel(1, "0", "3");
  CalcChannelGuard(ctx);
  for (std::size_t p = 0; p < 4; ++p) {
    EXPECT_NE(image.get16be(0xC1 + 2 * p), 0xFFFF);
    EXPECT_NE(image.get16be(0xE0 + 2 * p), 0xFFFF);
  }
  EXPECT_TRUE(Blank(0xC9, 0xDF));
  EXPECT_TRUE(Blank(0xE8, 0xFF));
  EXPECT_EQ(image.bytes[0x10C + 2], 0x03);
}

TEST_F(GuardSteps, DividerThatDoesNotFit) {
  AddChannel(1, "N", "1.0");
  CalcChannelGuard(ctx);
  EXPECT_EQ(out.asked, std::vector<std::string>{"ERROR in CG, N*P does not fit !"});
  // 15114 is 3B0AH and needs more than the one byte there is, so 0AH remains; the entry is written
  // in spite of the message.
  EXPECT_EQ(At(0xE0, 2), (Bytes{0x05, 0x0A}));  // 75571.9 / 5 = 15114, low 8 bits
}

TEST_F(GuardSteps, BakTableAndManufactureSection) {
  order.TYP = "RZN6664S25CxL";
  order.Fnr = "F9116M000001";
  CalcBakIdMfg(ctx);
  EXPECT_EQ(At(0x6C0, 32),
            (Bytes{0x38, 0x9F, 0x9F, 0x38, 0x3B, 0x38, 0xB3, 0x38, 0x38, 0xB9, 0x38, 0x38, 0x38,
                   0x38, 0x38, 0xBA, 0x38, 0xAF, 0xAF, 0x38, 0x3B, 0x38, 0xB3, 0x38, 0x38, 0xB9,
                   0x38, 0x38, 0x38, 0x38, 0x38, 0xBA}));
  EXPECT_TRUE(Blank(0x6E0, 0x7BF));
  const std::string text(image.bytes.begin() + 0x7C0, image.bytes.begin() + 0x7D8);
  // Two fields of 12 characters each, the second being order.Fnr.
  EXPECT_EQ(text, "19K300827---F9116M000001");
  // The last two bytes are the four digits after "RZN", two to a byte: 6664 gives 66H 64H.
  EXPECT_EQ(At(0x7D8, 8), (Bytes{0xFF, 0xFF, 0x89, 0x11, 0xFF, 0xFF, 0x66, 0x64}));
  EXPECT_TRUE(Blank(0x7E0, 0x7EF));
  EXPECT_EQ(std::string(image.bytes.begin() + 0x7F0, image.bytes.end()), "made in service ");
  EXPECT_EQ(out.lines, std::vector<std::string>{"- BAK/ID/MFG-QC-SERVICE"});
}

// With a tone group an empty CGE or CGD is no tone: code F, and the other half untouched.
TEST_F(GuardSteps, EmptyToneOfAGroupIsNoTone) {
  order.CGG = "A";
  AddChannel(1, "E", "");
  AddChannel(2, "", "3");
  AddChannel(3, "", "");
  CalcChannelGuard(ctx);
  EXPECT_EQ(image.bytes[0x10C + 2], 0xEF);
  EXPECT_EQ(image.bytes[0x110 + 2], 0xF3);
  EXPECT_EQ(image.bytes[0x114 + 2], 0xFF);
}

// A type too short for its digits: the missing ones read "0" and leave the band digits.
TEST_F(GuardSteps, ShortTypeKeepsItsBandDigits) {
  struct Case {
    std::string_view typ;
    std::uint8_t first, second;
  };
  // All three rounds write into the same image, so each call has to set both bytes anew, zeros
  // included.
  for (const Case& c : {Case{"RZN666", 0x66, 0x60}, Case{"RZN66", 0x66, 0x00}, Case{"RZN6114S25CxL", 0x61, 0x14}}) {
    order.TYP = c.typ;
    CalcBakIdMfg(ctx);
    EXPECT_EQ(At(0x7DE, 2), (Bytes{c.first, c.second})) << c.typ;
  }
}

TEST_F(GuardSteps, ShortTextsAreFilledWithBlanks) {
  order.Fnr = "F1";
  prod.PromTextLine = "RZN";
  prod.ProdYear = "9";
  CalcBakIdMfg(ctx);
  EXPECT_EQ(std::string(image.bytes.begin() + 0x7CC, image.bytes.begin() + 0x7D8), "F1          ");
  EXPECT_EQ(std::string(image.bytes.begin() + 0x7F0, image.bytes.end()), "RZN             ");
  // The year "9" is filled up to "9 ", and the blank counts as 32 - 48 = -16: 144 - 16 = 128, or
  // 80H.
  EXPECT_EQ(image.bytes[0x7DA], (16 * 9 + (' ' - '0')) & 0xFF);
}

}  // namespace
}  // namespace fp::test
