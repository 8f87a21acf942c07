// The channel screen, typed whole: band limits, channel-guard lists, RXF 0, the end "N",
// pages of 18 channels.
#include <cmath>

#include "EntryFixture.h"

namespace fp::test {
namespace {

// Blanks up to the width of 10 overwrite the whole shown value: "150" typed bare over "450.125000"
// would leave "150.125000".
std::string Freq(std::string_view mhz) { return Put(mhz, 10); }
std::string Guard(std::string_view code) { return Put(code, 6); }

// Runs the channel screen and, on Y, closes the table as EnterOrder does.
char RunChannels(Entry& e) {
  // ChannelScreen sets this to the channel where the table was ended. After N or M it goes unused
  // here, and the channels beyond it keep their contents.
  int last = 0;
  const char key = ChannelScreen(e.s, last);
  if (key == 'Y') CloseChannelTable(e.o, last);
  return key;
}

TEST_F(EntryTest, ChannelOneAnsweredNLeavesNoChannelInUse) {
  for (int no = 1; no <= 3; ++no) o.Channel(no).CHF = std::to_string(no);  // an earlier entry
  // A mark other than blank, so that the loop below proves ending the table resets it.
  o.Channel(1).CgeMark = "3";
  Keys(Put("N", 2));
  Keys("Y");
  EXPECT_EQ(RunChannels(*this), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(ChannelsInUse(o), 0);
  for (const ChannelSlot& ch : o.Channels) {
    EXPECT_FALSE(ch.InUse());
    EXPECT_EQ(ch.CgeMark, " ");
    EXPECT_EQ(ch.CgdMark, " ");
  }
  EXPECT_EQ(Row(1), std::string(s.in.TitleLine.view().substr(0, 55)) + " << Input: Channels >>");
  EXPECT_EQ(Row(3), "CHF ,TXF       ,RXF        ,CGE    ,CGD    ,PWR  ,PLG  ,SPS");
}

TEST_F(EntryTest, ReceiveFrequencyZeroTakesTheTransmitFrequency) {
  Keys(ChannelKeys({{"CHF", "1\r"}, {"TXF", Freq("146.5")}, {"RXF", Freq("0.000000")},
                    {"POW", "Y\r"}, {"SPS", "2\r"}}));
  // This answers CHF of channel 2: N there ends the table and leaves one channel in use.
  Keys(Put("N", 2));
  Keys("Y");
  RunChannels(*this);
  EXPECT_EQ(KeysLeft(), 0u);
  const ChannelSlot& ch = o.Channel(1);
  EXPECT_EQ(ch.CHF, "1");
  // The stored frequency carries FrequencyOffset on top of the typed value, so an exact comparison
  // has to add it; checks against the bare number use a tolerance of 1e-6.
  EXPECT_DOUBLE_EQ(ch.TXF, 146.5 + FrequencyOffset);
  EXPECT_DOUBLE_EQ(ch.RXF, ch.TXF);
  EXPECT_TRUE(ch.POW);
  EXPECT_FALSE(ch.PLG);
  EXPECT_EQ(ch.SPS, 2);
  EXPECT_EQ(ChannelsInUse(o), 1);
  // TXF as typed; RXF drawn anew with the transmit frequency.
  EXPECT_EQ(Row(4), Line({{1, "1"}, {5, "146.5"}, {16, "146.500000"}, {29, "N"}, {37, "N"},
                          {45, "Y"}, {51, "N"}, {57, "2"}}));
  EXPECT_EQ(Row(5), "N");
}

TEST_F(EntryTest, FrequencyTypedOverTheShownValue) {
  o.Channel(1).CHF = "1";
  o.Channel(1).TXF = 450.125 + FrequencyOffset;
  // Band digit 6 allows 403 to 470; the default type RZN6112S25CxL ends at 174 and would refuse
  // 451.
  o.TYP = "RZN6662S25CxL";
  // Not padded with Freq on purpose: only the first three characters change, and ".125000" stays
  // to make 451.125.
  Keys(ChannelKeys({{"TXF", "451\r"}}));  // "451" over "450.125000"
  Keys(Put("N", 2) + "Y");
  RunChannels(*this);
  EXPECT_NEAR(o.Channel(1).TXF, 451.125, 1e-6);
  EXPECT_DOUBLE_EQ(o.Channel(1).RXF, o.Channel(1).TXF);  // RXF was 0
}

TEST_F(EntryTest, BandSevenLimitsFollowOptionsLowAndHigh) {
  o.TYP = "RZN6772S25CxL";
  o.OptA = "L";
  o.OptB = "H";
  // Each frequency field first gets a value 0.1 outside its limit, which is refused, then the
  // limit itself, which is taken. Channel 1 tries the lower ends (174 and 190), channel 2 the
  // upper ones (210 and 225), hence four syntax errors.
  Keys(ChannelKeys({{"CHF", "1\r"}, {"TXF", Freq("173.9") + Freq("174")},
                    {"RXF", Freq("189.9") + Freq("190")}}));
  Keys(ChannelKeys({{"CHF", "2\r"}, {"TXF", Freq("210.1") + Freq("210")},
                    {"RXF", Freq("225.1") + Freq("225")}}));
  Keys(Put("N", 2) + "Y");
  RunChannels(*this);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 4);
  EXPECT_NEAR(o.Channel(1).TXF, 174, 1e-6);
  EXPECT_NEAR(o.Channel(1).RXF, 190, 1e-6);
  EXPECT_NEAR(o.Channel(2).TXF, 210, 1e-6);
  EXPECT_NEAR(o.Channel(2).RXF, 225, 1e-6);
}

TEST(BandLimits, ByModelDigitAndOption) {
  struct Case {
    std::string typ, optA, optB;
    FrequencyLimits tx, rx;
  };
  // The fifth character of the type picks the transmit band, the sixth the receive band: in
  // RZN6582 the 5 gives 350 to 410 and the 8 gives 806 to 870. Digit 7 also depends on an option,
  // OptA for transmit and OptB for receive: L means 174 to 210, H means 190 to 225.
  const Case cases[] = {
      {"RZN6112S25CxL", "0", "0", {136, 174}, {136, 174}},
      {"RZN6332S25CxL", "0", "0", {66, 88}, {66, 88}},
      {"RZN6662S25CxL", "0", "0", {403, 470}, {403, 470}},
      {"RZN6772S25CxL", "L", "H", {174, 210}, {190, 225}},
      {"RZN6772S25CxL", "H", "L", {190, 225}, {174, 210}},
      {"RZN6582S25CxL", "0", "0", {350, 410}, {806, 870}},
      {"RZN6962S25CxL", "0", "0", {860, 960}, {403, 470}},
      // Digits without a band (an order file): the span of all bands.
      {"RZN6242S25CxL", "0", "0", {66, 960}, {66, 960}},
      {"RZN", "0", "0", {66, 960}, {66, 960}},
  };
  for (const Case& c : cases) {
    OrderRecord o;
    o.TYP = c.typ;
    o.OptA = c.optA;
    o.OptB = c.optB;
    const FrequencyLimits tx = BandLimits(o, Side::Transmit), rx = BandLimits(o, Side::Receive);
    EXPECT_EQ(tx.lower, c.tx.lower) << c.typ;
    EXPECT_EQ(tx.upper, c.tx.upper) << c.typ;
    EXPECT_EQ(rx.lower, c.rx.lower) << c.typ;
    EXPECT_EQ(rx.upper, c.rx.upper) << c.typ;
  }
}

TEST_F(EntryTest, ChannelGuardOfGroupNTakesToneFrequencies) {
  o.CGG = "N";
  // A refused code leaves the field open, so two codes in one override answer it twice. "A",
  // "210.8" and "66.9" are refused; the tones at both ends, 67.0 and 210.7, are taken.
  Keys(ChannelKeys({{"CHF", "1\r"}, {"TXF", Freq("150")},
                    {"CGE", Guard("A") + Guard("67.0")}, {"CGD", Guard("210.8") + Guard("CS")}}));
  Keys(ChannelKeys({{"CHF", "2\r"}, {"TXF", Freq("150")},
                    {"CGE", Guard("210.7")}, {"CGD", Guard("66.9") + Guard("N")}}));
  Keys(Put("N", 2) + "Y");
  RunChannels(*this);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 3);
  EXPECT_EQ(o.Channel(1).CGE, "67.0");
  EXPECT_EQ(o.Channel(1).CGD, "CS");
  EXPECT_EQ(o.Channel(2).CGE, "210.7");
  EXPECT_EQ(o.Channel(2).CGD, "N");
}

TEST_F(EntryTest, ChannelGuardOfGroupCTakesFourCodes) {
  o.CGG = "C";
  // The codes of group C stop at 3 and it has no tones, so "4" and "67.0" are the two refusals.
  Keys(ChannelKeys({{"CHF", "1\r"}, {"TXF", Freq("150")},
                    {"CGE", Guard("4") + Guard("3")}, {"CGD", Guard("67.0") + Guard("CS")}}));
  Keys(Put("N", 2) + "Y");
  RunChannels(*this);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 2);
  EXPECT_EQ(o.Channel(1).CGE, "3");
  EXPECT_EQ(o.Channel(1).CGD, "CS");
}

TEST(ChannelGuardHints, ByGroup) {
  const std::pair<std::string, std::string> cases[] = {
      {"A", "Syntax: 0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^CS^N^  Default: N"},
      {"B", "Syntax: 0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^CS^N^  Default: N"},
      {"C", "Syntax: 0^1^2^3^CS^N^  Default: N"},
      {"N", "Syntax:        67.0 ..      210.7,  CS^N^  Default: N"},
      // A group only an order file brings: every code and every tone (the hint is cut at the
      // end of the row).
      {"X", "Syntax:        67.0 ..      210.7,  0^1^2^3^4^5^6^7^8^9^A^B^C^D^E^CS^N^  Default: N"},
  };
  for (const auto& [group, hint] : cases) {
    Entry e;
    e.o.CGG = group;
    // These keys answer CHF, TXF and RXF; the script then runs out in CGE, whose hint is still on
    // row 25.
    e.Keys("1\r" + Freq("150") + "\r");
    e.RunUntilKeysEnd([&] {
      int last = 0;
      ChannelScreen(e.s, last);
    });
    EXPECT_EQ(e.Row(25), hint.substr(0, 80)) << group;
  }
}

TEST_F(EntryTest, ControlBoxTypeFiveHidesTheCodeplugColumn) {
  o.CbType = 5;
  // Set beforehand, so the last check shows the screen clearing it and not just a default.
  o.Channel(1).PLG = true;
  // PLG gets no key at all: if the screen asked for it, the Return meant for SPS would land there
  // and the rest of the script would slip by one field.
  Keys(ChannelKeys({{"CHF", "1\r"}, {"TXF", Freq("150")}, {"PLG", std::string(NotAsked)}}));
  Keys(Put("N", 2) + "Y");
  RunChannels(*this);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_FALSE(o.Channel(1).PLG);
}

TEST_F(EntryTest, EighteenChannelsAPage) {
  for (int no = 1; no <= 19; ++no)
    Keys(ChannelKeys({{"CHF", Put(std::to_string(no), 2)}, {"TXF", Freq("150")}}));
  Keys(Put("N", 2) + "Y");
  RunChannels(*this);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(ChannelsInUse(o), 19);
  // Channel 19 opens a new page on row 4; channel 20 ended the table below it.
  EXPECT_EQ(Row(3), "CHF ,TXF       ,RXF        ,CGE    ,CGD    ,PWR  ,PLG  ,SPS");
  EXPECT_EQ(At(4, 1, 2), "19");
  EXPECT_EQ(Row(5), "N");
  // Channel 3 stood on this row on the first page, so an empty row shows that the page was erased.
  EXPECT_EQ(Row(6), "");
}

TEST_F(EntryTest, ChannelsAfterTheLastEditedGoOutOfUseOnlyOnYes) {
  for (int no = 1; no <= 5; ++no) o.Channel(no).CHF = std::to_string(no);
  // Channels 1 and 2 as they are, the table ended at 3, then answered N, then M.
  Keys(ChannelKeys() + ChannelKeys() + Put("N", 2) + "N");
  Keys(Put("N", 2) + "M");
  int last = 0;
  // Called directly and not through RunChannels, so that the test sees last and decides itself
  // when to close the table.
  EXPECT_EQ(ChannelScreen(s, last), 'N');
  // The channel answered N, not the last one still in use.
  EXPECT_EQ(last, 3);
  EXPECT_EQ(ChannelScreen(s, last), 'M');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(o.Channel(4).CHF, "4");  // nothing closed without Y
  CloseChannelTable(o, last);
  EXPECT_EQ(o.Channel(4).CHF, "N");
  EXPECT_EQ(o.Channel(5).CHF, "N");
}

}  // namespace
}  // namespace fp::test
