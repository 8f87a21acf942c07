// A program's help on a terminal of 80 columns.
#include <gtest/gtest.h>

#include <sstream>

#include "text/TextFit.h"

namespace {

// Splits at each '\n' and drops it, so a row's size is what the terminal shows; a final newline
// adds no empty row.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(FitHelp, LongLinesBreakUnderTheirTextAndParagraphsFlowAgain) {
  const std::string help =
      "usage: prog IMAGE.obj            write the image into the radio, and say so when it is done\n"
      "  --radio    the file is a read of a radio (burnunit --read, loadlink --read): its bytes\n"
      "             0000H, 0002H and 0005H are its own\n"
      "A paragraph broken by hand at a width the terminal does not have, so that its lines run on,\n"
      "and on.\n"
      "short\n"
      "\n"
      "  kept  as it stands\n";
  // No width is given, so the default of 79 holds, the bound checked below.
  const std::string fitted = fp::FitHelp(help);
  for (const std::string& l : Lines(fitted)) EXPECT_LE(l.size(), 79u) << l;
  // "short" joins the paragraph because it starts in column 0 as "and on." does; the empty line
  // ends the joining. The --radio entry goes on at column 13, where its text starts.
  EXPECT_EQ(fitted,
            "usage: prog IMAGE.obj            write the image into the radio, and say so\n"
            "                                 when it is done\n"
            "  --radio    the file is a read of a radio (burnunit --read, loadlink --read):\n"
            "             its bytes 0000H, 0002H and 0005H are its own\n"
            "A paragraph broken by hand at a width the terminal does not have, so that its\n"
            "lines run on, and on. short\n"
            "\n"
            "  kept  as it stands\n");
  EXPECT_EQ(fp::FitHelp("fits\n  as it is\n"), "fits\n  as it is\n");
  // No blank to break at: 79 characters, a newline and the other 21 make 101.
  EXPECT_EQ(fp::FitHelp(std::string(100, 'x')).size(), 101u) << "a word longer than a row is cut";
}

}  // namespace
