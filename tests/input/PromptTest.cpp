/*
 * Tests the one-key questions, the status row, the rule and the number conversions against a
 * headless machine. Keys are queued before a call, since a question reads them at once, and the
 * screen, cursor, tones and remaining keys are checked after it. What is visible just during a
 * question needs a keyboard that looks at the screen from inside read(). The number parser gets a
 * fresh machine per case, because it shows its error on the screen.
 */
#include <gtest/gtest.h>

#include "input/Inputs.h"
#include "platform/Machine.h"

namespace {

namespace key = plat::key;

struct PromptTest : ::testing::Test {
  plat::HeadlessMachine hm;
  fp::Inputs in{hm.machine};
  plat::Screen& screen = hm.machine.screen;
};

TEST_F(PromptTest, StartsWithTheUnitsHeaderAndBothSwitchesOn) {
  EXPECT_EQ(in.TitleLine.view(), fp::Inputs::HeaderText);
  EXPECT_TRUE(in.TrimInput);
  EXPECT_TRUE(in.UpperInput);
}

TEST_F(PromptTest, AskKeyBeepsPromptsAndReturnsUpperCase) {
  in.GotoXY(7, 3);
  hm.keys.press(key::Up).type("q");
  // Look at row 25 while the key is awaited.
  struct Spy : plat::Keyboard {
    // Both pointers are set after the Machine is built: the Machine takes the spy, and the spy
    // needs the Machine's screen.
    plat::Keyboard* inner;
    plat::Screen* screen;
    std::string row25;
    int col = -1;
    plat::Key read() override {
      row25 = screen->rowTrimmed(24);
      col = screen->col();
      return inner->read();
    }
    bool ready() override { return inner->ready(); }
  } spy;
  plat::Machine m(spy, hm.clock, hm.speaker);
  spy.inner = &hm.keys;
  spy.screen = &m.screen;
  fp::Inputs i(m);
  i.GotoXY(7, 3);
  EXPECT_EQ(i.AskKey("ok?   (Yes/No/Menu)"), 'Q');
  EXPECT_EQ(i.AnswerKey, 'Q');
  EXPECT_EQ(spy.row25, "ok?   (Yes/No/Menu)");
  // col() counts from 0, hence the + 1; the prompt has 19 characters, so the cursor waits in
  // column 22.
  EXPECT_EQ(spy.col + 1, 19 + 3) << "two columns after the end of the prompt";
  EXPECT_EQ(m.screen.rowTrimmed(24), "") << "row 25 is cleared afterwards";
  EXPECT_EQ(i.WhereX(), 7);
  EXPECT_EQ(i.WhereY(), 3);
  // Two keys were read but one tone sounded: an ignored key does not ask again.
  ASSERT_EQ(hm.speaker.tones.size(), 1u);
  EXPECT_EQ(hm.speaker.tones[0], (plat::Tone{2000, 35}));
  EXPECT_EQ(hm.keys.left(), 0u) << "the arrow key was read and ignored";
}

TEST_F(PromptTest, AskKeyUpperCasesEvenWithoutUpperInputAndTakesControlCodes) {
  in.UpperInput = false;
  hm.keys.type("y").press(key::CtrlC).press(key::Esc);
  EXPECT_EQ(in.AskKey("?"), 'Y');
  EXPECT_EQ(in.AskKey("?"), '\x03');
  EXPECT_EQ(in.AskKey("?"), '\x1b');
}

TEST_F(PromptTest, AskYesNoAsksAgainUntilYOrN) {
  // x and Esc are refused and n ends the first question, which makes three beeps; q and y are left
  // for the second.
  hm.keys.type("x").press(key::Esc).type("n").type("qy");
  EXPECT_EQ(in.AskYesNo("Save?  (Y/N)"), 'N');
  EXPECT_EQ(hm.speaker.tones.size(), 3u) << "each question beeps";
  EXPECT_EQ(in.AskYesNo("Save?  (Y/N)"), 'Y');
  EXPECT_EQ(in.AnswerKey, 'Y');
  EXPECT_EQ(hm.keys.left(), 0u);
}

TEST_F(PromptTest, AskKeyF10ClearsAndEnds) {
  in.WriteAt(1, 10, "menu");
  hm.keys.press(key::F10);
  // F10 leaves by an exception rather than a return value, with the whole screen blank by then.
  EXPECT_THROW(in.AskKey("DISK: (R)ead/(W)rite orderdata, (G)et/(P)ut promdata or (M)enu ?"), plat::ProgramExit);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(screen.rowTrimmed(r), "");
}

TEST_F(PromptTest, AskKeyWithAFullWidthPromptDoesNotScroll) {
  in.WriteAt(1, 1, "title");
  hm.keys.type("x");
  // If the 90 characters ran on past column 80 of the last row, the screen would scroll and the
  // title would leave row 1.
  in.AskKey(std::string(90, 'P'));
  EXPECT_EQ(screen.rowTrimmed(0), "title");
  EXPECT_EQ(screen.rowTrimmed(24), "");
}

TEST_F(PromptTest, ShowStatusKeepsCursorAndClearsRest) {
  in.WriteAt(1, 25, std::string(80, 'x'));
  in.GotoXY(10, 4);
  in.ShowStatus("reading <C:\\DATA\\TEMP> ...");
  // The status text has 26 characters; 54 blanks fill the 80 columns and wipe the x's.
  EXPECT_EQ(screen.rowText(24), "reading <C:\\DATA\\TEMP> ..." + std::string(54, ' '));
  EXPECT_EQ(in.WhereX(), 10);
  EXPECT_EQ(in.WhereY(), 4);
  in.ShowStatus("");
  EXPECT_EQ(screen.rowTrimmed(24), "");
}

TEST_F(PromptTest, ShowStatusScrollsTheScreenWhenTheCursorIsOnRow25) {
  in.WriteAt(1, 1, "first");
  in.WriteAt(1, 2, "second");
  in.WriteAt(1, 25, "last line");
  in.GotoXY(5, 25);
  // With the cursor on row 25 the old contents move up one row, so "first" is lost and "last line"
  // ends in row 24.
  in.ShowStatus(" synthesizer-calculations ...");
  EXPECT_EQ(screen.rowTrimmed(0), "second");
  EXPECT_EQ(screen.rowTrimmed(23), "last line");
  EXPECT_EQ(screen.rowTrimmed(24), " synthesizer-calculations ...");
  EXPECT_EQ(in.WhereX(), 5);
  EXPECT_EQ(in.WhereY(), 25);
}

TEST_F(PromptTest, ShowStatusUsesTheCurrentColours) {
  screen.setAttr(plat::MakeAttr(15, 1));
  in.ShowStatus("x");
  EXPECT_EQ(screen.cell(24, 0).attr, 0x1F);
  // Column 80 lies behind the text, so the cleared rest takes the colours too: 15 on 1 is 0x1F.
  EXPECT_EQ(screen.cell(24, 79).attr, 0x1F);
}

TEST_F(PromptTest, DrawRuleWrites79DashesFromTheCursor) {
  in.GotoXY(1, 24);
  in.DrawRule();
  EXPECT_EQ(screen.rowText(23), std::string(79, '-') + " ");
  EXPECT_EQ(in.WhereX(), 80);
}

TEST(Conversions, ValuErr) {
  // Blanks count as zeros, so "1 5" is 105 and two blanks are 0. The cut to 10 characters takes
  // just the last zero from "162.1375000". A decimal point needs a digit on both sides, and a
  // refused text gives 0.
  struct {
    const char* text;
    double value;
    bool ok;
  } cases[] = {
      {"12.5", 12.5, true},    {" 3", 3, true},         {"1.0 ", 1.0, true},       {"1 5", 105, true},
      {"-7", -7, true},        {"+2.5E1", 25, true},    {"1,5", 0, false},         {"", 0, false},
      {"ABC", 0, false},       {".5", 0, false},        {"5.", 0, false},          {"1e", 0, false},
      {"1E400", 0, false},     {"0000000001XYZ", 1, true},  // cut to 10 characters first
      {"162.1375000", 162.1375, true}, {"  ", 0, true},
  };
  for (const auto& c : cases) {
    plat::HeadlessMachine hm;
    fp::Inputs in{hm.machine};
    in.GotoXY(3, 7);
    double v = fp::ValuErr(c.text, in);
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    EXPECT_EQ(hm.machine.screen.rowTrimmed(6), c.ok ? "" : "   ValuErr") << c.text;
    // Starts at a value that no case expects, so that a refused text is seen to write 0.
    double out = -1;
    EXPECT_EQ(fp::ValuErrConvert(c.text, out), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(out, c.value) << c.text;
  }
}

TEST(Conversions, HexValueHexByteBitSet) {
  EXPECT_EQ(fp::HexValue('0'), 0);
  EXPECT_EQ(fp::HexValue('9'), 9);
  EXPECT_EQ(fp::HexValue('A'), 10);
  EXPECT_EQ(fp::HexValue('F'), 15);
  EXPECT_EQ(fp::HexValue('G'), 16) << "other characters are not rejected";
  // Letters give their code less 55: 'a' is 97, so 42. The blank in the next check lies under '0'
  // and wraps in the byte: 32 - 48 = -16 becomes 240.
  EXPECT_EQ(fp::HexValue('a'), 42);
  EXPECT_EQ(fp::HexValue(' '), static_cast<std::uint8_t>(32 - 48));
  EXPECT_EQ(fp::HexByte(0), "00");
  EXPECT_EQ(fp::HexByte(171), "AB");
  EXPECT_EQ(fp::HexByte(0x0F), "0F");
  EXPECT_EQ(fp::HexByte(255), "FF");
  EXPECT_TRUE(fp::BitSet(0x0100, 8));
  EXPECT_FALSE(fp::BitSet(0x0100, 9));
  EXPECT_TRUE(fp::BitSet(0x0200, 9));
  EXPECT_TRUE(fp::BitSet(0x8000, 15));
  // Bits are numbered 0 to 15 from the lowest; a number outside that gives false even when all 16
  // bits are set.
  EXPECT_FALSE(fp::BitSet(0xFFFF, 16));
  EXPECT_FALSE(fp::BitSet(0xFFFF, -1));
}

}  // namespace
