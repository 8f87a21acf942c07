// The layers of the source tree, as the README's Layout table states them: each folder's
// "May use" set, checked against every include and every library a CMakeLists.txt links.
//
// - A row names the folders it may use; "and what they use" adds what those may use, "the
//   libraries above" every folder above it. Other words (the C++ library, ncursesw, ...) name
//   no folder. A row may name only folders above it, so that no arrow points upward and none
//   closes a circle.
// - tests/<folder>/ and bench/<folder>/ may use their folder and everything that folder uses,
//   however deep, sim/ (the devices they run against) and testkit/ (the rigs they share);
//   tests/<folder>/ also the test helpers of those folders (tests/<f>/ and the files at the top
//   of tests/), bench/<folder>/ those of bench/. A benchmark uses no file of tests/.
// - A row of a second table, "| `tests/check/` | burn, link (why) |", lets a test folder use
//   more (and what that uses), for the few tests of a folder that run inside the folders above it.
// - tests/e2e/, tests/fuzz/ and tests/layout/ take whole programs apart: every folder and the
//   test helpers.
// - Every include form counts: `#  include`, "../x/y.h", "y.h" beside the file, <x/y.h> of a
//   project folder.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

struct Rules {
  std::vector<std::string> folders;                     // in the order of the table
  std::map<std::string, std::set<std::string>> mayUse;  // folder -> what it may include
  std::map<std::string, std::set<std::string>> alsoUse;  // "tests/check" -> folders beyond its own
  std::vector<std::string> faults;                      // the table itself: unknown or upward names
};

// Reads the rows of the table under "## Layout" of the README.
Rules ReadLayoutTable(std::string_view readme);

// The files of a tree by their path from its top ("burn/BusDriver.cpp"), with their text.
using Tree = std::map<std::string, std::string>;

// The .h, .cpp, .cc and CMakeLists.txt files of the folders of a source tree (build folders left out).
Tree ReadTree(const std::filesystem::path& top);

// One forbidden arrow: "burn/BusDriver.cpp:12 includes decode/, which burn/ may not use".
struct Arrow {
  std::string file;
  int line = 0;
  std::string from, to;  // "burn", "decode"; "tests/link", "tests/burn"
  std::string what;      // the message
};

// Includes and links no row allows, a folder with no row; and a library a folder's
// CMakeLists.txt links though no file beside it includes anything of that library's folder.
std::vector<Arrow> ForbiddenArrows(const Tree& tree, const Rules& rules);

}  // namespace layout
