// The whole entry sequence with its confirmations.
#include "EntryFixture.h"
#include "order/EnterOrder.h"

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

}  // namespace
}  // namespace fp::test
