// Texts fitted into the rows of the screen: wrapped at blanks, cut from the left.
#include <gtest/gtest.h>

#include "text/TextFit.h"

namespace {

using Rows = std::vector<std::string>;

// Blanks at a break are dropped, those inside a row stay: at width 15 "Written 01 02" fills 13 and
// "read back" starts the next row. The rest of a broken word shares its row with what follows, as
// in "ijkl xy".
TEST(TextFit, WrapsAtBlanksAndBreaksOnlyAWordLongerThanARow) {
  struct Case {
    const char* text;
    std::size_t width;
    Rows rows;
  } cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"Written 01 02   read back 01 FF", 40, {"Written 01 02   read back 01 FF"}},
      {"Written 01 02   read back", 15, {"Written 01 02", "read back"}},
      {"cannot be used: /dev/serial/by-id/usb-FTDI", 16, {"cannot be used:", "/dev/serial/by-i", "d/usb-FTDI"}},
      {"  blanks  around  ", 20, {"blanks  around"}},
      {"abcdefghijkl xy", 8, {"abcdefgh", "ijkl xy"}},
      {"12345678 9", 8, {"12345678", "9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fp::WrapWords(c.text, c.width), c.rows) << c.text;
}

TEST(TextFit, CutsFromTheLeftKeepingTheFileName) {
  EXPECT_EQ(fp::CutLeft("/data/F123.obj", 20), "/data/F123.obj");
  // Three dots and the last 12 characters make 15.
  EXPECT_EQ(fp::CutLeft("/home/service/orders/customer/F123.obj", 15), "...mer/F123.obj");
  EXPECT_EQ(fp::CutLeft("/home/service/orders/customer/F123.obj", 15).size(), 15u);
  // Too narrow for three dots, so the dots themselves are cut to the width.
  EXPECT_EQ(fp::CutLeft("abcdef", 2), "..");
}

}  // namespace
