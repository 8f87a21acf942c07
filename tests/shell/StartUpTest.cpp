/*
 * Drives the shell from the title screen to its end with a scripted keyboard and checks what is
 * left on the simulated screen. Each test queues its keys first, then calls ShowTitleScreen,
 * StartUp or RunFieldPrg, which read them in order. A count of zero keys left afterwards proves
 * that the program waited exactly as often as expected. Menu choices land in the fixture's
 * recorders, so a test can see which action ran without running it. Screen cells and bannerRows
 * differ in base: cell() and rowText() count from 0, row() from 1.
 */
#include <algorithm>

#include "ShellFixture.h"

namespace fp::test {
namespace {

constexpr std::uint8_t WhiteOnBlue = plat::MakeAttr(15, 1);
constexpr std::uint8_t BlackOnGrey = plat::MakeAttr(0, 7);
constexpr std::uint8_t BlueOnGrey = plat::MakeAttr(1, 7);

const std::string Rule(79, '-');

TEST(TitleLine, IsTheProgramTitleFilledToSeventyNineCharacters) {
  plat::HeadlessMachine hm;
  FieldPrg s{hm.machine};
  ComposeTitleLine(s);
  EXPECT_EQ(s.in.TitleLine.size(), 79u);
  // The text has 49 characters, so 30 blanks bring it to 79.
  EXPECT_EQ(s.in.TitleLine.str(), "RZN6000: Software WJ-R8.0    WJ Field Programmer." + std::string(30, ' '));
}

TEST_F(ShellTest, TitleScreenIsGreyWithABlueBannerOfFifteenRowsAndBlackTexts) {
  keys().type("x");
  ShowTitleScreen(s);
  EXPECT_EQ(keys().left(), 0u);

  EXPECT_EQ(screen().rowText(3).substr(39, 21), "WJ  Field Programmer.");
  EXPECT_EQ(screen().rowText(22).substr(31, 12), "Hit any key.");
  EXPECT_EQ(screen().cell(3, 39).attr, BlackOnGrey);
  EXPECT_EQ(screen().cell(22, 31).attr, BlackOnGrey);

  std::vector<int> bannerRows;
  for (int r = 0; r < plat::Screen::Rows; ++r) {
    bool hasBlock = false;
    for (int c = 0; c < plat::Screen::Cols; ++c) {
      const plat::Cell cell = screen().cell(r, c);
      // In code page 437 these are the full block and the lower and upper half blocks. Cells with
      // other characters pass through both branches unchecked; the two samples above cover the
      // texts.
      const bool block = cell.ch == 0xDB || cell.ch == 0xDC || cell.ch == 0xDF;
      if (block) {
        EXPECT_EQ(cell.attr, BlueOnGrey) << "row " << r + 1 << " column " << c + 1;
      } else if (cell.ch == ' ') {
        EXPECT_EQ(cell.attr, BlackOnGrey) << "row " << r + 1 << " column " << c + 1;
      }
      hasBlock = hasBlock || block;
    }
    if (hasBlock) bannerRows.push_back(r + 1);
  }
  // Must be an ASSERT, since front() and back() need a non-empty vector. Rows are collected in
  // rising order, once each, so 15 of them from 2 to 16 leave no gap in the banner.
  ASSERT_EQ(bannerRows.size(), 15u);
  EXPECT_EQ(bannerRows.front(), 2);
  EXPECT_EQ(bannerRows.back(), 16);
}

TEST_F(ShellTest, TitleScreenTakesAnExtendedKeyToo) {
  keys().press(plat::key::F10);
  EXPECT_NO_THROW(ShowTitleScreen(s));
}

TEST_F(ShellTest, StartUpLeadsToTheMainMenuAndQuitEndsWithTheTerminatedLine) {
  std::vector<std::string> menu;
  // Replaces the recorder with a snapshot of the screen. The menu has to be copied while the
  // action runs, because quitting clears it.
  options.actions.Listings = [&](FieldPrg&) {
    for (int r = 1; r <= plat::Screen::Rows; ++r) menu.push_back(row(r));
  };
  keys().type(ToMainMenu).type("LQ");
  EXPECT_EQ(RunFieldPrg(s, options), 0);
  EXPECT_EQ(keys().left(), 0u);

  ASSERT_EQ(menu.size(), 25u);
  std::vector<std::string> expected(25);
  expected[0] = "RZN6000: Software WJ-R8.0    WJ Field Programmer.";
  expected[1] = Rule;
  expected[9] = std::string(34, ' ') + "MAIN  MENU";
  expected[10] = std::string(33, ' ') + "------------";
  expected[21] = "    When you are in \"(E)nter data\" you can call HELP by pressing <F1>.";
  expected[22] = "    You can also leave the program by pressing <F10>.";
  expected[23] = Rule;
  EXPECT_EQ(menu, expected);

  EXPECT_EQ(row(1), "WJ Field Programmer terminated.");
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_EQ(screen().row(), 1);  // the line end after the text
  EXPECT_EQ(screen().col(), 0);
  EXPECT_EQ(screen().cell(0, 0).attr, WhiteOnBlue);
  EXPECT_EQ(screen().cell(24, 79).attr, WhiteOnBlue);
}

TEST_F(ShellTest, StartUpLeavesDefaultsBlankFileNameNoOrderAndTodaysDate) {
  hm.clock.setDate({2026, 12, 22, 2});
  // Filled with the opposite of the blank value, so that the FFH check below can only pass if
  // StartUp blanks the PROM itself.
  s.prom.bytes.fill(0x00);
  // No key for the title screen here: StartUp goes straight to SETUP, while RunFieldPrg takes one
  // key before it.
  keys().type("\r\r\r");  // SETUP
  StartUp(s);
  EXPECT_EQ(s.FileName, "        ");
  EXPECT_FALSE(s.OrderPresent);
  EXPECT_TRUE(s.in.TrimInput);
  EXPECT_TRUE(s.in.UpperInput);
  EXPECT_EQ(s.in.TitleLine.size(), 79u);
  EXPECT_TRUE(std::all_of(s.prom.bytes.begin(), s.prom.bytes.end(), [](auto b) { return b == 0xFF; }));
  EXPECT_EQ(s.prod.PromTextLine, "made in service ");
  EXPECT_EQ(s.prod.TodayYear, 2026u);
  EXPECT_EQ(s.prod.TodayMonth, 12u);
  EXPECT_EQ(s.prod.TodayDay, 22u);
  EXPECT_EQ(s.DataPath, work.path());
}

TEST_F(ShellTest, DefaultSerialNumberComesFromTheYearAndWeekEnteredAtStart) {
  // Year, week, and a bare Return for the last prompt. The week is held as text, so its leading
  // zero stays.
  keys().type("90\r05\r\r");
  StartUp(s);
  EXPECT_EQ(s.prod.ProdYear, "90");
  EXPECT_EQ(s.prod.ProdWeek, "05");
  EXPECT_EQ(s.order.Fnr, "F0056M000001");
}

TEST_F(ShellTest, KeysNotOfferedRedrawTheMenuAndCallNothing) {
  keys().type(ToMainMenu).type("xZ7 \r").press({plat::key::F1, plat::key::Up}).type("Q");
  EXPECT_EQ(RunFieldPrg(s, options), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(keys().left(), 0u);
}

TEST_F(ShellTest, MainMenuKeysReachTheirActionsInLowerCaseToo) {
  keys().type(ToMainMenu).type("lcq");
  EXPECT_EQ(RunFieldPrg(s, options), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"Listings", "CodeplugMenu"}));
}

// The second Q is what ends the run; had the first one done so, a key would be left over.
TEST_F(ShellTest, OnlyQAtTheMainMenuEndsTheRun) {
  // Q at the DISK prompt means "nothing" there, as any key not offered.
  keys().type(ToMainMenu).type("DQ").type("Q");
  EXPECT_EQ(RunFieldPrg(s, options), 0);
  EXPECT_EQ(keys().left(), 0u);
}

TEST_F(ShellTest, F10EndsTheProgramAtEveryPromptWithACleanScreen) {
  struct Case {
    const char* name;
    std::string keys;
  };
  for (const Case& c : {Case{"main menu", ""}, Case{"INPUT", "E"}, Case{"DISK", "D"}, Case{"TRANSFER", "T"},
                        Case{"SETUP year", "S"}}) {
    SCOPED_TRACE(c.name);
    // A fresh machine for each case, because the exit leaves the cleared screen and an unread key
    // behind. The options are the fixture's, so calls still gathers the actions of all cases.
    plat::HeadlessMachine m;
    FieldPrg st{m.machine};
    // The Q after F10 is a marker that must stay unread. One key left shows that F10 ended the
    // program and that no later prompt was reached.
    m.keys.type(ToMainMenu).type(c.keys).press(plat::key::F10).type("Q");
    try {
      RunFieldPrg(st, options);
      ADD_FAILURE() << "the run went on after F10";
    } catch (const plat::ProgramExit& e) {
      EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(m.keys.left(), 1u);
    for (int r = 0; r < plat::Screen::Rows; ++r) EXPECT_EQ(m.machine.screen.rowTrimmed(r), "") << "row " << r + 1;
  }
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace fp::test

namespace fp::test {
namespace {

TEST_F(ShellTest, StartNotesWaitForAKeyEachAfterTheTitleScreen) {
  const std::string note = "RZN_PRINTER_PORT=LPT9 names no port; 378 (LPT1) is used - press a key";
  options.startNotes = {note};
  // One key only: the title screen uses it up, so the wait after the note finds the script empty
  // and throws. The note is then still on the bottom row and can be compared.
  keys().type(" ");
  EXPECT_THROW(RunFieldPrg(s, options), plat::KeyScriptExhausted);
  EXPECT_EQ(row(25), note);
  keys().type(" x\r\r\rQ");  // title screen, the note, SETUP, Q
  EXPECT_EQ(RunFieldPrg(s, options), 0);
  EXPECT_EQ(keys().left(), 0u);
}

}  // namespace
}  // namespace fp::test
