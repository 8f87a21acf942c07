/*
 * Checks the text screen in memory: writing and scrolling inside a window, clearing with an
 * attribute, and counting bells.
 */
#include <gtest/gtest.h>

#include "platform/Screen.h"

namespace {

TEST(Screen, WritesAndWrapsAndScrollsInsideItsWindow) {
  plat::Screen s;
  s.setWindow(0, 0, 1, 79);  // the two help rows
  // A bare "\n" goes down but keeps the column: "first" ends at column 5, so "second" starts
  // there.
  s.write("first\nsecond");
  EXPECT_EQ(s.rowTrimmed(0), "first");
  EXPECT_EQ(s.rowTrimmed(1), "     second");
  s.write("\r\nthird");  // a third row scrolls the window, not the screen
  EXPECT_EQ(s.rowTrimmed(0), "     second");
  EXPECT_EQ(s.rowTrimmed(1), "third");
  EXPECT_EQ(s.rowTrimmed(2), "");
}

TEST(Screen, ClearUsesTheCurrentAttribute) {
  plat::Screen s;
  s.setAttr(plat::MakeAttr(15, 1));
  s.clear();
  // Foreground 15 plus 16 x background 1 gives 1FH, here in the last cell of 25 x 80.
  EXPECT_EQ(s.cell(24, 79).attr, 0x1F);
  EXPECT_EQ(s.row(), 0);
  EXPECT_EQ(s.col(), 0);
}

TEST(Screen, BellIsCountedNotDrawn) {
  plat::Screen s;
  s.write("a\x07" "b");
  EXPECT_EQ(s.bells(), 1);
  EXPECT_EQ(s.rowTrimmed(0), "ab");
}

}  // namespace
