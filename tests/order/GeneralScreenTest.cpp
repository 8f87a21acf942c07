// The comments screen and the general screen, typed whole.
#include "EntryFixture.h"
#include "order/EntryFrame.h"

namespace fp::test {
namespace {

constexpr plat::Key Esc = plat::key::Esc;

TEST_F(EntryTest, CommentLinesKeepCaseAndJoinAtFixedColumns) {
  Keys("First line, lower case\r");
  Keys("second\r");
  Keys("third\r");
  Keys("Shop 7\r");
  Keys("Y");
  EXPECT_EQ(CommentsScreen(s), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);

  std::string first = "First line, lower case";
  first.resize(80, ' ');
  std::string second = "second";
  second.resize(80, ' ');
  EXPECT_EQ(o.Txt, first + second + "third");
  EXPECT_EQ(s.prod.PromTextLine, "Shop 7          ");  // filled to 16
  EXPECT_FALSE(s.in.TrimInput);
  EXPECT_FALSE(s.in.UpperInput);

  EXPECT_EQ(Row(1), std::string(s.in.TitleLine.view().substr(0, 55)) + " << Input: Comments >>");
  EXPECT_EQ(Row(2), std::string(79, '-'));
  EXPECT_EQ(Row(4), "You may enter three lines of text to be stored in orderfile :");
  EXPECT_EQ(Row(6), "First line, lower case");
  EXPECT_EQ(Row(10), "The following line will be stored in the personality prom (max 16 char.)");
  EXPECT_EQ(Row(12), "Shop 7");
  EXPECT_EQ(Row(14), "(Example: made in service)");
  EXPECT_EQ(Row(24), std::string(79, '-'));
}

TEST_F(EntryTest, CommentLineLeftEmptyWithEscSkipsTheLinesBelow) {
  Press(Esc);      // line 1 stays empty: lines 2 and 3 are not asked
  Keys("\r");      // the PROM text starts empty: accepted as 16 blanks
  Keys("Y");
  EXPECT_EQ(CommentsScreen(s), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_TRUE(o.Txt.empty());
  EXPECT_EQ(s.prod.PromTextLine, std::string(16, ' '));
}

TEST_F(EntryTest, ShortFirstLineKeptWithEscStillPutsTheSecondAtCharacter81) {
  o.Txt = "from a file";
  Press(Esc);
  Keys("more\r");
  Press(Esc);
  Keys("\rY");
  CommentsScreen(s);
  std::string expected = "from a file";
  expected.resize(80, ' ');
  EXPECT_EQ(o.Txt, expected + "more");
}

TEST_F(EntryTest, GeneralScreenWithEveryDefault) {
  Keys(GeneralKeys());
  Keys("Y");
  EXPECT_EQ(GeneralScreen(s), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 0);
  EXPECT_EQ(o, OrderRecord{});
  EXPECT_TRUE(s.in.TrimInput);

  EXPECT_EQ(Row(1), std::string(s.in.TitleLine.view().substr(0, 55)) + " << Input: General >>");
  EXPECT_EQ(Row(3), "Radio:    RZN6112S25CxL");
  EXPECT_EQ(Row(4), Line({{1, "Options:"}, {11, "A0"}, {14, "B0"}, {17, "C0"}, {23, "EF"},
                          {29, "G0"}, {32, "H0"}}));
  EXPECT_EQ(Row(5), Line({{1, "SerialNo:"}, {13, "F9116M000001"}, {30, "CB6001"}}));
  EXPECT_EQ(Row(7), Line({{1, "CB Type:   CBT="}, {17, "1"}, {41, "Min.Volume:        MIV="}, {65, "0"}}));
  EXPECT_EQ(Row(9), Line({{1, "Codeplug Number:   CNU="}, {25, "0001"},
                          {41, "Default Volume:    DEV="}, {65, "N"}}));
  EXPECT_EQ(Row(13), Line({{1, "ON/OFF key disab:  ODA="}, {25, "1"},
                           {41, " Alarm Time:      ,ALT="}, {65, "1.0"}}));
  EXPECT_EQ(Row(14), Line({{1, " Time Off Timer:  ,TIO="}, {25, "N"}}));
  EXPECT_EQ(Row(19), Line({{1, "Power Reduction:   RPL="}, {25, "N"}}));
}

TEST_F(EntryTest, ModelWithBandSevenTakesOptionsLowAndHigh) {
  Keys(GeneralKeys({{"model", "772\r"}, {"code", "10\r"}, {"letter", "P\r"},
                    {"A", "L\r"}, {"B", "0\rH\r"}}));  // "0" is refused for band 7
  Keys("Y");
  GeneralScreen(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 1);
  EXPECT_EQ(o.TYP, "RZN6772S10CxP");
  EXPECT_EQ(o.OptA, "L");
  EXPECT_EQ(o.OptB, "H");
}

TEST(GeneralScreenHints, OptionsAAndBFollowTheBandDigits) {
  struct Case {
    std::string typ;
    std::string optionKeys;  // keys for the options before the one looked at
    std::string hint;
  };
  const Case cases[] = {
      {"RZN6772S25CxL", "", "Syntax: L^H^  Default: L"},    // A, first band digit 7
      {"RZN6112S25CxL", "", "Syntax: 0^  Default: 0"},      // A, first band digit 1
      {"RZN6772S25CxL", "L\r", "Syntax: L^H^  Default: L"}, // B, second band digit 7
      {"RZN6732S25CxL", "L\r", "Syntax: 0^  Default: 0"},   // B, second band digit 3
      {"RZN6372S25CxL", "\r", "Syntax: L^H^  Default: L"},  // B of a type only a file brings
  };
  for (const Case& c : cases) {
    Entry e;
    e.o.TYP = c.typ;
    e.Keys("\x1b\r\r");  // the model kept with Esc, code and letter as shown
    e.Keys(c.optionKeys);
    e.RunUntilKeysEnd([&] { GeneralScreen(e.s); });
    EXPECT_EQ(e.Row(25), c.hint) << c.typ << " after " << c.optionKeys.size() << " keys";
  }
}

TEST_F(EntryTest, SerialNumberIsAskedAgainUntilWellFormed) {
  Keys(GeneralKeys({{"Fnr", Put("F9A16M000001", 12) + Put("F9117X000001", 12) +
                                Put("F9116M000042", 12)}}));
  Keys("Y");
  GeneralScreen(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 0);  // asked again without a message
  EXPECT_EQ(o.Fnr, "F9116M000042");
}

TEST_F(EntryTest, ControlBoxAndTypeAreAskedAgainUntilTheyMatch) {
  // 6402 with type 1 brings both fields back; with type 5 the screen goes on.
  Keys(GeneralKeys({{"CB", "6402\r"}, {"CBT", "1\r" "\r" "5\r"}}));
  Keys("Y");
  GeneralScreen(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(o.CB, "6402");
  EXPECT_EQ(o.CBT, "5");
  EXPECT_EQ(o.CbType, 5);
}

TEST_F(EntryTest, ControlBoxLeftEmptyWithEscIsAskedAgain) {
  Keys(GeneralKeys().substr(0, 10));  // up to the control box
  Press(Esc);        // CB empty
  Keys("\r");        // CBT keeps 1: no box belongs to it
  Keys("6101\r");    // the field is blank now: no default to show
  Keys("\r");        // CBT: the digit of 6101
  Keys(GeneralKeys().substr(12));
  Keys("Y");
  GeneralScreen(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(o.CB, "6101");
  EXPECT_EQ(o.CBT, "2");
  EXPECT_EQ(o.CbType, 2);
}

TEST_F(EntryTest, VolumeListsFollowMinimumAndMaximum) {
  Keys(GeneralKeys({{"MIV", "3\r"}, {"MAV", "2\r6\r"},   // 2 lies below MIV
                    {"DEV", "1\r"},                       // the whole range 0 to 8
                    {"GCV", "7\r4\r"},                    // 7 lies above MAV
                    {"ACA", "N\r"}, {"ALT", std::string(NotAsked)}}));
  Keys("Y");
  GeneralScreen(s);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 2);
  EXPECT_EQ(o.MIV, "3");
  EXPECT_EQ(o.MAV, "6");
  EXPECT_EQ(o.DEV, "1");
  EXPECT_EQ(o.GCV, "4");
  EXPECT_EQ(o.ACA, "N");
  EXPECT_EQ(o.ALT, "0");  // set without asking
}

TEST(GeneralScreenHints, VolumeListsOfMinimumThreeAndMaximumSix) {
  struct Case {
    int fieldsBefore;  // accepted after MIV and MAV
    std::string hint;
  };
  const Case cases[] = {
      {0, "Syntax: 0^1^2^3^4^5^6^7^8^N^  Default: N"},  // DEV
      {1, "Syntax: 3^4^5^6^P^  Default: P"},            // GCV
      {2, "Syntax: 3^4^5^6^N^  Default: 6"},            // ACA
  };
  for (const Case& c : cases) {
    Entry e;
    e.Keys(GeneralKeys().substr(0, 20));
    e.Keys("3\r6\r");
    e.Keys(std::string(static_cast<std::size_t>(c.fieldsBefore), '\r'));
    e.RunUntilKeysEnd([&] { GeneralScreen(e.s); });
    EXPECT_EQ(e.Row(25), c.hint);
  }
}

TEST(VolumeLists, CutFromMinimumToMaximum) {
  struct Case {
    std::string miv, mav, from, between;
  };
  const Case cases[] = {
      {"0", "8", "0^1^2^3^4^5^6^7^8^", "0^1^2^3^4^5^6^7^8"},
      {"3", "6", "3^4^5^6^7^8^", "3^4^5^6"},
      {"8", "8", "8^", "8"},
      // Values outside 0 to 8 (kept from an order file) cut nothing, so they can be corrected.
      {"9", "6", "0^1^2^3^4^5^6^7^8^", "0^1^2^3^4^5^6"},
      {"", "", "0^1^2^3^4^5^6^7^8^", "0^1^2^3^4^5^6^7^8"},
      {"^", "^", "0^1^2^3^4^5^6^7^8^", "0^1^2^3^4^5^6^7^8"},
      {"5", "3", "5^6^7^8^", "5^6^7^8"},  // MAV below MIV
      {"3", "X", "3^4^5^6^7^8^", "3^4^5^6^7^8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumesFrom(c.miv), c.from) << c.miv;
    EXPECT_EQ(VolumesBetween(c.miv, c.mav), c.between) << c.miv << " " << c.mav;
  }
}

TEST(TypeCode, OverwriteReplacesCharactersInPlace) {
  LString<13> typ("RZN6112S25CxL");
  Overwrite(typ, "774", 5);
  EXPECT_EQ(typ, "RZN6774S25CxL");
  Overwrite(typ, "R", 13);
  EXPECT_EQ(typ, "RZN6774S25CxR");
  LString<13> shortTyp("RZN6");
  Overwrite(shortTyp, "10", 9);  // lands at 9 even in a short text
  EXPECT_EQ(shortTyp, "RZN6    10");
  Overwrite(shortTyp, "", 13);   // nothing to put: nothing changes
  EXPECT_EQ(shortTyp, "RZN6    10");
}

}  // namespace
}  // namespace fp::test
