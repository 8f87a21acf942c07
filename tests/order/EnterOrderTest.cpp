// The whole entry sequence with its confirmations.
#include "EntryFixture.h"
#include "order/EnterOrder.h"
#include "orderdata/OrderFile.h"

namespace fp::test {
namespace {

const std::string Comments = "A comment\r\x1b" "\rY";  // line 1, line 2 left empty, PROM text
const std::string OneChannel = ChannelKeys({{"CHF", "1\r"}, {"TXF", Put("150", 10)}}) + Put("N", 2) + "Y";
// Personality 0 (used by the channel) with no tone system; 1 to 3 answered N.
const std::string Personalities =
    PersonalityKeys({{"SPS", ""}, {"PRE", ""}, {"DUR", ""}, {"BAS", ""}, {"DTM", ""}, {"PAU", ""},
                     {"GRP", ""}, {"POS", ""}, {"GrpBDT", ""}}) +
    "Y" + "\r\r\r";

TEST_F(EntryTest, SmallOrderFromCommentsToTheLastPersonality) {
  o.Channel(7).CHF = "7";  // left from before: goes out of use
  Keys(Comments);
  Keys(GeneralKeys({{"CNU", Put("1234", 4)}}) + "Y");
  Keys(OneChannel);
  Keys(Personalities);
  EnterOrder(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(s.in.AnswerKey, 'Y');
  EXPECT_TRUE(s.in.TrimInput);
  EXPECT_TRUE(s.in.UpperInput);
  EXPECT_EQ(o.Txt, "A comment");
  EXPECT_EQ(o.CNU, "1234");
  EXPECT_EQ(ChannelsInUse(o), 1);
  EXPECT_FALSE(o.Channel(7).InUse());
  EXPECT_NEAR(o.Channel(1).TXF, 150, 1e-6);
  EXPECT_TRUE(o.Sps[0].InUse());
  EXPECT_FALSE(o.Sps[1].InUse());
}

TEST_F(EntryTest, NoShowsTheScreenAgainAndMenuLeavesAtOnce) {
  Keys(Comments.substr(0, Comments.size() - 1) + "N");  // comments again
  Keys(Comments);
  Keys(GeneralKeys() + "N");                            // general again
  Keys(GeneralKeys({{"IOL", "2\r"}}));
  Keys("M");
  EnterOrder(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(s.in.AnswerKey, 'M');
  EXPECT_EQ(o.IOL, "2");  // accepted before Menu: kept
  EXPECT_EQ(Row(1), std::string(s.in.TitleLine.view().substr(0, 55)) + " << Input: General >>");
}

TEST_F(EntryTest, ConfirmationTakesOnlyYesNoMenuAndEscMeansMenu) {
  Keys("A comment\r\x1b\r");
  Keys("X7 ");          // not an answer: asked again
  Keys("\x1b");         // Esc counts as Menu
  EnterOrder(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(s.in.AnswerKey, 'M');
  EXPECT_FALSE(s.in.TrimInput);   // left as the comments screen set them
  EXPECT_FALSE(s.in.UpperInput);
  EXPECT_EQ(Row(25), "");
}

TEST_F(EntryTest, ChannelScreenAnsweredNStartsAgainFromChannelOne) {
  Keys(Comments);
  Keys(GeneralKeys() + "Y");
  Keys(ChannelKeys({{"CHF", "1\r"}, {"TXF", Put("150", 10)}}) + Put("N", 2) + "N");
  Keys(ChannelKeys({{"TXF", Put("160", 10)}}) + ChannelKeys({{"CHF", "2\r"}, {"TXF", Put("170", 10)}}));
  Keys(Put("N", 2) + "M");
  EnterOrder(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(s.in.AnswerKey, 'M');
  EXPECT_NEAR(o.Channel(1).TXF, 160, 1e-6);
  EXPECT_NEAR(o.Channel(2).TXF, 170, 1e-6);
}

TEST_F(EntryTest, KeyClosingAHelpIsNotTakenForMenuAtTheEnd) {
  Keys(Comments);
  Keys(GeneralKeys() + "Y");
  Keys(OneChannel);
  Keys(Personalities.substr(0, Personalities.size() - 1));  // personality 3 not yet answered
  Press(plat::key::F1);
  Keys("M");   // closes the help text
  Keys("\r");  // personality 3 not in use: no confirmation
  EnterOrder(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(s.in.AnswerKey, 'Y');
}

// An order that uses most of what the screens offer, entered whole, written as an order file
// and read back into a default order: the same order comes back.
TEST_F(EntryTest, EnteredOrderReadsBackFromItsOrderFile) {
  const std::string unused = Put("N", 3);
  Keys("First line\rSecond line\rThird\rShop\rY");
  Keys(GeneralKeys({{"model", "772\r"}, {"A", "L\r"}, {"B", "H\r"}, {"C", "D\r"}, {"G", "B\r"},
                    {"H", "A\r"}, {"CB", "6201\r"}, {"CBT", "4\r"}, {"CNU", Put("42", 4)},
                    {"IOL", "2\r"}, {"TIO", Put("100", 4)}, {"GTE", "Y\r"}, {"CGG", "A\r"},
                    {"RPL", Put("2.5", 4)}, {"MIV", "2\r"}, {"MAV", "7\r"}, {"GCV", "5\r"},
                    {"ALT", Put("3", 4)}, {"AFB", "N\r"}}) +
       "Y");
  Keys(ChannelKeys({{"CHF", "1\r"}, {"TXF", Put("180.0125", 10)}, {"RXF", Put("200.5", 10)},
                    {"CGE", Put("A", 6)}, {"CGD", Put("CS", 6)}, {"POW", "Y\r"}, {"PLG", "Y\r"}}));
  Keys(ChannelKeys({{"CHF", "2\r"}, {"TXF", Put("190", 10)}, {"CGD", Put("E", 6)}, {"SPS", "1\r"}}));
  Keys(Put("N", 2) + "Y");
  // Personality 0: BZV with a group digit; its telegrams.
  Keys(PersonalityKeys({{"SPS", ""}, {"ADI", "3\r"}, {"SDI", "2\r"}, {"PRI", "Y\r"}, {"PTA", "1\r"},
                        {"PtaPLG", "Y\r"}, {"SKA", "N\r"}, {"CCT", Put("20", 3)}, {"TON", "BZV\r"},
                        {"PRE", Put("200", 4)}, {"BAS", "Y\r"}, {"PAU", ""}, {"GRP", "7\r"},
                        {"POS", Put("12", 8)}}) +
       "Y");
  Keys(TelegramKeys({"1", "2", "3"}, 3) + Put("STF", 3) + Put("2", 4) + "\r" + "\r");  // ENC
  Keys(Put("ENC", 3) + unused + unused);                                              // SNC..TOF
  Keys(TelegramKeys({"9"}, 4) + Put("30", 3));                                        // TOE, IDT
  Keys(TelegramKeys({"A"}, 4) + unused + unused + "\r" + unused);                     // AC1..HUT
  Keys(TelegramKeys({"5"}, 3) + unused + "Y");                                        // STF, TTF
  Keys(TelegramKeys({"1", "2"}, 0) + Put("SDE", 3) + "\r");                            // DEC
  Keys(unused + "Y\r" + unused + TelegramKeys({"4"}, 1));                             // PDE..ADE
  Press(plat::key::F3);                                                               // ACE
  Keys("\r" + Put("3", 2) + "\r" + TelegramKeys({"6"}, 0) + "Y");                     // REP, RTI, SDE
  // Personality 1, used by channel 2: DTM mode.
  Keys(PersonalityKeys({{"SPS", ""}, {"TON", "ZV1\r"}, {"BAS", ""}, {"DTM", "Y\r"},
                        {"PAU", Put("5", 2)}, {"POS", ""}}) +
       "Y");
  Keys(std::string(8, '\r') + "\r\r" + TelegramKeys({"1", "F"}, 4) + "\r\rY");
  Keys(std::string(6, '\r') + std::string(16, '\r') + "Y");
  Keys("\r\r");  // personalities 2 and 3 not in use
  EnterOrder(s);
  ASSERT_EQ(KeysLeft(), 0u);
  ASSERT_EQ(SyntaxErrors(), 0);
  EXPECT_EQ(s.in.AnswerKey, 'Y');

  EXPECT_EQ(o.TYP, "RZN6772S25CxL");
  EXPECT_EQ(o.CbType, 4);
  EXPECT_EQ(ChannelsInUse(o), 2);
  EXPECT_DOUBLE_EQ(o.Channel(2).RXF, o.Channel(2).TXF);
  EXPECT_EQ(o.Sps[0].ACE, "125");
  EXPECT_EQ(o.Sps[0].Tel[Tg::SNC].Dig[0], "ENC");
  EXPECT_EQ(o.Sps[1].Tel[Tg::DTM].Dig[15], "0E");
  EXPECT_TRUE(o.Sps[1].InUse());

  const std::string text = OrderFileText(o, "ROUND");
  OrderRecord back;
  LoadDefaults(back, s.prod);
  ReadOrderText(text, back);
  EXPECT_EQ(OrderFileText(back, "ROUND"), text);
  EXPECT_TRUE(back == o);
}

}  // namespace
}  // namespace fp::test
