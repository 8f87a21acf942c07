#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codeplug/CodeplugMenu.h"
#include "platform/Machine.h"

namespace fs = std::filesystem;

namespace {

struct CodeplugMenuFixture : ::testing::Test {
  plat::HeadlessMachine hm;
  fp::Inputs in{hm.machine};
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("rzn-plug-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    in.TitleLine = "RZN6000: Software WJ-R8.0    WJ Field Programmer.";
    in.AnswerKey = 'C';
  }
  void TearDown() override { fs::remove_all(dir); }
  void run(std::string_view keys, std::uint16_t port = 0x278) {
    hm.keys.type(keys);
    fp::CodeplugMenu(in, dir.string(), port);
    EXPECT_EQ(hm.keys.left(), 0u);
  }
  std::string file(const std::string& name) {
    std::ifstream f(dir / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Return through all 40 fields of the editor (values kept).
  static std::string Returns(int n) { return std::string(static_cast<std::size_t>(n), '\r'); }
};

TEST_F(CodeplugMenuFixture, HeaderShowsThePortAndDefaultsShowTheirContent) {
  run("E" + Returns(40) + "M", 0x3BC);
  EXPECT_EQ(in.screen().rowTrimmed(0).substr(49), "<< Codeplug K300472B8 >>");
  EXPECT_EQ(in.screen().rowText(1).substr(69, 4), "LPT3");
  EXPECT_EQ(in.screen().rowTrimmed(17).substr(27), "00 01 00 54 00 01 FF FF 00 FF FF FF FF FF FF FF");
  EXPECT_EQ(in.AnswerKey, '@');
}

TEST_F(CodeplugMenuFixture, StoreAndLoadRestoreAllFortyFields) {
  // CNU 1000, CGE 3, CGD A, CH1 5, CH3 12, code digit 1 "1"; then back to the codeplug menu
  std::string edit = "E" "1000\r" "3\r" "A\r" "5 \r" "\r" "12\r" + Returns(6) + "1\r" + Returns(27) + "C";
  run(edit + "S" "plug1\r" "M");
  std::string stored = file("PLUG1.plg");
  EXPECT_EQ(stored.substr(0, 22), "1000\r\n3\r\nA\r\n5\r\nN\r\n12\r\n");
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 40);
  // A fresh menu starts from the defaults; loading brings the values back, the next edit shows them.
  in.AnswerKey = 'C';
  run("L" "plug1\r" "E" + Returns(40) + "M");
  EXPECT_EQ(in.screen().rowTrimmed(17).substr(27), "00 01 00 64 03 E8 A3 FF 02 05 0C FF 1F FF FF FF");
}

TEST_F(CodeplugMenuFixture, AMissingFileSaysWrongFilename) {
  run("L" "nothere\r" "x" "M");
  EXPECT_EQ(in.AnswerKey, '@');
}

TEST_F(CodeplugMenuFixture, ValuesAreTrimmedAndUpperCasedWhateverTheSwitchesWereLeftAt) {
  // The order entry left with Menu on its comment screen leaves both switches off.
  in.TrimInput = false;
  in.UpperInput = false;
  // CNU "12", CGE typed as "a", CH1 "5", everything else as shown.
  run("E" "12  \r" "a\r" "\r" "5\r" + Returns(8) + Returns(28) + "M");
  EXPECT_EQ(in.screen().rowTrimmed(17).substr(27), "00 01 00 54 00 0C FA FF 01 05 FF FF FF FF FF FF");
  EXPECT_EQ(in.screen().rowTrimmed(18).substr(27), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
  EXPECT_EQ(in.screen().rowTrimmed(6), "CH1= 5                1   2   3   4   5   6   7   8   9  10  11  12  13  14");
}

// A keyboard that notes what the status row shows each time a key is read.
struct StatusWatchingKeyboard : plat::ScriptedKeyboard {
  plat::Screen* screen = nullptr;
  std::vector<std::string> statusRows;
  plat::Key read() override {
    statusRows.push_back(screen->rowTrimmed(24));
    return ScriptedKeyboard::read();
  }
};

TEST(CodeplugMenuNames, WithoutANameNothingIsStoredOrLoaded) {
  StatusWatchingKeyboard keys;
  plat::FakeClock clock;
  plat::RecordingSpeaker speaker;
  plat::Machine machine{keys, clock, speaker};
  keys.screen = &machine.screen;
  fp::Inputs in{machine};
  const fs::path dir = fs::temp_directory_path() / ("rzn-plug-noname-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / ".plg") << "9999\r\n";  // a file without a name is never taken

  // Esc at both name prompts keeps the empty name of a fresh menu; blanks typed give none too.
  keys.press(plat::Key::Char('S')).press(plat::key::Esc).type("x");
  keys.type("L").press(plat::key::Esc).type("x");
  keys.type("S" "        \r" "x" "M");
  fp::CodeplugMenu(in, dir.string(), 0x278);

  std::vector<std::string> messages;
  for (const std::string& row : keys.statusRows)
    if (row == "Can not write to disk!" || row == "--- wrong filename ---") messages.push_back(row);
  EXPECT_EQ(messages, (std::vector<std::string>{"Can not write to disk!", "--- wrong filename ---",
                                                "Can not write to disk!"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
  std::ifstream kept(dir / ".plg");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "9999\r");
  EXPECT_EQ(keys.left(), 0u);
  fs::remove_all(dir);
}

TEST_F(CodeplugMenuFixture, ADataPathWithUmlautsReachesItsFolder) {
  fs::create_directory(dir / "M\xC3\xBCller");  // "Müller", as Linux holds it
  hm.keys.type("S" "plug2\r" "M");
  fp::CodeplugMenu(in, dir.string() + "/M\x81ller", 0x278);  // as the program holds it
  EXPECT_TRUE(fs::exists(dir / "M\xC3\xBCller" / "PLUG2.plg"));
  EXPECT_EQ(hm.keys.left(), 0u);
}

TEST_F(CodeplugMenuFixture, AFileThatCannotBeWrittenSaysSo) {
  fs::remove_all(dir);
  run("S" "\r" "x" "M");
  EXPECT_FALSE(fs::exists(dir / "Temp.plg"));
}

TEST_F(CodeplugMenuFixture, DiskErrorsNameTheFileAndTheReasonOnTheRowAbove) {
  const struct {
    std::string keys, status, detail;
  } cases[] = {
      {"L" "nothere\r", "--- wrong filename ---", "/NOTHERE.plg: No such file or directory"},
      {"S" "gone/p\r", "Can not write to disk!", "/GONE/P.plg: No such file or directory"},
  };
  for (const auto& c : cases) {
    hm.keys.type(c.keys);
    EXPECT_THROW(fp::CodeplugMenu(in, dir.string(), 0x278), plat::KeyScriptExhausted);
    EXPECT_EQ(in.screen().rowTrimmed(24), c.status);
    EXPECT_EQ(in.screen().rowTrimmed(23), dir.string() + c.detail);
  }
}

}  // namespace
