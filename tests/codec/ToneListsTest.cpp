/*
 * Checks how the tone texts CGE and CGD of the channels become the order's tone lists EncTones and
 * DecTones, and how a single tone becomes encoder and divider values. AddChannel puts channels
 * into an order, BuildToneLists fills the lists and writes a mark for each side of a channel, and
 * Marks reads those marks back as text. With free frequencies a mark is the hex position of the
 * tone in its sorted list, with F for no tone. The hooks in Tones convert the texts and collect
 * the error messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Convert.h"
#include "codec/ToneLists.h"

namespace fp {
namespace {

// The second hook captures this, so a Tones must stay where it was built: a copy's hook would
// still add to the errors of the first object. A text that does not convert gives 0.
struct Tones {
  std::vector<std::string> errors;
  ToneListHooks hooks{[](std::string_view t) {
                        double v = 0;
                        return ValuErrConvert(t, v) ? v : 0.0;
                      },
                      [this](std::string_view m) { errors.emplace_back(m); }};
};

void AddChannel(OrderRecord& o, int c, std::string_view cge, std::string_view cgd) {
  o.Channel(c).CHF = std::to_string(c);
  o.Channel(c).CGE = cge;
  o.Channel(c).CGD = cgd;
}

// Gives encoder mark, decoder mark and a blank per channel, so "1F 0F " means positions 1 and 0 on
// the encoder side and no decoder tone on either channel.
std::string Marks(const OrderRecord& o, int n) {
  std::string s;
  for (int c = 1; c <= n; ++c) {
    s += o.Channel(c).CgeMark[0];
    s += o.Channel(c).CgdMark[0];
    s += ' ';
  }
  return s;
}

TEST(ToneLists, GroupLettersGiveTheGroupAndTheFirstCharacterAsMark) {
  OrderRecord o;
  o.CGG = "B";
  AddChannel(o, 1, "3", "E");
  AddChannel(o, 2, "CS", "N");
  AddChannel(o, 3, "N", "0");
  Tones t;
  BuildToneLists(o, t.hooks);
  EXPECT_EQ(o.EncTones, ToneGroup('B'));
  EXPECT_EQ(o.DecTones, ToneGroup('B'));
  EXPECT_DOUBLE_EQ(o.EncTones[0], 71.9);
  EXPECT_DOUBLE_EQ(o.EncTones[14], 225.7);
  // With a group letter the texts are already codes: "3" and "E" are kept, while "CS" and "N"
  // become F.
  EXPECT_EQ(Marks(o, 3), "3E FF F0 ");

  o.CGG = "C";
  BuildToneLists(o, t.hooks);
  EXPECT_DOUBLE_EQ(o.DecTones[3], 91.5);
  // Group C has no fifth tone. Building again on the same order has replaced the lists of group B.
  EXPECT_EQ(o.DecTones[4], 0.0);
  EXPECT_DOUBLE_EQ(ToneGroup('A')[13], 203.5);
  EXPECT_TRUE(t.errors.empty());
}

TEST(ToneLists, FreeFrequenciesSortedWithTheirCodes) {
  OrderRecord o;
  AddChannel(o, 1, "123.0", "N");
  AddChannel(o, 2, "67.0", "CS");
  AddChannel(o, 3, "67.0", "88.5");
  AddChannel(o, 5, "77.0", "77.0");  // after the first unused slot: not taken
  Tones t;
  BuildToneLists(o, t.hooks);
  // 67.0 is used by two channels but listed once, and sorting puts it before the 123.0 of channel
  // 1, whose mark is therefore 1.
  EXPECT_EQ(o.EncTones[0], 67.0);
  EXPECT_EQ(o.EncTones[1], 123.0);
  EXPECT_EQ(o.EncTones[2], ToneFiller);
  EXPECT_EQ(o.DecTones[0], 88.5);
  EXPECT_EQ(o.DecTones[1], ToneFiller);
  EXPECT_EQ(Marks(o, 3), "1F 0F 00 ");
  EXPECT_EQ(o.Channel(5).CgeMark, " ");
}

TEST(ToneLists, NoToneOnAnyChannelLeavesOnlyTheFiller) {
  OrderRecord o;
  AddChannel(o, 1, "N", "N");
  Tones t;
  o.EncTones.fill(100.0);  // an earlier calculation's lists are rebuilt from scratch
  BuildToneLists(o, t.hooks);
  for (double f : o.EncTones) EXPECT_EQ(f, ToneFiller);
  for (double f : o.DecTones) EXPECT_EQ(f, ToneFiller);
  EXPECT_EQ(Marks(o, 1), "FF ");
}

TEST(ToneLists, ASixteenthDistinctToneIsLeftOutWithAMessage) {
  OrderRecord o;
  for (int c = 1; c <= 16; ++c) {
    std::string f = std::to_string(100 + c) + ".0";
    AddChannel(o, c, f, f);
  }
  // The list holds 15 tones, so 116.0 finds no place on channel 16 or here and is marked F like no
  // tone. Each failed try adds a message: two from channel 16, one from this channel.
  AddChannel(o, 17, "116.0", "101.0");  // the left-out tone again, and a tone of the list
  Tones t;
  BuildToneLists(o, t.hooks);
  EXPECT_EQ(t.errors, (std::vector<std::string>{
                          "ERROR:  Too many CG-Encoder-Frequencies!",
                          "ERROR:  Too many CG-Decoder-Frequencies!",
                          "ERROR:  Too many CG-Encoder-Frequencies!"}));
  EXPECT_EQ(o.EncTones[14], 115.0);
  EXPECT_EQ(Marks(o, 17), "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF F0 ");
}

TEST(ToneLists, OtherGroupTextsCountAsFreeFrequencies) {
  OrderRecord o;
  o.CGG = "Q";
  AddChannel(o, 1, "67.0", "N");
  Tones t;
  BuildToneLists(o, t.hooks);
  EXPECT_EQ(o.EncTones[0], 67.0);
  EXPECT_EQ(Marks(o, 1), "0F ");
}

TEST(ToneValues, EncoderValue) {
  EXPECT_EQ(EncoderValue(67.0, 7.4), 608);    // 0260H
  EXPECT_EQ(EncoderValue(67.0, 7.375), 610);  // larger by 7.4 / 7.375 before rounding
  EXPECT_EQ(EncoderValue(123.0, 7.4), 1115);
  EXPECT_EQ(EncoderValue(218.1, 7.4), 1978);
}

TEST(ToneValues, DecoderDividerTakesTheSmallestErrorThenTheSmallestP) {
  // q is 1127.94, and 6 x 188, 8 x 141 and 12 x 94 all make 1128, so the smallest P decides.
  DividerPair d = DecoderDivider(67.0, 7.4);  // P 6, 8 and 12 all miss by 0.06
  EXPECT_TRUE(d.fits);
  EXPECT_EQ(d.p, 6);
  EXPECT_EQ(d.n, 188);
  d = DecoderDivider(77.0, 7.4);              // q 981.45: 9 x 109 = 981
  EXPECT_EQ(d.p, 9);
  EXPECT_EQ(d.n, 109);
}

TEST(ToneValues, DecoderDividerThatDoesNotFit) {
  DividerPair d = DecoderDivider(1.0, 7.4);   // q 75571.9: N above 255 for every P
  // 75571.9 / 5 is about 15114, of which N keeps the low eight bits, 0AH.
  EXPECT_FALSE(d.fits);
  EXPECT_EQ(d.p, 5);
  EXPECT_EQ(d.n, 15114 & 0xFF);
  // The quotient overflows a double to infinity, and converting that to an integer would be
  // undefined behaviour.
  d = DecoderDivider(1e-320, 7.4);            // q beyond any integer: defined all the same
  EXPECT_FALSE(d.fits);
  EXPECT_EQ(d.p, 5);
}

}  // namespace
}  // namespace fp
