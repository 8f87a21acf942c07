/*
 * Checks the lines that OrderFileLines makes from an OrderRecord and the text that OrderFileText
 * joins from them. Each test changes a few fields of a default order and compares whole lines,
 * found by their key with LineOf and IndexOf. The order of the lines counts too: general lines,
 * channels in use, personalities in use, then the end line.
 */
#include <gtest/gtest.h>

#include "tests/orderdata/OrderFileTestUtil.h"

namespace fp {
namespace {

// A default order has no channel in use, so no "CHF=" line stands between "GTE=N" and "SPS=0".
// Telegrams out of use are still written, as "N" and without TON, PRE, DUR and FOL.
TEST(OrderFileWrite, DefaultOrderGivesGeneralLinesOnePersonalityAndTheEnd) {
  const std::vector<std::string> expected = {
      "Txt=", "Ord=TEMP", "Fnr=F9116M000001", "Prg=RZN6000:WJ_R8.0", "Typ=RZN6112S25CxL",
      "Opt=A0 B0 C0 EF G0 H0", "Cb =6001", "CBT=1", "CNU=0001", "IOL=1", "ODA=1,TIO=N", "CDI=2",
      "CGG=N", "RPL=N", "MIV=0", "MAV=8", "DEV=N", "GCV=P", "ACA=6,ALT=1.0", "AFB=Y", "GTE=N",
      "SPS=0", "ADI=0", "SDI=0", "PRI=N,BDT=N,MAT=Y,MAC=Y", "PTA=0,PLG=N", "TKA=0,PLG=N",
      "SKA=0,PLG=N", "CCT=N", "TON=N,PRE=S,DUR=S,BAS=N,PAU=3,DTM=N", "GRP=N,POS=N,BDT=3",
      "ENC=N", "SNC=N", "TNC=N", "TOF=N", "TOE=N,IDT=N", "AC1=N", "AC2=N", "AC3=N", "ACT=0.15",
      "HUT=N", "BYE=N", "DTM=N", "STF=N", "TTF=N", "FTF=N", "DEC=N", "PDE=N,SIL=N", "CLD=N",
      "ADE=N,REP=0,RTI=1.0,ACE=N", "SDE=N", "TDE=N", "FDE=N", "END=***"};
  OrderRecord o;
  EXPECT_EQ(OrderFileLines(o, "TEMP"), expected);

  std::string crlf;
  // The last line gets its CR LF as well.
  for (const auto& l : expected) crlf += l + "\r\n";
  EXPECT_EQ(OrderFileText(o, "TEMP"), crlf);
}

TEST(OrderFileWrite, ChannelLine) {
  OrderRecord o;
  ChannelSlot& c = o.Channel(1);
  c.CHF = "1";
  c.TXF = 80 + FrequencyOffset;
  c.RXF = 450.125 + FrequencyOffset;
  c.CGE = "123.0";
  c.CGD = "CS";
  c.POW = true;
  c.SPS = 3;
  auto lines = OrderFileLines(o, "X");
  EXPECT_EQ(test::LineOf(lines, "CHF="), "CHF=1,TXF= 80.000000,RXF=450.125000,CGE=123.0,CGD=CS,POW=Y,PLG=N,SPS=3");
  // IndexOf compares the start of a line, so the ",SPS=3" within the channel line is not taken for
  // a personality.
  EXPECT_EQ(test::IndexOf(lines, "CHF="), test::IndexOf(lines, "SPS=") - 1) << "after the general lines, before the personalities";
}

// The offset of 0.0000001 disappears in the six decimals. Shorter numbers are filled with blanks
// on the left, two of them for 0, while 1000 needs eleven characters and is not cut.
TEST(OrderFileWrite, FrequencyTakesAtLeastTenCharactersWithSixDecimals) {
  EXPECT_EQ(FrequencyText(80.0000001), " 80.000000");
  EXPECT_EQ(FrequencyText(450.1250001), "450.125000");
  EXPECT_EQ(FrequencyText(1000.0000001), "1000.000000");
  EXPECT_EQ(FrequencyText(0), "  0.000000");
}

TEST(OrderFileWrite, ChannelsInSlotOrderAndPersonalitiesInUseOnly) {
  OrderRecord o;
  o.Channel(1).CHF = "5";
  o.Channel(2).CHF = "9";
  // Personality 0 is in use by default and has to be switched off for personality 2 to be the only
  // one.
  o.Sps[0].SPS = "N";
  o.Sps[2].SPS = "Y";
  auto lines = OrderFileLines(o, "X");
  const std::size_t first = test::IndexOf(lines, "CHF=");
  // Stops the test here if the lines are missing, as the checks below index up to first + 2.
  ASSERT_LT(first + 2, lines.size());
  EXPECT_EQ(lines[first].substr(0, 6), "CHF=5,");
  EXPECT_EQ(lines[first + 1].substr(0, 6), "CHF=9,");
  EXPECT_EQ(lines[first + 2], "SPS=2");
  // A second "SPS=" line is not found, for which IndexOf gives lines.size().
  EXPECT_EQ(test::IndexOf(lines, "SPS=", 1), lines.size()) << "one personality only";
  EXPECT_EQ(lines.back(), "END=***");
}

TEST(OrderFileWrite, TelegramTexts) {
  OrderRecord o;
  Telegram& enc = o.Sps[0].Tel[Tg::ENC];
  enc.Dig[0] = "1";
  enc.Dig[1] = "2";
  enc.Dig[2] = "3";
  enc.TON = "ZV1";
  Telegram& tof = o.Sps[0].Tel[Tg::TOF];
  tof.Dig[0] = "A";
  tof.Fol1 = "STF";
  tof.Pre1 = "1000";
  tof.Dur1 = "70";
  tof.Fol2 = "N";
  tof.Pre2 = "40";  // behind a follow-on "N": not written
  Telegram& hut = o.Sps[0].Tel[Tg::HUT];
  hut.Dig[0] = "9";
  hut.Fol1 = "STF";
  hut.Fol2 = "TTF";
  hut.Pre2 = "2";
  hut.Dur2 = "2540";
  Telegram& toe = o.Sps[0].Tel[Tg::TOE];
  toe.Dig[0] = "5";
  o.Sps[0].IDT = "12";
  auto lines = OrderFileLines(o, "X");
  // Sixteen digits are written, each with a dot behind it even when empty: three digits and
  // sixteen dots here.
  EXPECT_EQ(test::LineOf(lines, "ENC="), "ENC=1.2.3..............,TON=ZV1,PRE=S,DUR=S,FOL=N");
  EXPECT_EQ(test::LineOf(lines, "TOF="), "TOF=A................,TON=S,PRE=S,DUR=S,FOL=STF,PRE=1000,DUR=70,FOL=N");
  // IDT belongs to the personality, not to the telegram, and comes last on the line behind the
  // follow-ons.
  EXPECT_EQ(test::LineOf(lines, "TOE="), "TOE=5................,TON=S,PRE=S,DUR=S,FOL=N,IDT=12");
  // After a second follow-on the line ends with its DUR; no closing FOL=N is written.
  EXPECT_EQ(test::LineOf(lines, "HUT="),
            "HUT=9................,TON=S,PRE=S,DUR=S,FOL=STF,PRE=S,DUR=S,FOL=TTF,PRE=2,DUR=2540");
}

}  // namespace
}  // namespace fp
