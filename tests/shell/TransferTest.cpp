#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "ShellFixture.h"
#include "order/OrderFileDialog.h"
#include "platform/Process.h"

namespace fp::test {
namespace {

namespace fs = std::filesystem;

// Copies the fake transfer program to `path`, executable.
void InstallFake(const std::string& path) {
  fs::copy_file(FAKE_TRANSFER, path, fs::copy_options::overwrite_existing);
  fs::permissions(path, fs::perms::owner_all);
}

// The temporary stream is closed at the end of its statement, so the text is on disk before the
// permissions change.
void WriteText(const std::string& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

// A file that does not exist gives an empty list, and an empty line is kept as an empty string, so
// an empty argument still shows up.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class TransferTest : public ShellTest {
 protected:
  TransferTest() : log(logDir / "argv.txt") {
    ::setenv("RZN_FAKE_TRANSFER_LOG", log.c_str(), 1);
    s.DataPath = "/srv/orders";
  }
  ~TransferTest() override { ::unsetenv("RZN_FAKE_TRANSFER_LOG"); }

  // The argument vector the fake program got, empty when it did not run.
  std::vector<std::string> ChildArgv() {
    auto lines = ReadLines(log);
    if (lines.empty()) return {};
    // The first line is the argument count, not an argument: a log of "2", program and file gives
    // two entries.
    return {lines.begin() + 1, lines.end()};
  }

  // Runs the TRANSFER menu with the key; returns the "Can not find" message if one is shown.
  std::string Transfer(char key) {
    keys().type(std::string(1, key));
    try {
      // Just one key is scripted, so a menu that asks for another throws, and its message is still
      // on the screen. A menu that returns by itself gives the empty string.
      TransferMenu(s, options);
    } catch (const plat::KeyScriptExhausted&) {
      return row(25);  // waiting for the key after the message
    }
    return "";
  }

  // Must stay declared before log, whose initial value is built from this folder's path.
  ScratchDir logDir;
  std::string log;
};

// Nothing read or written yet: the transfer programs' own default name, TEMP, in the data
// path, never a name of eight blanks.
TEST_F(TransferTest, WithNothingLoadedPassesTempObjOfTheDataPath) {
  InstallFake(work / "loadlink");
  EXPECT_EQ(Transfer('P'), "");
  EXPECT_EQ(ChildArgv(), (std::vector<std::string>{work / "loadlink", "/srv/orders/TEMP.obj"}));
  EXPECT_EQ(TransferArgument(s), "/srv/orders/TEMP.obj");
}

// How the transfer ended, which its terminal shows only once fieldprg is gone, stands on
// fieldprg's screen until a key.
TEST_F(TransferTest, TheTransferProgramsLastLineIsShownAfterItEnds) {
  InstallFake(work / "burnunit");
  ::setenv("RZN_FAKE_TRANSFER_SAYS", "burnunit: All 257 blocks written and verified: the image is in the radio.", 1);
  // The menu asks for a key here because the program wrote to standard error; the silent runs in
  // the other tests return without one.
  EXPECT_EQ(Transfer('R'), "- the transfer program ended so - press a key -") << "waits for the key";
  ::unsetenv("RZN_FAKE_TRANSFER_SAYS");
  EXPECT_EQ(row(24), "burnunit: All 257 blocks written and verified: the image is in the radio.");
}

// An empty data path stands for the root, so the slash put before the name makes "/ORDER 7.obj";
// the blank in the name stays.
TEST_F(TransferTest, ArgumentUsesTheFileNameAsHeldAndTheRootPath) {
  s.TransferName = "ORDER 7";
  s.DataPath = "";
  EXPECT_EQ(TransferArgument(s), "/ORDER 7.obj");
}

// An order read whose Ord= names another file (BRIGADE.DTA holds Ord=TEMP): the next save offers
// TEMP, but TRANSFER sends the file that was read, BRIGADE.obj.
TEST_F(TransferTest, AfterAnOrderIsReadSendsThatFileNotItsOrdName) {
  s.DataPath = work.path();
  std::ofstream(work / "BRIGADE.DTA", std::ios::binary) << "Txt=\r\nOrd=TEMP\r\nFnr=F9116M000001\r\n";
  keys().type("BRIGADE\rN");
  ReadOrderFile(s);
  EXPECT_EQ(s.FileName.str(), "TEMP") << "the order's own name, as the read sets it";
  EXPECT_EQ(TransferArgument(s), work.path() + "/BRIGADE.obj");
}

TEST_F(TransferTest, FindsEachProgramInTheCurrentDirectoryWhateverTheCaseOfItsName) {
  struct Case {
    char key;
    const char* file;
  };
  for (const Case& c : {Case{'P', "LoadLink"}, Case{'P', "LOADLINK.EXE"}, Case{'R', "burnunit"},
                        Case{'R', "BurnUnit.Exe"}, Case{'D', "DATAIO.EXE"}, Case{'D', "dataio"}}) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    CurrentDirGuard inside(dir.path());
    InstallFake(dir / c.file);
    // Without this, a case that starts nothing would pass on the log of the case before it.
    fs::remove(log);
    EXPECT_EQ(Transfer(c.key), "");
    const auto argv = ChildArgv();
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[0], dir / c.file);
  }
}

TEST_F(TransferTest, FallsBackToTheProgramsOwnDirectory) {
  InstallFake(programDir / "burnunit");
  EXPECT_EQ(Transfer('R'), "");
  EXPECT_EQ(ChildArgv(), (std::vector<std::string>{programDir / "burnunit", "/srv/orders/TEMP.obj"}));
}

TEST_F(TransferTest, ChangedStartsBurnunitWritingOnlyWhatDiffers) {
  InstallFake(work / "burnunit");
  EXPECT_EQ(Transfer('C'), "");
  EXPECT_EQ(ChildArgv(), (std::vector<std::string>{work / "burnunit", "--changed", "/srv/orders/TEMP.obj"}));
}

// With fleet.json in the folder named by data path and file name, the argument is that folder
// after --fleet. The C key then passes no --changed.
TEST_F(TransferTest, AFleetFolderOfTheCurrentNameStartsTheFleetStation) {
  ScratchDir data;
  const std::string fleet = data / "BRIGADE";
  fs::create_directory(fleet);
  WriteText(fleet + "/fleet.json", "{}", fs::perms::owner_all);
  s.DataPath = data.path();
  s.FileName = "BRIGADE";
  InstallFake(work / "loadlink");
  InstallFake(work / "burnunit");
  for (const char key : {'P', 'C'}) {
    fs::remove(log);
    EXPECT_EQ(Transfer(key), "");
    EXPECT_EQ(ChildArgv(), (std::vector<std::string>{work / (key == 'P' ? "loadlink" : "burnunit"), "--fleet", fleet}));
  }
}

// The two folders hold different spellings, so the folder decides and not the order in which the
// names are tried.
TEST_F(TransferTest, PrefersTheCurrentDirectory) {
  InstallFake(programDir / "loadlink");
  InstallFake(work / "loadlink.exe");
  EXPECT_EQ(Transfer('P'), "");
  ASSERT_FALSE(ChildArgv().empty());
  EXPECT_EQ(ChildArgv()[0], work / "loadlink.exe");
}

TEST_F(TransferTest, MissingProgramShowsItsMessageEvenWhenItLiesOnTheSearchPath) {
  ScratchDir onPath;
  InstallFake(onPath / "loadlink");
  InstallFake(onPath / "loadlink.exe");
  InstallFake(onPath / "burnunit");
  InstallFake(onPath / "dataio.exe");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string oldPath = ::getenv("PATH") ? ::getenv("PATH") : "";
  ::setenv("PATH", (onPath.path() + ":" + oldPath).c_str(), 1);
  EXPECT_EQ(Transfer('P'), "Can not find \"LOADLINK.EXE\". Hit any key.");
  EXPECT_EQ(Transfer('D'), "Can not find \"DATAIO.EXE\". Hit any key.");
  EXPECT_EQ(Transfer('R'), "Can not find \"BURNUNIT.EXE\". Hit any key.");
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(ChildArgv().empty());
}

// One file lacks the execute permission; the other has it but is no valid program. Both end in the
// same message.
TEST_F(TransferTest, AFileThatCannotBeExecutedCountsAsMissing) {
  WriteText(work / "loadlink", "not a program\n", fs::perms::owner_read | fs::perms::owner_write);
  // The literal is split because E is a hex digit and would be read as part of the escape.
  WriteText(work / "burnunit", "\x7f" "ELF garbage", fs::perms::owner_all);
  EXPECT_EQ(Transfer('P'), "Can not find \"LOADLINK.EXE\". Hit any key.");
  EXPECT_EQ(Transfer('R'), "Can not find \"BURNUNIT.EXE\". Hit any key.");
}

TEST_F(TransferTest, MenuAndOtherKeysStartNothing) {
  InstallFake(work / "loadlink");
  for (char k : {'M', 'X', 'Q'}) EXPECT_EQ(Transfer(k), "");
  EXPECT_TRUE(ChildArgv().empty());
}

TEST_F(TransferTest, TheMessageWaitsForAKeyAndTheMenuFollows) {
  // P finds no program, x answers the message, and Q is left for the main menu to end the run.
  keys().type(ToMainMenu).type("TP").type("x").type("Q");
  EXPECT_EQ(RunFieldPrg(s, options), 0);
  EXPECT_EQ(keys().left(), 0u);
}

TEST(RunProgram, ReportsTheExitCodeAndPassesTheEnvironment) {
  ScratchDir dir;
  const std::string log = dir / "argv.txt";
  ::setenv("RZN_FAKE_TRANSFER_LOG", log.c_str(), 1);
  const auto r = plat::RunProgram(FAKE_TRANSFER, {"fake", "a b", ""});
  ::unsetenv("RZN_FAKE_TRANSFER_LOG");
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 3);
  // The leading "3" counts the arguments: the one with a blank is not split and the empty one is
  // not dropped. The fake returns 2 without its log variable, so exit code 3 also shows that the
  // environment arrived.
  EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"3", "fake", "a b", ""}));
}

TEST(RunProgram, ReportsAProgramThatCannotBeStarted) {
  ScratchDir dir;
  const auto r = plat::RunProgram(dir / "nothing-here", {"nothing-here", "x"});
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.empty());
}

TEST(FindProgram, NeverSearchesWithoutADirectory) {
  // An empty directory finds nothing, although sh is normally on the search path.
  EXPECT_EQ(plat::FindProgram("", {"sh"}), std::nullopt);
  ScratchDir dir;
  fs::create_directory(dir / "loadlink");  // a folder is no program
  EXPECT_EQ(plat::FindProgram(dir.path(), {"loadlink"}), std::nullopt);
  EXPECT_EQ(plat::FindProgram(dir.path() + "/", {"LOADLINK"}), std::nullopt);
}

}  // namespace
}  // namespace fp::test
