/*
 * Tests how a help text is found in HELP.DAT, cut, drawn in the two top rows and cleared away
 * again. The fixture moves the process into an empty temporary directory, so a HELP.DAT found
 * there comes from the test itself. Lookup tests call HelpText directly; display tests mostly go
 * through Shown, whose spy keyboard copies the rows at the moment a key is awaited, since ShowHelp
 * has redrawn them by the time it returns. The last tests open the help from inside EditField with
 * scripted keys.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "input/Inputs.h"
#include "platform/Files.h"
#include "platform/Machine.h"

namespace {

namespace fs = std::filesystem;
namespace key = plat::key;

// Runs each test in a fresh current directory.
struct HelpTest : ::testing::Test {
  // Declared before in and screen, which both refer to its machine and are initialised in this
  // order.
  plat::HeadlessMachine hm;
  fp::Inputs in{hm.machine};
  plat::Screen& screen = hm.machine.screen;
  fs::path dir, oldDir;

  void SetUp() override {
    oldDir = fs::current_path();
    // mkdtemp writes the generated name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/rzn-help-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::current_path(dir);
    in.TitleLine = "RZN6000: title line";
    in.helpDataDir.clear();  // only what a test puts there
    in.helpPackageDir.clear();
  }
  void TearDown() override {
    // Leave first: with the process still standing in a deleted directory, current_path would fail
    // in the next SetUp.
    fs::current_path(oldDir);
    fs::remove_all(dir);
  }
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Notes rows 1 and 2 when a key is awaited.
  struct Spy : plat::Keyboard {
    plat::Key k = key::Return;
    plat::Screen* screen = nullptr;
    std::string r1, r2;
    plat::Key read() override {
      r1 = screen->rowTrimmed(0);
      r2 = screen->rowTrimmed(1);
      return k;
    }
    bool ready() override { return true; }
  };
  // Shows help helpNo and returns rows 1 and 2 as seen while the key was awaited. Each call
  // is a fresh run of the program.
  std::pair<std::string, std::string> Shown(int helpNo, plat::Key close = key::Return) {
    Spy spy;
    spy.k = close;
    // A new Machine and Inputs per call keep the note about a missing file, given once per run,
    // from being used up by an earlier call. The two help directories are taken over from in.
    plat::Machine m(spy, hm.clock, hm.speaker);
    spy.screen = &m.screen;
    fp::Inputs i(m);
    i.helpDataDir = in.helpDataDir;
    i.helpPackageDir = in.helpPackageDir;
    i.ShowHelp(helpNo);
    lastAnswer = i.AnswerKey;
    return {spy.r1, spy.r2};
  }
  char lastAnswer = 0;
};

const std::string kMissing = "- no additional information available -";

TEST_F(HelpTest, WithoutAnyHelpFileTheFirstHelpOfARunSaysWhereItWasLookedFor) {
  Spy spy;
  plat::Machine m(spy, hm.clock, hm.speaker);
  spy.screen = &m.screen;
  fp::Inputs i(m);
  i.helpDataDir = "/usr/share/rzn6000";
  // The ".." is folded away in the message: /opt/rzn/bin/../share/rzn6000 is shown as
  // /opt/rzn/share/rzn6000.
  i.helpPackageDir = "/opt/rzn/bin/../share/rzn6000";
  i.ShowHelp(5);
  EXPECT_EQ(spy.r1, kMissing);
  EXPECT_EQ(spy.r2, "HELP.DAT not found in ., /usr/share/rzn6000, /opt/rzn/share/rzn6000");
  i.ShowHelp(6);
  EXPECT_EQ(spy.r2, "") << "said once in a run";
  WriteFile("HELP.DAT", "001=one\r\n");
  // A new object has not yet given its note, so the empty second row comes from the file being
  // found.
  fp::Inputs withFile(m);
  withFile.ShowHelp(5);
  EXPECT_EQ(spy.r2, "") << "a HELP.DAT without the entry is no missing file";
}

TEST_F(HelpTest, FindsTheThreeDigitKeyOnly) {
  WriteFile("HELP.DAT",
            "87=short key\r\n"
            " 87=blank before\r\n"
            "comment line\r\n"
            "087=Found it\r\n"
            "087=second entry of the same key\r\n"
            "007=seven\r\n");
  // The lines with "87=" and " 87=" come earlier in the file but do not match; of the two 087=
  // entries the first wins.
  EXPECT_EQ(in.HelpText(87), "Found it");
  EXPECT_EQ(in.HelpText(7), "seven");
  EXPECT_EQ(in.HelpText(0), kMissing) << "help number 0 looks for 000= only";
  EXPECT_EQ(in.HelpText(8), kMissing);
}

TEST_F(HelpTest, EntryZeroAndLfOnlyLinesAndLastLineWithoutLineEnd) {
  WriteFile("HELP.DAT", "000=general help\n002=two\n003=three");
  EXPECT_EQ(in.HelpText(0), "general help");
  EXPECT_EQ(in.HelpText(2), "two");
  EXPECT_EQ(in.HelpText(3), "three");
}

TEST_F(HelpTest, PackageDirIsBesideTheProgram) {
  fp::Inputs fresh{hm.machine};
  EXPECT_EQ(fresh.helpPackageDir, plat::ProgramDirectory() + "/../share/rzn6000");
  EXPECT_TRUE(fs::exists(fresh.helpPackageDir + "/HELP.DAT")) << "the build puts HELP.DAT there";
}

TEST_F(HelpTest, NameIsFoundWhateverItsCase) {
  WriteFile("help.dat", "005=five\r\n");
  EXPECT_EQ(in.HelpText(5), "five");
}

TEST_F(HelpTest, CurrentDirectoryFirstThenDataDirThenPackageDirThenNothing) {
  fs::create_directory("data");
  fs::create_directory("package");
  in.helpDataDir = (dir / "data").string();
  in.helpPackageDir = (dir / "package").string();
  EXPECT_EQ(in.HelpText(5), kMissing) << "no file anywhere";
  // The files are added from the last place searched to the first, so each new one has to win over
  // those already there.
  WriteFile("package/HELP.DAT", "005=beside the program\r\n");
  EXPECT_EQ(in.HelpText(5), "beside the program");
  WriteFile("data/HELP.DAT", "005=from the package\r\n");
  EXPECT_EQ(in.HelpText(5), "from the package");
  WriteFile("HELP.DAT", "005=from here\r\n");
  EXPECT_EQ(in.HelpText(5), "from here");
  EXPECT_EQ(in.HelpText(6), kMissing) << "the first readable file decides";
  fs::remove("HELP.DAT");
  fs::create_directory("HELP.DAT");  // not a readable file: the next place is used
  EXPECT_EQ(in.HelpText(5), "from the package");
}

TEST_F(HelpTest, LinesAreCutAt255CharactersAndAnyBytesAreSafe) {
  std::string longText(300, 'x');
  std::string bytes("001=");
  bytes += longText + "\r\n";
  // The length is given because the text holds a zero byte: 4 for the key, 8 for the text and 2
  // for CR LF make 14. The literal is split after \xff because the c would be read as another hex
  // digit.
  bytes += std::string("002=a\0b\x07\x0d\x1a\xff" "c\r\n", 14);
  bytes += std::string(100000, 'y') + "\n";  // a long line without a key
  bytes += "003=after\r\n";
  WriteFile("HELP.DAT", bytes);
  // The key "001=" takes 4 of the 255 characters, which leaves 251.
  EXPECT_EQ(in.HelpText(1), std::string(251, 'x'));
  EXPECT_EQ(in.HelpText(2), std::string("a\0b\x07\x0d\x1a\xff" "c", 8));
  EXPECT_EQ(in.HelpText(3), "after");
  auto [r1, r2] = Shown(2);
  EXPECT_EQ(r1, std::string("a\0b\x07\x0d\x1a\xff" "c", 8)) << "control bytes are drawn, not obeyed";
  EXPECT_EQ(r2, "");
}

TEST_F(HelpTest, TextWithTwoBreaksLeavesTheLastTwoParts) {
  WriteFile("HELP.DAT", "010=first part@second part@third part\r\n");
  // Each '@' starts a new row; the third part scrolls the two-row window and pushes the first part
  // out.
  auto [r1, r2] = Shown(10);
  EXPECT_EQ(r1, "second part");
  EXPECT_EQ(r2, "third part");
}

TEST_F(HelpTest, TextFillingBothRowsExactlyStaysVisible) {
  std::string text = std::string(80, 'a') + std::string(80, 'b');
  // A row filled to column 80 must not cost an extra line: in 011 that would push the a's out, and
  // in 012 the '@' right after 80 characters must move down one row, not two.
  WriteFile("HELP.DAT", "011=" + text + "\r\n012=" + std::string(80, 'c') + "@next\r\n");
  auto [r1, r2] = Shown(11);
  EXPECT_EQ(r1, std::string(80, 'a'));
  EXPECT_EQ(r2, std::string(80, 'b'));
  auto [s1, s2] = Shown(12);
  EXPECT_EQ(s1, std::string(80, 'c'));
  EXPECT_EQ(s2, "next");
}

TEST_F(HelpTest, LongTextScrollsInsideTheWindowOnly) {
  WriteFile("HELP.DAT", "013=" + std::string(200, 'z') + "\r\n");
  for (int r = 2; r < 25; ++r) in.WriteAt(1, r + 1, "row " + std::to_string(r + 1));
  auto [r1, r2] = Shown(13);
  // 200 characters take rows of 80, 80 and 40; the third scrolls the first out of the window.
  EXPECT_EQ(r1, std::string(80, 'z'));
  EXPECT_EQ(r2, std::string(40, 'z'));
}

TEST_F(HelpTest, MissingFileShowsNoInformationText) {
  auto [r1, r2] = Shown(42);
  EXPECT_EQ(r1, kMissing);
  EXPECT_EQ(r2, "HELP.DAT not found in .");  // the first help of the run says where it looked
}

TEST_F(HelpTest, RestoresTitleRuleCursorAndWindow) {
  WriteFile("HELP.DAT", "004=text@more\r\n");
  in.WriteAt(1, 1, "RZN6000: shortened << Input: General >>");
  in.WriteAt(1, 2, "something else on row 2");
  in.WriteAt(1, 3, "row three");
  in.GotoXY(33, 12);
  hm.keys.type("x");
  in.ShowHelp(4);
  // Row 1 is redrawn from TitleLine and row 2 as a rule, not from what stood there before, so the
  // shortened title and the other text do not come back.
  EXPECT_EQ(screen.rowTrimmed(0), "RZN6000: title line");
  EXPECT_EQ(screen.rowText(1), std::string(79, '-') + " ");
  EXPECT_EQ(screen.rowTrimmed(2), "row three");
  EXPECT_EQ(in.WhereX(), 33);
  EXPECT_EQ(in.WhereY(), 12);
  EXPECT_EQ(screen.windowTop(), 0);
  EXPECT_EQ(screen.windowBottom(), 24);
  EXPECT_EQ(in.AnswerKey, 'x');
}

TEST_F(HelpTest, FullWidthTitleLineDoesNotScrollTheRule) {
  in.TitleLine = std::string(80, 'T');
  hm.keys.type("x");
  in.ShowHelp(0);
  // Writing 80 characters fills the row to its end; a wrap or scroll there would shift the rule
  // off row 2.
  EXPECT_EQ(screen.rowText(0), std::string(80, 'T'));
  EXPECT_EQ(screen.rowText(1), std::string(79, '-') + " ");
}

TEST_F(HelpTest, CursorKeyClosingTheHelpStaysInAnswerKeyNotInTheField) {
  WriteFile("HELP.DAT", "020=help for the field\r\n");
  // AB is typed, F1 opens the help and Right closes it. If Right reached the field too, C would
  // replace B and give "AC"; instead it replaces A.
  hm.keys.type("AB").press({key::F1, key::Right}).type("C\r");
  fp::LString<80> value;
  in.EditField(5, "", 1, value, 20, 4, "", 0, 0, "@", 20, 0);
  EXPECT_EQ(in.AnswerKey, static_cast<char>(plat::scan::Right));
  EXPECT_EQ(value.str(), "CB") << "the field restarts at its first character with the edits kept";
}

TEST_F(HelpTest, F1InAFieldShowsTheHelpAndRestoresTheHint) {
  WriteFile("HELP.DAT", "035=default volume@0 to 7\r\n");
  // The second Esc is the one that leaves the field, after the hint is back in row 25.
  hm.keys.press({key::F1, key::Esc, key::Esc});  // the first Esc closes the help
  fp::LString<80> value("3");
  in.EditField(5, "", 1, value, 20, 1, "3", 0, 7, "", 35, 0);
  EXPECT_EQ(screen.rowTrimmed(0), "RZN6000: title line");
  EXPECT_EQ(screen.rowTrimmed(24), "Syntax:           0 ..          7,    Default: 3");
}

}  // namespace
