/*
 * Runs the edit field on a headless machine with scripted keys and checks the value, screen, clock
 * and speaker it leaves behind. The edit runs to its end inside one call, so the keys are queued
 * beforehand, and a script without a closing Enter or Esc ends in an exception. A table of cases
 * covers which entries are accepted; the tests after it look at drawing, the hint, the error
 * message and leaving the program. The field counts rows and columns from 1, the screen from 0, so
 * row 5, column 20 is screen row 4, column 19.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/Inputs.h"
#include "platform/Machine.h"
#include "tests/input/KeyScript.h"

namespace {

using fptest::Script;
using plat::Key;
namespace key = plat::key;

struct EditFieldTest : ::testing::Test {
  // Has to stand before `in`, which is built from its machine; members are constructed in the
  // order they are declared.
  plat::HeadlessMachine hm;
  fp::Inputs in{hm.machine};

  // Field at row 5, value from column 20.
  void Edit(fp::LString<80>& value, int width, std::string_view deflt, double min, double max,
            std::string_view syntax, int decimals = 0) {
    in.EditField(5, "Label:", 3, value, 20, width, deflt, min, max, syntax, 0, decimals);
  }
  // Takes the row as the field counts it, from 1.
  std::string Row(int row) { return hm.machine.screen.rowTrimmed(row - 1); }
};

// One field, keys typed, then either the entry is accepted or rejected (a syntax error,
// after which the test presses Esc).
struct Case {
  const char* name;
  const char* value;  // value before editing
  int width;
  // Stands in for an empty value when the edit begins, and is what F3 brings back.
  const char* deflt;
  // Both 0 means that there is no range; the bounds themselves are accepted.
  double min, max;
  // Each allowed word ends with "^", and an empty item allows a blank entry; "@" accepts free
  // text. With a range beside it, an entry passes by either of them.
  const char* syntax;
  std::vector<Key> keys;
  bool accepted;
  const char* result;  // the value afterwards (when accepted)
  // These two come last and have defaults so that most rows can leave them out. They are copied to
  // UpperInput and TrimInput.
  bool upper = true;
  bool trim = true;
};

// Typing replaces characters and stops moving at the last place: ABCDE in a field of 3 puts C, D
// and E into the third place in turn and leaves ABE. HomeEndLeftRight goes from ABCDE to 1BCDE,
// then writes 5 over the E, 4 over the D and 6 over the 5, and at last 0 over the 1, which gives
// 0BC46. Backspace steps left and blanks that character, so ABC, Backspace, X gives ABX. Without
// trimming, the value comes back padded to the field's width, though leading blanks still go.
const Case kCases[] = {
    {"EmptyValueShowsAndAcceptsDefault", "", 3, "Y", 0, 0, "Y^N^", Script({"\r"}), true, "Y"},
    {"ValueWinsOverDefault", "N", 3, "Y", 0, 0, "Y^N^", Script({"\r"}), true, "N"},
    {"OverwriteNoInsert", "ABC", 3, "", 0, 0, "@", Script({"x\r"}), true, "XBC"},
    {"WidthOneKeepsReplacingTheOneCharacter", "", 1, "1", 0, 0, "1^2^3^", Script({"321\r"}), true, "1"},
    {"LastPositionIsOverwritten", "", 3, "", 0, 0, "@", Script({"ABCDE\r"}), true, "ABE"},
    {"LongValueIsNotCut", "ABCDEF", 3, "", 0, 0, "@", Script({"\r"}), true, "ABCDEF"},
    {"BlanksOnlyAcceptedByFreeText", "", 3, "", 0, 0, "@", Script({"   \r"}), true, ""},
    {"BlanksOnlyAcceptedByEmptyItem", "Y", 3, "", 0, 0, "Y^^N^", Script({" \r"}), true, ""},
    {"BlanksOnlyAcceptedByLeadingEmptyItem", "Y", 3, "", 0, 0, "^Y^", Script({" \r"}), true, ""},
    {"BlanksOnlyRejectedOtherwise", "Y", 3, "", 0, 0, "Y^N^", Script({" \r"}), false, nullptr},
    {"BlanksOnlyRejectedByRange", "5", 3, "", 1, 9, "", Script({" \r"}), false, nullptr},
    {"ListAndRangeWord", "", 6, "", 10, 2540, "N^", Script({"N\r"}), true, "N"},
    {"ListAndRangeLowEnd", "", 6, "", 10, 2540, "N^", Script({"10\r"}), true, "10"},
    {"ListAndRangeHighEnd", "", 6, "", 10, 2540, "N^", Script({"2540\r"}), true, "2540"},
    {"ListAndRangeFraction", "", 6, "", 10, 2540, "N^", Script({"100.5\r"}), true, "100.5"},
    {"ListAndRangeBelow", "", 6, "", 10, 2540, "N^", Script({"9\r"}), false, nullptr},
    {"ListAndRangeAbove", "", 6, "", 10, 2540, "N^", Script({"2541\r"}), false, nullptr},
    {"ListAndRangeOtherWord", "", 6, "", 10, 2540, "N^", Script({"X\r"}), false, nullptr},
    {"ListAndRangeLowerCaseWithoutUpper", "", 6, "", 10, 2540, "N^", Script({"n\r"}), false, nullptr,
     false},
    {"LowerCaseTypedBecomesUpper", "", 6, "", 10, 2540, "N^", Script({"n\r"}), true, "N"},
    {"ExponentAndSign", "", 6, "", -100, 2540, "", Script({"-1E2\r"}), true, "-1E2"},
    {"PointWithoutFractionIsNoNumber", "", 6, "", 1, 100, "", Script({"5.\r"}), false, nullptr},
    {"CommaIsNoDecimalPoint", "", 6, "", 1, 100, "", Script({"1,5\r"}), false, nullptr},
    {"NoRangeAndNoListAcceptsNothing", "", 6, "", 0, 0, "", Script({"5\r"}), false, nullptr},
    {"TextAfterLastCaretIsNoItem", "", 3, "", 0, 0, "Y^N", Script({"N\r"}), false, nullptr},
    {"ItemsAreCaseSensitive", "", 3, "", 0, 0, "y^", Script({"Y\r"}), false, nullptr, false},
    {"ItemsAreNoPatterns", "", 3, "", 0, 0, "1?^", Script({"12\r"}), false, nullptr},
    {"DigitBlankTrimmedAndAccepted", "", 2, "", 0, 0, "1^2^", Script({"1 \r"}), true, "1"},
    {"LeadingBlanksTrimmed", "", 4, "", 0, 0, "12^", Script({" 12\r"}), true, "12"},
    {"InnerBlankKept", "", 4, "", 0, 0, "@", Script({"A B\r"}), true, "A B"},
    {"PaddedWhenNotTrimming", "", 5, "", 0, 0, "@", Script({"AB\r"}), true, "AB   ", true, false},
    {"LeadingBlankRemovedEvenWhenNotTrimming", "", 4, "", 0, 0, "@", Script({" AB\r"}), true, "AB  ", true,
     false},
    {"BackspaceAtStartDoesNothing", "AB", 3, "", 0, 0, "@", Script({key::Backspace, "\r"}), true, "AB"},
    {"BackspaceBlanksLeftCharacter", "", 4, "", 0, 0, "@", Script({"ABC", key::Backspace, "X\r"}), true,
     "ABX"},
    {"BackspaceThenTypeOverwrites", "", 4, "", 0, 0, "@", Script({"AB", key::Backspace, key::Backspace, "C\r"}),
     true, "C"},
    {"HomeEndLeftRight", "", 5, "", 0, 0, "@",
     Script({"ABCDE", key::Home, "1", key::End, "5", key::Left, "4", key::Right, key::Right, "6", key::Home,
             key::Left, "0\r"}),
     true, "0BC46"},
    {"F3RestoresDefault", "XYZ", 4, "DEF", 0, 0, "@", Script({"Q", key::F3, "\r"}), true, "DEF"},
    {"F3RestartsAtFirstCharacter", "XYZ", 4, "DEF", 0, 0, "@", Script({key::End, key::F3, "A\r"}), true, "AEF"},
    {"OtherControlAndExtendedKeysIgnored", "AB", 3, "", 0, 0, "@",
     Script({Key::Char(9), Key::Char(1), key::Del, key::Ins, key::PgUp, key::Up, "\r"}), true, "AB"},
    {"EightBitCharactersAreTyped", "", 3, "", 0, 0, "@", Script({Key::Char(0x81), Key::Char(0xE1), "\r"}), true,
     "\x81\xE1"},
};

// GoogleTest finds this by the type of its argument and prints the name in messages; otherwise it
// would dump the bytes of the struct. It has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EditFieldCases : public EditFieldTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EditFieldCases, AcceptsOrRejects) {
  const Case& c = GetParam();
  // Set before the edit starts, as the call does not return until the entry is over.
  in.UpperInput = c.upper;
  in.TrimInput = c.trim;
  fptest::Feed(hm.keys, c.keys);
  // Queued in every case. A rejected entry keeps the field open and needs the Esc to get out; an
  // accepted one ends at Enter and leaves it unread. The count of keys left over thus tells which
  // way the field was left.
  hm.keys.press(key::Esc);
  fp::LString<80> value(c.value);
  Edit(value, c.width, c.deflt, c.min, c.max, c.syntax);
  if (c.accepted) {
    EXPECT_EQ(value.str(), c.result);
    EXPECT_EQ(hm.keys.left(), 1u) << "Esc should be left over";
    EXPECT_EQ(hm.clock.slept(), 0u);
    EXPECT_EQ(Row(25), "") << "the status row is cleared on acceptance";
  } else {
    EXPECT_EQ(value.str(), c.value) << "a rejected entry never changes the value";
    EXPECT_EQ(hm.keys.left(), 0u);
    // The pause of the error message, in milliseconds of the test clock; an accepted entry does
    // not sleep at all.
    EXPECT_EQ(hm.clock.slept(), 1000u);
  }
}

// The case names become part of the test names, so they have to be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, EditFieldCases, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditFieldTest, DrawsLabelAndPaddedValueAndPutsCursorOnFirstCharacter) {
  // The row of # shows which cells the field draws: the label covers columns 3 to 8 and the value
  // its 4 places from column 20, padding included. The cells between them and behind them stay as
  // they were.
  in.WriteAt(1, 5, std::string(30, '#'));
  hm.keys.press(key::Esc);
  fp::LString<80> value("AB");
  in.EditField(5, "Label:", 3, value, 20, 4, "", 0, 0, "@", 0, 0);
  EXPECT_EQ(Row(5), "##Label:###########AB  #######");
  EXPECT_EQ(hm.machine.screen.row(), 4);
  EXPECT_EQ(hm.machine.screen.col(), 19);
}

TEST_F(EditFieldTest, CursorNeverLeavesTheField) {
  // C to G all land in the third place, so ABG remains. Right and End cannot move the cursor past
  // that place, which is screen column 21.
  hm.keys.type("ABCDEFG").press({key::Right, key::Right, key::End, key::Right, key::Esc});
  fp::LString<80> value;
  Edit(value, 3, "", 0, 0, "@");
  EXPECT_EQ(hm.machine.screen.col(), 19 + 2);
  EXPECT_EQ(Row(5), "  Label:           ABG");
}

TEST_F(EditFieldTest, HintWithRangePieceByPiece) {
  hm.keys.press(key::Esc);
  fp::LString<80> value;
  Edit(value, 3, "N", 1, 99, "N^");
  // Built from pieces to make the blanks countable: each bound is set right-aligned in 10 places,
  // so 1 gets 9 blanks and 99 gets 8.
  std::string expected = std::string("Syntax:  ") + std::string(9, ' ') + "1" + " .. " + std::string(8, ' ') +
                         "99" + ",  " + "N^" + "  Default: " + "N";
  EXPECT_EQ(Row(25), expected);
}

TEST_F(EditFieldTest, HintTexts) {
  struct HintCase {
    double min, max;
    const char* syntax;
    const char* deflt;
    int decimals;
    // Ten places are a minimum: 12345678901 has 11 digits and is shown whole. A range of 0 to 0 is
    // left out, and the comma behind a range stays even when no list follows.
    const char* hint;
  } cases[] = {
      {0, 0, "Y^N^", "Y", 0, "Syntax: Y^N^  Default: Y"},
      {0, 0, "", "", 0, "Syntax:   Default: "},
      {136, 174, "", "150.0000", 4, "Syntax:    136.0000 ..   174.0000,    Default: 150.0000"},
      {-5, 5, "S^", "S", 1, "Syntax:        -5.0 ..        5.0,  S^  Default: S"},
      {0, 12345678901.0, "", "0", 0, "Syntax:           0 .. 12345678901,    Default: 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fp::Inputs::SyntaxHint(c.deflt, c.min, c.max, c.syntax, c.decimals), c.hint);
    // Each text is checked twice, as the function returns it and as the field puts it on the
    // status row. The machine is new for each case, so no keys or text carry over.
    plat::HeadlessMachine h;
    fp::Inputs i{h.machine};
    h.keys.press(key::Esc);
    fp::LString<80> v;
    i.EditField(5, "", 1, v, 20, 3, c.deflt, c.min, c.max, c.syntax, 0, c.decimals);
    // The screen row is read without its trailing blanks, so the expected text loses them too: an
    // empty default ends in "Default:".
    EXPECT_EQ(h.machine.screen.rowTrimmed(24), std::string(c.hint).substr(0, std::string(c.hint).find_last_not_of(' ') + 1));
  }
}

TEST_F(EditFieldTest, ListWithAtShowsNoHintAndLeavesStatusRow) {
  // The "@" is looked for anywhere in the list, alone, in front of an item or behind one. The
  // earlier message survives because no hint is written over it.
  for (const char* syntax : {"@", "@N^", "N^@"}) {
    plat::HeadlessMachine h;
    fp::Inputs i{h.machine};
    i.ShowStatus("earlier message");
    h.keys.press(key::Esc);
    fp::LString<80> v;
    i.EditField(5, "", 1, v, 20, 3, "N", 0, 0, syntax, 0, 0);
    EXPECT_EQ(h.machine.screen.rowTrimmed(24), "earlier message") << syntax;
  }
}

TEST_F(EditFieldTest, HintLongerThanTheRowIsCutAndDoesNotScroll) {
  // Twenty items make 80 characters, and "Syntax: " in front pushes the hint past the 80 columns.
  // It is cut within the bottom row, where running on would scroll the screen; the text in row 24
  // would show that.
  std::string syntax;
  for (int i = 0; i < 20; ++i) syntax += "ABC^";
  in.WriteAt(1, 24, "row 24");
  hm.keys.press(key::Esc);
  fp::LString<80> v;
  Edit(v, 3, "ABC", 0, 0, syntax);
  EXPECT_EQ(Row(24), "row 24");
  EXPECT_EQ(hm.machine.screen.rowText(24), ("Syntax: " + syntax).substr(0, 80));
}

TEST_F(EditFieldTest, SyntaxErrorShowsMessageBeepsWaitsThenHintAndFirstCharacter) {
  // After the error the value is redrawn trimmed and padded, the cursor at the first character.
  hm.keys.type("  7\r");
  fp::LString<80> value("1");
  // Stop right after the error by running out of keys, and look at the screen then.
  EXPECT_THROW(Edit(value, 4, "1", 0, 0, "1^2^"), plat::KeyScriptExhausted);
  EXPECT_EQ(hm.clock.slept(), 1000u);
  ASSERT_EQ(hm.speaker.tones.size(), 1u);
  EXPECT_EQ(hm.speaker.tones[0], (plat::Tone{2000, 35}));
  EXPECT_EQ(Row(25), "Syntax: 1^2^  Default: 1") << "the hint replaces the message";
  EXPECT_EQ(hm.machine.screen.rowText(4).substr(19, 4), "7   ");
  EXPECT_EQ(hm.machine.screen.col(), 19);
  // Only the text being edited was trimmed to 7; the caller's value is not touched by a rejected
  // entry.
  EXPECT_EQ(value.str(), "1");
}

TEST_F(EditFieldTest, SyntaxErrorMessageStandsDuringThePause) {
  // The message is on the screen only while the field sleeps, so this clock reads the status row
  // from inside the sleep.
  struct Watch : plat::Clock {
    plat::Screen* screen = nullptr;
    std::string seen;
    std::uint64_t nowMs() override { return 0; }
    void sleepMs(std::uint64_t) override { seen = screen->rowTrimmed(24); }
    plat::Date today() override { return {}; }
  } watch;
  // Shares the keys and the speaker of hm and replaces only the clock. The screen belongs to this
  // new machine, so the clock can be given its address only now, and needs it before the edit
  // begins.
  plat::Machine m(hm.keys, watch, hm.speaker);
  watch.screen = &m.screen;
  fp::Inputs i(m);
  hm.keys.type("3\r").press(key::Esc);
  fp::LString<80> v;
  i.EditField(5, "", 1, v, 20, 2, "", 0, 0, "1^", 0, 0);
  EXPECT_EQ(watch.seen, "- Syntax error - Press <F3> to restore!");
}

TEST_F(EditFieldTest, EscAfterSyntaxErrorKeepsValueAndStatusRow) {
  // The 9 is refused, then 8 is typed and given up with Esc: neither reaches the value.
  hm.keys.type("9\r").type("8").press(key::Esc);
  fp::LString<80> value("1");
  Edit(value, 2, "", 0, 0, "1^");
  EXPECT_EQ(value.str(), "1");
  EXPECT_EQ(Row(25), "Syntax: 1^  Default:") << "Esc leaves the status row as it is";
}

TEST_F(EditFieldTest, RecordFieldIsCutToItsLength) {
  hm.keys.type("ABCDE\r");
  // The field is 5 wide and shows all of ABCDE, but the value has room for 3 characters; the rest
  // is cut when the entry is stored.
  fp::LString<3> value;
  in.EditField(5, "", 1, value, 20, 5, "", 0, 0, "@", 0, 0);
  EXPECT_EQ(value.str(), "ABC");
}

// Both keys leave by an exception with exit code 0, not by returning. After Ctrl-C the row still
// shows the typed A; after F10 it is empty. The value keeps its X either way.
TEST_F(EditFieldTest, CtrlCEndsTheProgramAsItStandsF10ClearsFirst) {
  for (bool f10 : {false, true}) {
    plat::HeadlessMachine h;
    fp::Inputs i{h.machine};
    h.keys.type("A").press(f10 ? key::F10 : key::CtrlC);
    fp::LString<80> value("X");
    try {
      i.EditField(5, "Label:", 3, value, 20, 3, "", 0, 0, "@", 0, 0);
      // Reached only when the edit returns without the exception.
      ADD_FAILURE() << "no exit";
    } catch (const plat::ProgramExit& e) {
      EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(h.machine.screen.rowTrimmed(4), f10 ? "" : "  Label:           A");
    EXPECT_EQ(value.str(), "X");
  }
}

TEST_F(EditFieldTest, EveryKeyRedrawsTheCharacterUnderTheCursor) {
  // The cursor cell always shows the current character, also after Backspace.
  hm.keys.type("AB").press({key::Backspace, key::Esc});
  fp::LString<80> value;
  Edit(value, 3, "", 0, 0, "@");
  EXPECT_EQ(hm.machine.screen.rowText(4).substr(19, 3), "A  ");
}

}  // namespace

namespace {

TEST(EditFieldEdges, FieldsAtTheScreenEdgeOrWithOddWidthsStayOnTheScreen) {
  struct {
    int row, valueCol, width;
  } cases[] = {{5, 79, 10}, {25, 75, 20}, {1, 1, 0}, {5, 1, 200}, {0, 0, -3}, {30, 90, 5}};
  for (const auto& c : cases) {
    plat::HeadlessMachine hm;
    fp::Inputs in{hm.machine};
    hm.keys.type("ABCDEFGHIJ").press({plat::key::End, plat::key::Right}).type("Z\r");
    fp::LString<80> value;
    in.EditField(c.row, "Label that is long", 70, value, c.valueCol, c.width, "", 0, 0, "@", 0, 0);
    // Even a width of 0 or less has to leave a place to type in, as the entry must not come back
    // empty.
    EXPECT_FALSE(value.empty()) << c.row << "," << c.valueCol << "," << c.width;
    EXPECT_LT(hm.machine.screen.row(), plat::Screen::Rows);
    EXPECT_LT(hm.machine.screen.col(), plat::Screen::Cols);
  }
}

}  // namespace
