// The first screen of a personality and the order of a personality's screens.
#include "EntryFixture.h"
#include "orderdata/OrderFile.h"

namespace fp::test {
namespace {

// The fields after the tone system are not asked when it is "N".
Overrides WithoutTone(Overrides keys) {
  for (const char* f : {"PRE", "DUR", "BAS", "DTM", "PAU", "GRP", "POS", "GrpBDT"})
    keys.emplace(f, std::string(NotAsked));
  return keys;
}
// A tone system other than BZV and BEE, no DTM mode, no group digit.
Overrides WithTone(std::string_view ton, Overrides keys) {
  keys.emplace("TON", Put(ton, 3));
  for (const char* f : {"BAS", "PAU", "POS"}) keys.emplace(f, std::string(NotAsked));
  return keys;
}
// Transmit and receive screens with every telegram left out of use.
const std::string NoTransmitTelegrams = std::string(12, '\r') + "Y";
const std::string NoReceiveTelegrams = std::string(6, '\r') + "Y";

SpsSlot& Sps(Entry& e, int p) { return e.o.Sps[static_cast<std::size_t>(p)]; }

TEST_F(EntryTest, PersonalityAnsweredNShowsNoFurtherScreen) {
  Keys("\r");  // the flag shows "N"
  EXPECT_EQ(PersonalityScreens(s, 1), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Sps(*this, 1).SPS, "N");
  EXPECT_EQ(Row(1), std::string(s.in.TitleLine.view().substr(0, 50)) + " << Input:  SPS=1 >>");
  EXPECT_EQ(Row(3), "Sys.Personality    SPS= N");
}

TEST_F(EntryTest, PersonalityUsedByAChannelIsInUseWithoutAsking) {
  o.Channel(1).CHF = "1";
  o.Channel(1).SPS = 2;
  Keys(PersonalityKeys(WithoutTone({{"SPS", std::string(NotAsked)}})) + "Y");
  EXPECT_EQ(PersonalityScreens(s, 2), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Sps(*this, 2).SPS, "Y");
  EXPECT_EQ(Row(3), Line({{41, "Carr.Contr.Timer:  CCT="}, {65, "N"}}));
  EXPECT_EQ(Row(4), Line({{1, "Address Digits     ADI="}, {25, "0"}}));
  EXPECT_EQ(Row(5), Line({{1, "Status Digits      SDI="}, {25, "0"},
                          {41, "Tone System        TON="}, {65, "N"}}));
  EXPECT_EQ(Row(8), Line({{19, ",BDT="}, {25, "N"}}));
  EXPECT_EQ(Row(19), Line({{1, " Codeplug needed: ,PLG="}, {25, "N"}}));
}

TEST_F(EntryTest, ControlBoxTypeFiveHidesCodeplugAndDtmFieldsAndShortensDigitLists) {
  o.CbType = 5;
  SpsSlot& sp = Sps(*this, 0);
  sp.PtaPLG = sp.TkaPLG = sp.SkaPLG = "Y";
  sp.DtmMode = "Y";
  Keys(PersonalityKeys(WithTone("ZV1", {{"SPS", "\r"},  // the flag of personality 0 shows "Y"
                                        {"ADI", "4\r3\r"}, {"SDI", "2\r1\r"},
                                        {"PtaPLG", ""}, {"TkaPLG", ""}, {"SkaPLG", ""},
                                        {"DTM", ""}})) + "Y");
  Keys(NoTransmitTelegrams);  // BYE is not asked either
  Keys(NoReceiveTelegrams);
  EXPECT_EQ(PersonalityScreens(s, 0), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 2);
  EXPECT_EQ(sp.ADI, "3");
  EXPECT_EQ(sp.SDI, "1");
  EXPECT_EQ(sp.PtaPLG, "N");
  EXPECT_EQ(sp.TkaPLG, "N");
  EXPECT_EQ(sp.SkaPLG, "N");
  EXPECT_EQ(sp.DtmMode, "N");
  EXPECT_FALSE(sp.Tel[Tg::BYE].InUse());
  EXPECT_FALSE(sp.Tel[Tg::DTM].InUse());
}

TEST_F(EntryTest, PrivacySubFieldsStartFromTheirDefaultsEveryTime) {
  SpsSlot& sp = Sps(*this, 0);
  // With privacy: BDT proposes 10, MAC proposes N; MAT left with Esc stays empty.
  Keys(PersonalityKeys(WithoutTone({{"PRI", "Y\r"}, {"MAT", "\x1b"}})) + "N");
  // Again without privacy: the values entered before are not shown.
  Keys(PersonalityKeys(WithoutTone({{"PRI", "N\r"}})) + "Y");
  ASSERT_EQ(PersonalityFirstScreen(s, 0), 'N');
  EXPECT_EQ(sp.PriBDT, "10");
  EXPECT_EQ(sp.MAT, "");
  EXPECT_EQ(sp.MAC, "N");
  ASSERT_EQ(PersonalityFirstScreen(s, 0), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(sp.PriBDT, "N");
  EXPECT_EQ(sp.MAT, "Y");
  EXPECT_EQ(sp.MAC, "Y");
}

// MAT starts empty, BAS shows what it holds (here empty, as an order file can leave it): left
// with Esc they are stored empty, and the order file brings them back empty.
TEST_F(EntryTest, MatAndBasLeftWithEscComeBackEmptyFromTheOrderFile) {
  SpsSlot& sp = Sps(*this, 0);
  sp.BAS.clear();
  Keys(PersonalityKeys({{"PRI", "Y\r"}, {"MAT", "\x1b"}, {"TON", Put("BEE", 3)}, {"BAS", "\x1b"},
                        {"DTM", "\r"}, {"POS", ""}}) + "Y");
  ASSERT_EQ(PersonalityFirstScreen(s, 0), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  ASSERT_EQ(sp.MAT, "");
  ASSERT_EQ(sp.BAS, "");
  OrderRecord read;
  ReadOrderText(OrderFileText(o, "F1"), read);
  EXPECT_EQ(read.Sps[0].MAT, "");
  EXPECT_EQ(read.Sps[0].BAS, "");
  EXPECT_EQ(read.Sps[0], sp);
}

TEST(PersonalityHints, MacListFollowsPrivacy) {
  const std::pair<std::string, std::string> cases[] = {
      {"Y", "Syntax: Y^N^  Default: N"},
      {"N", "Syntax: N^Y^  Default: Y"},
  };
  for (const auto& [pri, hint] : cases) {
    Entry e;
    e.Keys("\r\r\r" + pri + "\r\r\r");  // SPS, ADI, SDI, PRI, BDT, MAT
    e.RunUntilKeysEnd([&] { PersonalityFirstScreen(e.s, 0); });
    EXPECT_EQ(e.Row(25), hint) << pri;
  }
}

TEST(PersonalityScreen, GroupDigitPositionsAreAskedAgainUntilDigitsOneToEight) {
  struct Case {
    std::vector<std::string> entries;  // typed in turn; the last one is accepted
    std::string pos;
  };
  const Case cases[] = {
      {{"18"}, "18"},
      {{"19", "0", "N"}, "N"},
      {{"", "1 2", "12345678"}, "12345678"},
      {{"\x1b"}, "N"},  // Esc keeps the "N" it started with
  };
  for (const Case& c : cases) {
    Entry e;
    std::string pos;
    for (const std::string& entry : c.entries) pos += entry == "\x1b" ? entry : Put(entry, 8);
    e.Keys(PersonalityKeys(WithTone("ZV1", {{"GRP", "5\r"}, {"POS", pos}})) + "Y");
    EXPECT_EQ(PersonalityFirstScreen(e.s, 0), 'Y');
    EXPECT_EQ(e.KeysLeft(), 0u) << c.pos;
    EXPECT_EQ(e.SyntaxErrors(), 0);  // asked again without a message
    EXPECT_EQ(e.o.Sps[0].POS, c.pos);
    EXPECT_EQ(e.o.Sps[0].GRP, "5");
  }
}

TEST_F(EntryTest, BaseSetUpOnlyForBzvAndBeeAndPauseOnlyInDtmMode) {
  SpsSlot& sp = Sps(*this, 0);
  sp.BAS = "Y";
  Keys(PersonalityKeys({{"TON", Put("BEE", 3)}, {"BAS", Put("Y", 4)}, {"DTM", "Y\r"},
                        {"PAU", Put("12", 2)}, {"POS", ""}}) + "N");
  Keys(PersonalityKeys(WithTone("CCI", {{"PAU", "\r"}})) + "Y");  // still in DTM mode
  ASSERT_EQ(PersonalityFirstScreen(s, 0), 'N');
  EXPECT_EQ(sp.BAS, "Y");
  EXPECT_EQ(sp.DtmMode, "Y");
  EXPECT_EQ(sp.PAU, "12");
  ASSERT_EQ(PersonalityFirstScreen(s, 0), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(sp.TON, "CCI");
  EXPECT_EQ(sp.BAS, "N");  // set without asking
  EXPECT_EQ(sp.DtmMode, "Y");
}

TEST_F(EntryTest, AnswersOfThePersonalityScreens) {
  // N on the first screen shows it again; M on the transmit screen leaves.
  Keys(PersonalityKeys(WithTone("ZV1", {})) + "N");
  Keys(PersonalityKeys(WithTone("ZV1", {})) + "Y");
  Keys(NoTransmitTelegrams.substr(0, 12) + "N");
  Keys(NoTransmitTelegrams.substr(0, 12) + "M");
  EXPECT_EQ(PersonalityScreens(s, 0), 'M');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Row(1), std::string(s.in.TitleLine.view().substr(0, 50)) + " << Input:   SPS=0 >>");
}

}  // namespace
}  // namespace fp::test
