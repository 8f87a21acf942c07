// The HELP.DAT that the package ships: a text for every help number the screens use, each
// fitting the two help rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/Inputs.h"
#include "platform/Files.h"
#include "platform/Machine.h"

namespace {

// Kept by hand: a number given to a screen must be added here too, or its missing text goes
// unnoticed. Both ends of a range belong to it, so range(43, 49) adds seven numbers.
std::vector<int> HelpNumbersInUse() {
  std::vector<int> n{0};
  auto range = [&](int a, int b) {
    for (int i = a; i <= b; ++i) n.push_back(i);
  };
  range(2, 41);
  range(43, 49);
  n.insert(n.end(), {57, 58, 62});
  range(66, 70);
  range(73, 75);
  range(80, 87);
  range(90, 93);
  return n;
}

TEST(ShippedHelp, EveryHelpNumberInUseHasATextThatFitsTwoRows) {
  const std::string path = std::string(RZN_SOURCE_DIR) + "/data/HELP.DAT";
  plat::ReadResult file = plat::ReadFile(path, 1 << 20);
  ASSERT_TRUE(file.ok) << path;
  std::string text(file.data.begin(), file.data.end());
  // HelpText cuts a line after 255 characters, key included, so a longer one would lose its end.
  for (const std::string& line : plat::SplitLines(text)) EXPECT_LE(line.size(), 255u) << line;
  std::size_t lf = 0, crlf = 0;
  // The comma keeps both counts under the if. A line feed at index 0 has nothing before it and
  // counts as bare.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ++lf, crlf += i > 0 && text[i - 1] == '\r';
  EXPECT_EQ(lf, crlf) << "lines end with CR LF";

  plat::HeadlessMachine hm;
  fp::Inputs in{hm.machine};
  in.helpDataDir = std::string(RZN_SOURCE_DIR) + "/data";
  for (int n : HelpNumbersInUse()) {
    std::string help = in.HelpText(n);
    EXPECT_NE(help, fp::Inputs::NoHelpText) << n;
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t at; (at = help.find('@', start)) != std::string::npos; start = at + 1)
      rows.push_back(help.substr(start, at - start));
    // What follows the last '@' is a row too, so a text without '@' gives one row and "a@b" two.
    rows.push_back(help.substr(start));
    EXPECT_LE(rows.size(), 2u) << n << ": " << help;
    for (const std::string& r : rows) EXPECT_LE(r.size(), 80u) << n << ": " << r;
  }
}

}  // namespace
