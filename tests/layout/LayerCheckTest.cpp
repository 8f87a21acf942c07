// The layers of the source tree against the README's Layout table: the tree itself, and small
// trees that show each kind of wrong arrow is caught.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/layout/LayerCheck.h"

namespace layout {
namespace {

// The real README is both the rules the whole tree is checked against and the rules for the small
// made-up trees below, so changing a row there can change what those cases expect. A file that
// cannot be opened gives an empty text, not an error.
std::string Readme() {
  std::ifstream f(std::string(RZN_SOURCE_DIR) + "/README.md", std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

// Joins the messages one per line, so no arrows give an empty string. The link test searches this
// text; the other tests only print it when they fail.
std::string Messages(const std::vector<Arrow>& arrows) {
  std::string all;
  for (const auto& a : arrows) all += a.what + "\n";
  return all;
}

TEST(Layout, TheReadmeTableNamesOnlyFoldersAboveEachRow) {
  const Rules rules = ReadLayoutTable(Readme());
  // An empty or unread table would also have no faults, so without this lower bound the next check
  // could pass on nothing.
  EXPECT_GE(rules.folders.size(), 15u);
  // front() is only evaluated when the check fails, which is when faults has an entry; on an empty
  // list it would be undefined.
  EXPECT_TRUE(rules.faults.empty()) << rules.faults.front();
}

TEST(Layout, EveryIncludeAndLinkOfTheTreeIsAllowedByTheReadme) {
  const auto arrows = ForbiddenArrows(ReadTree(RZN_SOURCE_DIR), ReadLayoutTable(Readme()));
  EXPECT_TRUE(arrows.empty()) << Messages(arrows);
}

// image/ names radio/, whose row comes after it, and this gives the one fault. For radio/, text/
// stands above and "the C++ library" names no folder, so neither adds a fault.
TEST(Layout, ARowMayNameOnlyFoldersAboveIt) {
  const Rules rules = ReadLayoutTable(
      "## Layout\n"
      "| Folder | Holds | May use |\n|---|---|---|\n"
      "| `text/` | texts | nothing |\n"
      "| `image/` | the image | text, radio |\n"
      "| `radio/` | radio types | text, the C++ library |\n");
  // Stops the test here on a wrong count, since the next line reads faults[0].
  ASSERT_EQ(rules.faults.size(), 1u);
  EXPECT_EQ(rules.faults[0], "image/ names radio/, which is not above it in the table");
  // A folder is always in its own set, though its row does not say so.
  EXPECT_EQ(rules.mayUse.at("radio"), (std::set<std::string>{"radio", "text"}));
}

TEST(Layout, WhatTheyUseAndTheLibrariesAboveWiden) {
  const Rules rules = ReadLayoutTable(
      "## Layout\n"
      "| `text/` | texts | nothing |\n"
      "| `platform/` | the PC | the C++ library, termios |\n"
      "| `input/` | fields | text, platform |\n"
      "| `shell/` | fieldprg | input and what they use |\n"
      "| `tools/` | promtool | the libraries above (promtool runs without a terminal) |\n"
      "## Settings\n"
      "| `ignored/` | not a row of the layout | text |\n");
  EXPECT_EQ(rules.mayUse.at("platform"), (std::set<std::string>{"platform"}));
  // "and what they use" widens by the rows of the folders named: input brings text and platform,
  // and shell itself makes four.
  EXPECT_EQ(rules.mayUse.at("shell"), (std::set<std::string>{"shell", "input", "text", "platform"}));
  // The four folders above and tools itself. The word promtool in the brackets of that row adds
  // nothing.
  EXPECT_EQ(rules.mayUse.at("tools").size(), 5u);
  // The next "## " heading ends the table, so a row of the same shape under Settings is not read.
  EXPECT_EQ(rules.mayUse.count("ignored"), 0u);
}

// One file of a tree, and whether the real README lets it stand.
struct Case {
  const char* path;
  const char* text;
  bool caught;
};

// Each case is one file with its includes, checked on its own against the real README. The
// forbidden ones vary the form as well as the folders: spaces or a tab after the #, a path through
// "../", angle brackets. The allowed ones guard against a check that is too strict.
TEST(Layout, TheArrowsTheReadmeForbidsAreCaughtInEveryIncludeForm) {
  const Case cases[] = {
      {"burn/BurnMain.cpp", "#include \"decode/Decoder.h\"\n", true},
      {"link/Run.cpp", "#  include \"burn/BusDriver.h\"\n", true},
      {"sim/radiosim/main.cpp", "#include \"../../burn/Frame.h\"\n", true},
      {"radio/Types.cpp", "#include <image/Image.h>\n", true},
      {"listing/Lines.cpp", "  #\tinclude \"promcalc/Calc.h\"\n", true},
      {"codeplug/Editor.cpp", "#include \"order/Screens.h\"\n", true},
      {"codeplug/Editor.h", "#include \"image/Image.h\"\n", true},
      {"image/Image.cpp", "#include \"radio/Types.h\"\n", true},
      {"platform/Files.cpp", "#include \"serial/SerialLine.h\"\n", true},
      {"promcalc/Calc.cpp", "#include \"listing/Lines.h\"\n", true},
      {"order/Screens.cpp", "#include \"shell/Menu.h\"\n", true},
      {"console/Keys.cpp", "#include \"burn/Frame.h\"\n", true},
      {"text/Fit.cpp", "#include \"platform/Files.h\"\n", true},
      {"bench/burn/BurnBench.cpp", "#include \"tests/burn/Fixture.h\"\n", true},
      {"bench/decode/DecodeBench.cpp", "#include \"order/Screens.h\"\n", true},
      {"tests/link/RunTest.cpp", "#include \"burn/Frame.h\"\n", true},
      {"tests/radio/TypesTest.cpp", "#include \"tests/image/Fixture.h\"\n", true},
      {"tests/sim/RadioCoreTest.cpp", "#include \"burn/Frame.h\"\n", true},
      {"tests/check/StepsTest.cpp", "#include \"shell/Menu.h\"\n", true},
      {"tests/check/StepsTest.cpp", "#include \"burn/CheckProtocol.h\"\n", false},  // its row of the second table
      {"tests/listing/LinesTest.cpp", "#include \"../promcalc/Orders.h\"\n", true},
      // allowed: the folder's own, its row, beside the file, a test of what the folder uses
      {"burn/BusDriver.cpp", "#include \"BusDriver.h\"\n#include \"console/Keys.h\"\n#include <poll.h>\n", false},
      {"sim/radiosim/main.cpp", "#include \"../pontosim/TtyWire.h\"\n#include \"serial/SerialLine.h\"\n", false},
      {"shell/Menu.cpp", "#include \"orderdata/Order.h\"\n", false},
      {"tests/console/ComPortsTest.cpp", "#include \"tests/serial/ScriptedLine.h\"\n#include \"platform/Files.h\"\n", false},
      {"tests/link/RunTest.cpp", "#include \"sim/pontosim/PontoCore.h\"\n#include \"../ProgramRun.h\"\n", false},
      {"tests/promtool/CalcTest.cpp", "#include \"decode/Decoder.h\"\n", false},
      {"tests/e2e/Run.cpp", "#include \"shell/Menu.h\"\n", false},
      {"bench/promcalc/Bench.cpp", "#include \"bench/promcalc/OrderMix.h\"\n#include \"orderdata/Order.h\"\n", false},
  };
  const Rules rules = ReadLayoutTable(Readme());
  for (const auto& c : cases) {
    // The empty files give the relative includes something to resolve to: "../ProgramRun.h" in
    // tests/link/ is tests/ProgramRun.h, and "BusDriver.h" in burn/ is the header beside it. They
    // include nothing themselves, so no forbidden include can come from them.
    const Tree tree{{c.path, c.text},
                    {"tools/promtool/main.cpp", ""},
                    {"sim/pontosim/TtyWire.h", ""},
                    {"tests/ProgramRun.h", ""},
                    {"bench/promcalc/OrderMix.h", ""},
                    {"burn/BusDriver.h", ""}};
    const auto arrows = ForbiddenArrows(tree, rules);
    // Only whether some arrow was found is compared, not which one or how many; the path, text and
    // messages tell a failed case from the others.
    EXPECT_EQ(!arrows.empty(), c.caught) << c.path << ": " << c.text << Messages(arrows);
  }
}

// The ways around the table a text search misses, each refused with its file and line; and a
// file at the top of bench/ is checked, not a crash.
TEST(Layout, NoFormOfIncludeOrLinkWalksPastTheTable) {
  struct Form {
    const char* what;
    Tree tree;
    const char* says;
  };
  const std::vector<Form> forms = {
      {"a comment between # and include", {{"listing/Lines.cpp", "#/**/include \"promcalc/Calc.h\"\n"}},
       "listing/Lines.cpp:1 includes promcalc/Calc.h"},
      {"an include through a macro",
       {{"listing/Lines.cpp", "#define CALC \"promcalc/Calc.h\"\nint x;\n#include CALC\n"}},
       "listing/Lines.cpp:3 includes promcalc/Calc.h"},
      {"an include split with a backslash", {{"listing/Lines.cpp", "int x;\n#include \\\n  \"promcalc/Calc.h\"\n"}},
       "listing/Lines.cpp:2 includes promcalc/Calc.h"},
      {"an include in an .inc file", {{"listing/Lines.inc", "#include \"promcalc/Calc.h\"\n"}},
       "listing/Lines.inc:1 includes promcalc/Calc.h"},
      {"an extra include path",
       {{"listing/CMakeLists.txt", "rzn_library(listing Lines.cpp)\ntarget_include_directories(listing PRIVATE\n  ${CMAKE_CURRENT_SOURCE_DIR}/../promcalc)\n"}},
       "listing/CMakeLists.txt:2 puts promcalc on the include path: listing/ may not use promcalc/"},
      {"a link through a generator expression",
       {{"promcalc/CMakeLists.txt", "rzn_library(promcalc Calc.cpp)\n"},
        {"listing/CMakeLists.txt", "rzn_library(listing Lines.cpp)\ntarget_link_libraries(listing PRIVATE $<BUILD_INTERFACE:promcalc>)\n"}},
       "listing/CMakeLists.txt:2 links promcalc: listing/ may not use promcalc/"},
      {"link_libraries() for every target",
       {{"promcalc/CMakeLists.txt", "rzn_library(promcalc Calc.cpp)\n"},
        {"listing/CMakeLists.txt", "link_libraries(promcalc)\nrzn_library(listing Lines.cpp)\n"}},
       "listing/CMakeLists.txt:1 links promcalc: listing/ may not use promcalc/"},
      {"a header-only folder without a row as a tunnel",
       {{"tunnel/Calc.h", "#include \"promcalc/Calc.h\"\n"}, {"listing/Lines.cpp", "#include \"tunnel/Calc.h\"\n"}},
       "listing/Lines.cpp:1 includes tunnel/Calc.h: listing/ may not use tunnel/"},
      {"a file at the top of bench/", {{"bench/Main.cpp", "#include \"tests/burn/Fixture.h\"\n"}},
       "bench/Main.cpp:1 includes tests/burn/Fixture.h"},
  };
  const Rules rules = ReadLayoutTable(Readme());
  for (const Form& f : forms) {
    const std::string found = Messages(ForbiddenArrows(f.tree, rules));
    EXPECT_NE(found.find(f.says), std::string::npos) << f.what << ":\n" << found;
  }
  // The tunnel itself is named too, and a top bench file that uses only folders is fine.
  EXPECT_NE(Messages(ForbiddenArrows(forms[7].tree, rules)).find("tunnel/ has no row"), std::string::npos);
  EXPECT_TRUE(ForbiddenArrows({{"bench/Main.cpp", "#include \"orderdata/Order.h\"\n"}}, rules).empty());
}

TEST(Layout, LinksAreCheckedLikeIncludes) {
  const Rules rules = ReadLayoutTable(Readme());
  const Tree tree{
      {"decode/CMakeLists.txt", "rzn_library(decode Decoder.cpp)\n"},
      {"order/CMakeLists.txt", "rzn_library(order Screens.cpp)\n"},
      {"input/CMakeLists.txt", "rzn_library(input Field.cpp)\n"},
      {"burn/CMakeLists.txt", "rzn_library(burn Run.cpp)\ntarget_link_libraries(burn PUBLIC\n  decode)\n"},
      {"tools/promtool/CMakeLists.txt", "rzn_program(promtool main.cpp)\ntarget_link_libraries(promtool PRIVATE decode order input Threads::Threads)\n"},
      {"tools/promtool/main.cpp", "#include \"decode/Decoder.h\"\n"},
  };
  const std::string found = Messages(ForbiddenArrows(tree, rules));
  EXPECT_NE(found.find("burn/CMakeLists.txt:2 links decode: burn/ may not use decode/"), std::string::npos) << found;
  // promtool links decode, order and input, but its main.cpp includes only a header of decode/, so
  // the other two links are reported as needless.
  EXPECT_NE(found.find("links order, but nothing beside it includes anything of order/"), std::string::npos) << found;
  EXPECT_NE(found.find("links input, but nothing beside it includes anything of input/"), std::string::npos) << found;
  // The comma matters: the needless-link message reads "links decode, but", the forbidden one
  // "links decode:". So promtool's link is accepted, and burn's is reported as forbidden only.
  EXPECT_EQ(found.find("links decode,"), std::string::npos) << found;
}

TEST(Layout, AFolderWithoutARowIsNamed) {
  const Tree tree{{"widget/CMakeLists.txt", "rzn_library(widget Rules.cpp)\n"}, {"widget/Rules.cpp", ""}};
  const auto arrows = ForbiddenArrows(tree, ReadLayoutTable(Readme()));
  // Two files of the folder, yet one arrow: a missing row is reported once, not for each file.
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].what, "widget/ has no row in the README's Layout table");
}

}  // namespace
}  // namespace layout
