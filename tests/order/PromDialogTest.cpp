// The image file prompts (DISK G and P) and the calculation driver, headless: scripted keys,
// the status row read at every key the program waits for, files in a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "order/FieldPrg.h"
#include "order/PromDriver.h"
#include "order/PromFileDialog.h"
#include "image/ImageFile.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Keys from a script; before each key it notes what the status row shows.
class WatchingKeyboard : public plat::ScriptedKeyboard {
 public:
  // The rows are noted before the key is fetched, so a prompt is recorded even when the script is
  // empty and the base class throws.
  plat::Key read() override {
    if (screen) {
      statusRows.push_back(screen->rowTrimmed(plat::Screen::Rows - 1));
      rowsAbove.push_back(screen->rowTrimmed(plat::Screen::Rows - 2));
    }
    return ScriptedKeyboard::read();
  }
  // Null until the fixture sets it, because the machine that owns the screen is built from this
  // keyboard. Without it nothing is recorded.
  const plat::Screen* screen = nullptr;
  // Entry i here and in rowsAbove belong to the same key, which AboveAt() relies on.
  std::vector<std::string> statusRows;
  std::vector<std::string> rowsAbove;  // the row above the status row, at the same keys
};

// Scripted keys, a screen watched at each key and a folder of its own for every test.
struct Dialog : ::testing::Test {
  Dialog() {
    keys.screen = &machine.screen;
    // Short: the data path holds at most 40 characters.
    static int count = 0;
    // The process number keeps parallel runs apart, the counter the tests of one run.
    dir = fs::temp_directory_path() / ("rznobj" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    fs::create_directories(dir);
    s.DataPath = dir.string();
  }
  // A path too long for the field would be cut and lead to another folder, so the test stops here.
  // The check is not in the constructor because ASSERT_EQ returns from its function, which a
  // constructor does not allow.
  void SetUp() override { ASSERT_EQ(s.DataPath.view(), dir.string()); }
  ~Dialog() override { fs::remove_all(dir); }

  void Type(std::string_view text) { keys.type(text); }
  // A missing file gives an empty vector, which differs from any full image.
  std::vector<std::uint8_t> ReadBack(const std::string& name) const {
    std::ifstream f(dir / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream f(dir / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Not sorted: the tests here compare the result with one name at most.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
  // The row above the status row when the status row showed `status`.
  std::string AboveAt(std::string_view status) const {
    // Needs the exact status row and takes its first showing. The text returned otherwise makes a
    // failed comparison tell which message was missing.
    for (std::size_t i = 0; i < keys.statusRows.size(); ++i)
      if (keys.statusRows[i] == status) return keys.rowsAbove[i];
    return "(not shown: " + std::string(status) + ")";
  }
  // Here a part of the row is enough, unlike in AboveAt().
  bool Saw(std::string_view text) const {
    for (const auto& row : keys.statusRows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  // The order counts: machine is built from keys, clock and speaker, and s from machine.
  WatchingKeyboard keys;
  plat::FakeClock clock;
  plat::RecordingSpeaker speaker;
  plat::Machine machine{keys, clock, speaker};
  FieldPrg s{machine};
  fs::path dir;
};

// Mixing in the high part of the address makes the 256-byte pages differ: 0005H holds 05, 0105H
// holds 04. A page read or written in the wrong place is therefore noticed.
PromImage Pattern() {
  PromImage p;
  for (std::size_t i = 0; i < PromSize; ++i) p.bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
  return p;
}

TEST_F(Dialog, PutWritesTheWholeImage) {
  s.prom = Pattern();
  Type("YTEMP\r");
  PutPromData(s);
  // The whole file is compared, so its length is checked too.
  EXPECT_EQ(ReadBack("TEMP.OBJ"), ImageFileBytes(s.prom));
  EXPECT_EQ(s.FileName, "TEMP");
  EXPECT_TRUE(Saw("Save promdata on disk?   (Y/N)"));
  EXPECT_TRUE(Saw("Write: Name?  (without .obj)"));
  EXPECT_EQ(machine.screen.rowTrimmed(24), "");
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(Dialog, PutRepeatsTheQuestionAndNoSavesNothing) {
  Type("xqn");
  PutPromData(s);
  // One status row for each key: x and q each bring the question back, n ends it.
  EXPECT_EQ(keys.statusRows.size(), 3u);
  EXPECT_TRUE(Files().empty());
}

TEST_F(Dialog, PutReplacesAFileOfAnyCaseUnderItsOwnName) {
  WriteFile("temp.obj", std::vector<std::uint8_t>(10, 0x00));
  s.FileName = "TEMP";
  Type("y\r");  // lower case y counts; Return keeps the name offered
  PutPromData(s);
  // The file found keeps its small letters, and no second one in capitals appears beside it.
  EXPECT_EQ(Files(), (std::vector<std::string>{"temp.obj"}));
  EXPECT_EQ(ReadBack("temp.obj"), ImageFileBytes(s.prom));
}

TEST_F(Dialog, PutWithAnEmptyNameDoesNothing) {
  Type("Y\r");  // the eight blanks of the start come back empty
  PutPromData(s);
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(s.FileName.empty());
}

TEST_F(Dialog, EscOnTheBlankNameOfTheStartWritesAndReadsNothing) {
  // Esc keeps the eight blanks of the start: they name no file, so nothing is written under a
  // name of blanks and nothing is read.
  WriteFile("        .OBJ", ImageFileBytes(Pattern()));
  Type("Y\x1b");
  PutPromData(s);
  // This file is the one that would be hit if the blanks were used as a name: a write would
  // replace the pattern by the blank image in s.prom, and the read below would load the pattern.
  EXPECT_EQ(ReadBack("        .OBJ"), ImageFileBytes(Pattern()));
  EXPECT_EQ(Files(), (std::vector<std::string>{"        .OBJ"}));
  Type("\x1b");
  GetPromData(s);
  EXPECT_EQ(s.prom, PromImage{});
  EXPECT_EQ(s.FileName, "        ");
  EXPECT_FALSE(Saw("Writing <"));
  EXPECT_FALSE(Saw("reading <"));
  EXPECT_EQ(machine.screen.rowTrimmed(24), "");
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(Dialog, PutThatCannotWriteSaysSo) {
  s.DataPath = (dir / "missing").string();
  // The longer path must still fit into the field, or the failure would have another cause than
  // the missing folder.
  ASSERT_EQ(s.DataPath.view(), (dir / "missing").string());
  // The last blank answers the error message.
  Type("YTEMP\r ");
  PutPromData(s);
  EXPECT_TRUE(Saw("< unable to write promdata to disk >"));
  EXPECT_EQ(AboveAt("< unable to write promdata to disk >"), (dir / "missing/TEMP.OBJ: No such file or directory").string());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(machine.screen.rowTrimmed(24), "");
}

TEST_F(Dialog, GetReadsAFileWhateverTheCaseOfItsName) {
  const PromImage p = Pattern();
  WriteFile("Temp.obj", ImageFileBytes(p));
  Type("temp\r");
  GetPromData(s);
  EXPECT_EQ(s.prom, p);
  // The name typed in small letters is kept in capitals, not in the spelling of the file found.
  EXPECT_EQ(s.FileName, "TEMP");
  EXPECT_TRUE(Saw("File to be read?  (without .obj)"));
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(machine.screen.rowTrimmed(24), "");
}

TEST_F(Dialog, GetOfAMissingFile) {
  Type("ABC\r ");
  GetPromData(s);
  EXPECT_TRUE(Saw("--- wrong filename ---"));
  EXPECT_EQ(AboveAt("--- wrong filename ---"), (dir / "ABC.OBJ: No such file or directory").string());
  // The row above is given back once the key is pressed.
  EXPECT_EQ(machine.screen.rowTrimmed(23), "");
  EXPECT_EQ(s.prom, PromImage{});
  // The name stays although no such file was found.
  EXPECT_EQ(s.FileName, "ABC");
}

TEST_F(Dialog, GetOfAShortFileSaysSoAndKeepsWhatWasRead) {
  // 300 bytes fill 0000H to 012BH. The byte at 012CH is the first one not read and must still be
  // FF.
  std::vector<std::uint8_t> bytes(300, 0x5A);
  WriteFile("SHORT.OBJ", bytes);
  Type("SHORT\r ");
  GetPromData(s);
  EXPECT_TRUE(Saw("- file too short -"));
  EXPECT_EQ(AboveAt("- file too short -"), (dir / "SHORT.OBJ: 300 of 2048 bytes").string());
  EXPECT_EQ(s.prom.get8(0x012B), 0x5A);
  EXPECT_EQ(s.prom.get8(0x012C), 0xFF);
}

TEST_F(Dialog, GetOfALongFileTakesTheFirst2048Bytes) {
  std::vector<std::uint8_t> bytes = ImageFileBytes(Pattern());
  // Adds 2952 zero bytes behind the 2048 of the image.
  bytes.resize(5000, 0x00);
  WriteFile("LONG.OBJ", bytes);
  Type("LONG\r");  // no key left for a message: a message would end the test
  GetPromData(s);
  EXPECT_EQ(s.prom, Pattern());
}

TEST_F(Dialog, GetWithAnEmptyNameReadsNothing) {
  // Return on the blank name must not fall back to this file; if it did, the pattern would show up
  // in the image.
  WriteFile("TEMP.OBJ", ImageFileBytes(Pattern()));
  Type("\r");
  GetPromData(s);
  EXPECT_EQ(s.prom, PromImage{});
}

TEST_F(Dialog, PutThenGetGivesTheSameImage) {
  s.prom = Pattern();
  Type("YROUND\r");
  PutPromData(s);
  // Blanked in between, so that the pattern can only come back from the file.
  s.prom = PromImage{};
  Type("\r");  // the name last given is offered
  GetPromData(s);
  EXPECT_EQ(s.prom, Pattern());
}

TEST_F(Dialog, CalculationOnTheScreen) {
  s.order.TYP = "RZN6112S25CxL";
  s.order.Channel(1).CHF = "1";
  s.order.Channel(1).RXF = 140.4875 + FrequencyOffset;  // asks for the crystal
  s.order.Channel(1).TXF = 140.4875 + FrequencyOffset;
  // The single key answers the crystal question, in small letters. A further message would find no
  // key and end the test with an exception.
  Type("a");
  RunPromCalculation(s);
  // Set once the calculation has run to its end; leaving it early with F10 does not set it.
  EXPECT_TRUE(s.OrderPresent);
  EXPECT_TRUE(Saw("Always Selfquieting! Take what?   (S)td / (A)lternative"));
  EXPECT_EQ(s.prom.get8(0x0026), 0x01);
  EXPECT_EQ(s.prom.sum(), 0x00);
  EXPECT_EQ(machine.screen.rowTrimmed(0), "*** PROMCALCULATIONS RZN6000-Package WJ ***");
  EXPECT_EQ(machine.screen.rowTrimmed(2), "- GENERAL DEFINITIONS");
  EXPECT_EQ(machine.screen.rowTrimmed(6), "- CHANNEL DEFINITION");
  EXPECT_EQ(machine.screen.rowTrimmed(7), "  Reference-Xtal:   7.375000");
}

TEST_F(Dialog, EachCalculationMessageShowsItsPlaceOnTheRowAbove) {
  s.order.TYP = "RZN6112S25CxL";
  for (int c : {1, 2}) {
    // The CHF texts differ from the channel numbers, so the place shown must name both correctly.
    s.order.Channel(c).CHF = c == 1 ? "4" : "12";
    s.order.Channel(c).RXF = 151.0 + FrequencyOffset;
    // Channel 1 stays in range in both directions; channel 2 leaves it just on the transmit side,
    // which the place has to say.
    s.order.Channel(c).TXF = (c == 1 ? 151.0 : 500.0) + FrequencyOffset;
  }
  s.order.IOL = "7";
  // More keys than the two expected messages need; what is left over is not checked.
  Type(std::string(10, ' '));  // a key for each message
  RunPromCalculation(s);
  struct Shown {
    std::string message, place;
  };
  const Shown expected[] = {
      {"ERROR:  IOL not in [1..2]", "[IOL]"},
      {"ERROR:  Frequency not in any Band-Range !!!", "[channel 2 (CHF 12), transmit]"},
  };
  for (const Shown& e : expected) {
    bool seen = false;
    for (std::size_t k = 0; k < keys.statusRows.size(); ++k)
      if (keys.statusRows[k] == e.message) {
        seen = true;
        // Just the end of the row is compared, so other text may stand before the place.
        EXPECT_TRUE(keys.rowsAbove[k].ends_with(e.place)) << keys.rowsAbove[k];
      }
    EXPECT_TRUE(seen) << e.message;
  }
  // The row is given back after each message.
  EXPECT_EQ(machine.screen.rowTrimmed(plat::Screen::Rows - 2).find('['), std::string::npos);
}

TEST_F(Dialog, F10AtAMessageOfTheCalculationEndsTheProgram) {
  s.order.IOL = "7";
  // F10 is not a character, so it is entered with press instead of type.
  keys.press(plat::key::F10);
  // The exit leaves the calculation at its first message, before the order is marked as present.
  EXPECT_THROW(RunPromCalculation(s), plat::ProgramExit);
  EXPECT_TRUE(Saw("ERROR:  IOL not in [1..2]"));
  EXPECT_FALSE(s.OrderPresent);
}

}  // namespace
}  // namespace fp
