// Screen output of the console: positions from 0, attributes, escapes, control characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/Console.h"

namespace {

// A console on a machine without real hardware. The tests write through c and read the result back
// from the cells of the machine's screen, so hm must be declared before c and screen, which refer
// to it. row() drops blanks at the right end but keeps leading ones.
struct Fixture {
  plat::HeadlessMachine hm;
  con::Console c{hm.machine};
  plat::Screen& screen = hm.machine.screen;

  std::string row(int r) { return screen.rowTrimmed(r); }
  std::uint8_t attr(int r, int col) { return screen.cell(r, col).attr; }
};

TEST(Display, AttributeBytesOfTheStartStates) {
  Fixture f;
  EXPECT_EQ(f.c.attribute(), 0x07);
  EXPECT_EQ(f.c.videoState(1).attribute(), 0x0F);
  EXPECT_EQ(f.c.videoState(2).attribute(), 0x70);
  con::VideoState s;
  // Bits are added to the default colours: 80H for blinking on 07H gives 87H. Underline instead
  // replaces the 7 by 1.
  s.base = con::vflag::Blink;
  EXPECT_EQ(s.attribute(), 0x87);
  s.base = con::vflag::Underline;
  EXPECT_EQ(s.attribute(), 0x01);
  // Reverse swaps the colours, so 4 becomes the foreground and 2 the background: 24H. High then
  // adds 8 to the foreground: 2CH.
  s.base = con::vflag::Reverse | con::vflag::High;
  s.foreground = 2;
  s.background = 4;
  EXPECT_EQ(s.attribute(), 0x2C);
}

TEST(Display, PairedEscapesLeaveTheStateAsBefore) {
  Fixture f;
  // Escapes take no column: D stands in 10, NOT in 13 to 15, and the 26 visible characters end in
  // column 35.
  f.c.vdspls(12, 10, "Do ^rNOT^r insert a CODEPLUG !");
  EXPECT_EQ(f.row(12), std::string(10, ' ') + "Do NOT insert a CODEPLUG !");
  EXPECT_EQ(f.attr(12, 12), 0x07);  // the blank before NOT
  for (int col = 13; col < 16; ++col) EXPECT_EQ(f.attr(12, col), 0x70) << col;
  EXPECT_EQ(f.attr(12, 16), 0x07);
  EXPECT_EQ(f.c.videoState(0).toggled, 0);
  EXPECT_EQ(f.c.attribute(), 0x07);
  EXPECT_EQ(f.c.row(), 12);
  EXPECT_EQ(f.c.col(), 36);  // behind the last character
}

TEST(Display, AnOddToggleStaysInForceAfterTheCall) {
  Fixture f;
  f.c.vdspls(0, 0, "^ra");
  // The toggle left on by the first call still colours the b. ^R in upper case is the same toggle
  // as ^r and ends it.
  f.c.vdsps("b^R");
  f.c.vdsps("c");
  EXPECT_EQ(f.row(0), "abc");
  EXPECT_EQ(f.attr(0, 0), 0x70);
  EXPECT_EQ(f.attr(0, 1), 0x70);
  EXPECT_EQ(f.attr(0, 2), 0x07);
}

TEST(Display, BlinkingInsertedTextAndOtherToggles) {
  Fixture f;
  f.c.vdspls(20, 5, "^b%s^b", "Computer Busy - Please wait ...");
  EXPECT_EQ(f.row(20), "     Computer Busy - Please wait ...");
  EXPECT_EQ(f.attr(20, 5), 0x87);
  // Column 35 is the last of the 31 inserted characters, so the toggle reaches over the %s text.
  EXPECT_EQ(f.attr(20, 35), 0x87);
  f.c.vdspls(1, 0, "^hH^h^uU^u");
  EXPECT_EQ(f.attr(1, 0), 0x0F);
  EXPECT_EQ(f.attr(1, 1), 0x01);
  EXPECT_EQ(f.c.attribute(), 0x07);
}

// A doubled caret writes one caret, a caret at the end vanishes, and before a character that is no
// toggle the caret is dropped and the character written.
TEST(Display, CaretsThatAreNotToggles) {
  Fixture f;
  f.c.vdspls(0, 0, "a^^b");
  f.c.vdspls(1, 0, "end^");
  f.c.vdspls(2, 0, "^xy^1");
  EXPECT_EQ(f.row(0), "a^b");
  EXPECT_EQ(f.row(1), "end");
  EXPECT_EQ(f.c.col(), 3);
  EXPECT_EQ(f.row(2), "xy1");
  EXPECT_EQ(f.c.attribute(), 0x07);
}

TEST(Display, APercentIsFormattedOnlyInATextThatHasOne) {
  Fixture f;
  f.c.vdspls(0, 0, "100%% sure");
  f.c.vdspls(1, 0, "^b%d%%^b", 50);
  EXPECT_EQ(f.row(0), "100% sure");
  EXPECT_EQ(f.row(1), "50%");
  // Column 2 is the percent sign itself, still inside the blinking part.
  EXPECT_EQ(f.attr(1, 2), 0x87);
}

TEST(Display, ABellFirstBeepsOnceThenTheTextStandsAtThePosition) {
  Fixture f;
  f.c.vdspls(10, 10, "\aCould not find %s - Press any key.", "TEMP.OBJ");
  EXPECT_EQ(f.row(10), std::string(10, ' ') + "Could not find TEMP.OBJ - Press any key.");
  ASSERT_EQ(f.hm.speaker.tones.size(), 1u);
  EXPECT_EQ(f.hm.speaker.tones[0], (plat::Tone{880, 160}));
}

TEST(Display, ControlCharactersAreObeyed) {
  Fixture f;
  // The return goes to column 0 and not to the column 5 where the call began, so c lands in front
  // of the ab.
  f.c.vdspls(3, 5, "ab\rc");
  EXPECT_EQ(f.row(3), "c    ab");
  f.c.vdspls(4, 3, "x\ny");  // line feed: one row down, the column kept
  EXPECT_EQ(f.row(4), "   x");
  EXPECT_EQ(f.row(5), "    y");
  // The backspace moves without erasing; the c then overwrites the b.
  f.c.vdspls(6, 0, "\b\bab\bc");  // backspace stops at column 0
  EXPECT_EQ(f.row(6), "ac");
  // Tab stops are 8 columns apart, so b stands in column 8 and c in 16.
  f.c.vdspls(7, 0, "a\tb\tc");
  EXPECT_EQ(f.row(7), "a       b       c");
  f.c.vdspls(8, 0, "\x01\x0B\x0C\x0E");  // written as characters
  EXPECT_EQ(f.row(8), "\x01\x0B\x0C\x0E");
}

TEST(Display, ControlCharactersAsSymbolsWhenTheStateSaysSo) {
  Fixture f;
  // With these three flags the bell, the return, the ^r and the %d all reach the screen as
  // characters, and no tone sounds.
  f.c.videoState(0).base = con::vflag::ShowControls | con::vflag::NoEscapes | con::vflag::NoFormat;
  f.c.vdspls(0, 0, "\a\r^r%d");
  EXPECT_EQ(f.row(0), "\a\r^r%d");
  EXPECT_TRUE(f.hm.speaker.tones.empty());
}

TEST(Display, ALineFeedOnTheLastRowScrollsTheWholeScreen) {
  Fixture f;
  f.c.vdspls(0, 0, "top");
  // The line feed alone would keep the column, so the return is needed for "new" to start at
  // column 0.
  f.c.vdspls(24, 0, "bottom\r\nnew");
  EXPECT_EQ(f.row(0), "");
  EXPECT_EQ(f.row(23), "bottom");
  EXPECT_EQ(f.row(24), "new");
}

TEST(Display, WritingPastTheLastColumnGoesOnInTheNextRow) {
  Fixture f;
  // Columns 78 and 79 take a and b, and c goes to column 0 of row 3.
  f.c.vdspls(2, 78, "abc");
  EXPECT_EQ(f.screen.rowText(2).substr(78), "ab");
  EXPECT_EQ(f.row(3), "c");
  // The last cell of the screen is written without scrolling; clearing the rest of the row
  // at the end of the screen does not scroll either.
  f.c.vdspls(24, 79, "z");
  f.c.vidclreol();
  EXPECT_EQ(f.row(3), "c");
  EXPECT_EQ(f.screen.rowText(24)[79], 'z');
}

TEST(Display, TheProgressRulerOfTheBlockLoop) {
  Fixture f;
  f.c.vidsetloc(10, 0);
  f.c.vidclreol();
  f.c.vidsetloc(10, 0);
  f.c.vdspc(0x19);
  f.c.vdspnc(62, ' ');
  f.c.vdspc(0x19);
  f.c.vdsps("\r\n");
  // 64 blocks are as wide as the ruler: two end marks and 62 blanks.
  for (int i = 0; i < 64; ++i) f.c.vdspc(0xFE);
  EXPECT_EQ(f.row(10), "\x19" + std::string(62, ' ') + "\x19");
  EXPECT_EQ(f.row(11), std::string(64, '\xFE'));
}

TEST(Display, ClearingAndPlacingTheCursor) {
  Fixture f;
  f.c.vdspls(5, 5, "text");
  f.c.vidsetloc(5, 6);
  f.c.vidclreol();
  EXPECT_EQ(f.row(5), "     t");
  EXPECT_EQ(f.c.col(), 6);  // the cursor stays
  // -1 leaves that coordinate as it is, here the row, further down the column.
  f.c.vidsetloc(-1, 2);
  EXPECT_EQ(f.c.row(), 5);
  EXPECT_EQ(f.c.col(), 2);
  f.c.vidsetloc(7, -1);
  EXPECT_EQ(f.c.row(), 7);
  EXPECT_EQ(f.c.col(), 2);

  f.c.vdsps("^r");
  f.c.vidclr();
  EXPECT_EQ(f.row(5), "");
  EXPECT_EQ(f.attr(24, 79), 0x70);  // cleared in the current attribute
  EXPECT_EQ(f.c.row(), 0);
  EXPECT_EQ(f.c.col(), 0);
  EXPECT_EQ(f.screen.row(), 0);
}

TEST(Display, CursorShapes) {
  Fixture f;
  // The return value is the shape before the call. The last call returns 2, so shape 8 was stored
  // as its remainder.
  EXPECT_EQ(f.c.vidcurshape(0), 2);
  EXPECT_FALSE(f.screen.cursorVisible());
  EXPECT_EQ(f.c.vidcurshape(8), 0);  // 8 modulo 6 is 2
  EXPECT_TRUE(f.screen.cursorVisible());
  EXPECT_EQ(f.c.vidcurshape(2), 2);
}

TEST(Display, TheUntrappedErrorEndsTheProgramThroughItsMain) {
  Fixture f;
  f.c.vidsetloc(3, 4);
  try {
    f.c.untrapped(300);
    FAIL() << "untrapped returned";
  } catch (const plat::ProgramExit& e) {
    // The exit code keeps only the low byte, 300 - 256 = 44, while the message shows the full
    // number.
    EXPECT_EQ(e.code, 300 & 0xFF);
  }
  EXPECT_EQ(f.row(3), "    Untrapped error : SyLongJmp (300)");
  EXPECT_EQ(f.attr(3, 4), 0x70);
}

// A clear first writes the rows that hold text, with their row number in two places, then "--" as
// the end of the screen. Leading blanks stay, so the x in column 79 has 79 in front of it. The
// byte FEH comes out as a UTF-8 square.
TEST(Display, TheTranscriptGetsEachScreenBeforeItIsCleared) {
  Fixture f;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  f.c.setTranscript(out);
  f.c.vidclr();  // a blank screen writes nothing
  f.c.vdspls(0, 2, "First");
  f.c.vdspls(11, 0, "\xFE\xFE done");
  f.c.vidclr();
  f.c.vdspls(24, 79, "x");
  f.c.vidclr();
  // Taking the transcript away before the next clear keeps that screen out of the file. The test
  // opened the file and closes it itself.
  f.c.setTranscript(nullptr);
  f.c.vdspls(3, 0, "not written");
  f.c.vidclr();
  std::rewind(out);
  std::string text;
  // ch is an int so that EOF differs from a byte of FFH.
  for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(out);
  EXPECT_EQ(text, " 0|   First\n11| ■■ done\n--\n24| " + std::string(79, ' ') + "x\n--\n");
}

}  // namespace
