// F1 in each field of the entry screens shows the help text of the field's number: a HELP.DAT
// whose every entry names its own number tells which one a field asked for.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <utility>
#include <vector>

#include "EntryFixture.h"

namespace fp::test {
namespace {

namespace fs = std::filesystem;

// Writes HELP.DAT into a directory of its own and removes both at the end, so the object must
// outlive the walks that read it.
class HelpFile {
 public:
  HelpFile() {
    // The process number keeps test processes running at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("rzn_entry_help_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream f(dir_ / "HELP.DAT", std::ios::binary);
    // Entry 7 becomes the line "007=help 007". The range 0 to 99 covers the numbers expected
    // below, the highest being 87.
    for (int n = 0; n < 100; ++n) {
      char line[32];
      std::snprintf(line, sizeof line, "%03d=help %03d\r\n", n, n);
      f << line;
    }
  }
  ~HelpFile() {
    // Given an error_code, remove_all reports a file error there instead of throwing it out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

using Setup = std::function<void(Entry&)>;
using Screen = std::function<void(FieldPrg&)>;

// The help numbers of the fields a screen asks in turn: keys that fill each field, and the
// number F1 must show in it.
struct Walk {
  std::string name;
  Setup setup;
  Screen screen;
  // The number is checked before the keys beside it are typed. Keys that fill several fields at
  // once leave only the first of them checked.
  std::vector<std::pair<std::string, int>> fields;
};

void NoSetup(Entry&) {}

// Presses F1 in every field of the walk, on a fresh program each time.
void CheckHelpNumbers(const HelpFile& help, const Walk& w) {
  // Keys of the entries already checked: for the third one, a fresh program gets the keys of the
  // first two, then F1.
  std::string before;
  for (const auto& [keys, number] : w.fields) {
    Entry e;
    e.s.in.helpDataDir = help.dir();
    w.setup(e);
    e.Keys(before);
    e.Press(plat::key::F1);
    e.RunUntilKeysEnd([&] { w.screen(e.s); });  // the help waits for its key
    char expected[16];
    std::snprintf(expected, sizeof expected, "help %03d", number);
    EXPECT_EQ(e.Row(1), expected) << w.name << ", field after keys \"" << before << "\"";
    before += keys;
  }
}

const std::string R = "\r";

TEST(HelpNumbers, CommentsAndGeneralScreens) {
  HelpFile help;
  // Esc on the empty second line skips the third, so the last entry is the PROM text.
  CheckHelpNumbers(help, {"comments", NoSetup, [](FieldPrg& s) { CommentsScreen(s); },
                          {{"x\r", 0}, {"\x1b", 0}, {R, 0}}});
  Walk general{"general", NoSetup, [](FieldPrg& s) { GeneralScreen(s); }, {}};
  // Same order as the fields in GeneralKeys. The two 5s are options A and B of the default type;
  // with band digit 7 they show 4, as the next walk checks.
  for (int n : {2, 7, 3, 5, 5, 6, 8, 10, 11, 9, 39, 49, 12, 33, 40, 41, 15, 38, 34, 24, 43, 44,
                35, 36, 13, 37, 14})
    general.fields.emplace_back(R, n);
  CheckHelpNumbers(help, general);
  CheckHelpNumbers(help, {"band 7 options", [](Entry& e) { e.o.TYP = "RZN6772S25CxL"; },
                          [](FieldPrg& s) { GeneralScreen(s); },
                          {{R, 2}, {R, 7}, {R, 3}, {"L\r", 4}, {"H\r", 4}}});
}

TEST(HelpNumbers, ChannelScreen) {
  HelpFile help;
  CheckHelpNumbers(help, {"channel", NoSetup,
                          [](FieldPrg& s) {
                            int last = 0;
                            ChannelScreen(s, last);
                          },
                          {{"1\r", 80}, {Put("150", 10), 81}, {R, 82}, {R, 83}, {R, 84}, {R, 85},
                           {R, 86}, {R, 87}}});
}

TEST(HelpNumbers, PersonalityFirstScreen) {
  HelpFile help;
  // Some answers are needed to have the later fields asked at all: Y puts the personality in use,
  // BZV brings the fields from PRE on, and Y for DTM brings PAU. The pair 22, 23 comes three
  // times, for PTA, TKA and SKA, each with the PLG field after it.
  CheckHelpNumbers(help, {"personality", NoSetup, [](FieldPrg& s) { PersonalityFirstScreen(s, 1); },
                          {{"Y\r", 0},  {R, 16},         {R, 17},      {R, 18},      {R, 19},
                           {R, 20},     {R, 21},         {R, 22},      {R, 23},      {R, 22},
                           {R, 23},     {R, 22},         {R, 23},      {R, 25},      {"BZV\r", 26},
                           {R, 28},     {R, 29},         {R, 27},      {"Y\r", 46},  {R, 45},
                           {"5\r", 30}, {Put("1", 8), 31}, {R, 32}}});
}

TEST(HelpNumbers, TelegramScreens) {
  HelpFile help;
  const Screen transmit = [](FieldPrg& s) { TransmitScreen(s, 0); };
  // The digits' help follows the telegram's tone system.
  const std::pair<std::string, int> digitHelps[] = {{"S", 57}, {"BZV", 58}, {"BEE", 62}, {"DTM", 66}};
  // Two digit fields are tried for each tone system, one taking "1" and one the N that ends the
  // digits; the field after them shows 70 in each case.
  for (const auto& [ton, number] : digitHelps)
    CheckHelpNumbers(help, {"ENC digits " + ton,
                            [ton](Entry& e) { e.o.Sps[0].Tel[Tg::ENC].TON = ton; }, transmit,
                            {{Put("1", 3), number}, {Put("N", 3), number}, {R, 70}}});
  // Answering STF and then TTF in the fields with help 73 brings 74 and 75 again each time.
  CheckHelpNumbers(help, {"ENC", NoSetup, transmit,
                          {{Put("1", 3), 57}, {Put("N", 3), 57}, {R, 70}, {R, 74}, {R, 75},
                           {"STF\r", 73}, {R, 74}, {R, 75}, {"TTF\r", 73}, {R, 74}, {R, 75}}});
  // Return leaves the first four telegrams out of use. The fifth is filled by a single entry, so
  // F1 is tried only in its first digit before the walk moves on to 66.
  CheckHelpNumbers(help, {"IDT and ACT", NoSetup, transmit,
                          {{R, 57}, {R, 57}, {R, 57}, {R, 57}, {Put("1", 3) + Put("N", 3) + "\r\r\r\r", 57},
                           {R, 66}, {R, 57}, {R, 57}, {R, 57}, {R, 47}}});
  CheckHelpNumbers(help, {"receive", NoSetup, [](FieldPrg& s) { ReceiveScreen(s, 0); },
                          {{Put("1", 3) + Put("N", 3), 57}, {R, 73}, {R, 57}, {R, 48}, {R, 57},
                           {Put("1", 3) + Put("N", 3) + R, 57}, {R, 67}, {R, 68}, {R, 69}}});
}

}  // namespace
}  // namespace fp::test
