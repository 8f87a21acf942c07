// "%" formatting of the console texts.
#include <gtest/gtest.h>

#include "console/Console.h"

namespace {

struct Case {
  const char* format;
  std::vector<con::FmtArg> args;
  const char* expected;
};

// The less usual rows: a bar after the percent sign centres the value, and an odd blank goes to
// the right, so 42 in width 7 gets two blanks before and three after. The second bar is plain
// text. In "%8.3d" the precision first makes 007, then the width adds five blanks. In "%05d" the
// sign counts towards the width. Hex digits come out in upper case even for "%x".
TEST(Format, ConversionsAsTheProgramsUseThem) {
  const Case cases[] = {
      {"Programming and Verifying Radio. ( %d bytes ) %s", {2048, "TEMP.OBJ"},
       "Programming and Verifying Radio. ( 2048 bytes ) TEMP.OBJ"},
      {"%02x ", {0x0A}, "0A "},
      {"%02x ", {0xFE}, "FE "},
      {"%02X", {0x5}, "05"},
      {"%x", {0xabc}, "ABC"},
      {"% 4d", {5}, "   5"},
      {"% 4d", {127}, " 127"},
      {"% 4d", {-5}, "  -5"},
      {"%+d", {3}, "+3"},
      {"%05d", {-42}, "-0042"},
      {"%D", {7}, "7"},
      {"%o", {8}, "10"},
      {"%c%c", {'O', 'K'}, "OK"},
      {"%.2s|", {"abc"}, "ab|"},
      {"%-5s|", {"ab"}, "ab   |"},
      {"%|6s|", {"ab"}, "  ab  |"},
      {"%|7d|", {42}, "  42   |"},
      {"%8.3d", {7}, "     007"},
  };
  for (const auto& c : cases) EXPECT_EQ(con::FormatText(c.format, c.args), c.expected) << c.format;
}

// Without the l only the low 16 bits count: 40000 - 65536 = -25536, and 12345H keeps 2345H. With
// it the value has 32 bits, so -1 as unsigned is 4294967295.
TEST(Format, NumbersAreSixteenBitsUnlessMarkedLong) {
  const Case cases[] = {
      {"%u", {-1}, "65535"},     {"%lu", {-1}, "4294967295"}, {"%d", {40000}, "-25536"},
      {"%ld", {40000}, "40000"}, {"%x", {0x12345}, "2345"},   {"%lx", {0x12345}, "12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(con::FormatText(c.format, c.args), c.expected) << c.format;
}

// "%%" takes no value, so the 5 beside "%%d" stays unused. A conversion that is unknown or breaks
// off at the end is copied as it stands.
TEST(Format, PercentSignsAndUnknownConversions) {
  const Case cases[] = {
      {"100%%", {}, "100%"},       {"%%d", {5}, "%d"},     {"%y and %5q", {}, "%y and %5q"},
      {"ends in %", {}, "ends in %"}, {"ends in %-5", {}, "ends in %-5"},
      {"%d %s|", {}, "0 |"},  // values missing: 0 and the empty text
  };
  for (const auto& c : cases) EXPECT_EQ(con::FormatText(c.format, c.args), c.expected) << c.format;
}

// The limit holds for the finished text, whether the length comes from a value or from the padding
// of a width.
TEST(Format, TheResultIsCutTo255Characters) {
  std::string big(300, 'x');
  EXPECT_EQ(con::FormatText("%s", std::vector<con::FmtArg>{big}).size(), 255u);
  EXPECT_EQ(con::FormatText("%300d", std::vector<con::FmtArg>{1}).size(), 255u);
}

}  // namespace
