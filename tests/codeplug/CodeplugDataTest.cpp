/*
 * Checks how the fields of a codeplug become its 32 content bytes, and how the same fields are
 * written to and read from the 40 lines of a plug file. Most content cases start from a default
 * CodeplugData, change a few fields, run ComputePlugContent and compare the bytes as hex text.
 * Content has to be computed again after a field changes, since the fields and the bytes are held
 * separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codeplug/CodeplugData.h"
#include "input/Inputs.h"

namespace {

double Convert(std::string_view text) {
  double v = 0;
  return fp::ValuErrConvert(text, v) ? v : 0;
}

// Each byte adds a trailing blank; the last one is removed, which needs at least one byte in
// Content.
std::string Hex(const fp::CodeplugData& d) {
  std::string s;
  for (auto b : d.Content) s += fp::HexByte(b) + " ";
  s.pop_back();
  return s;
}

struct ContentCase {
  const char* name;
  void (*setup)(fp::CodeplugData&);
  const char* content;
};

const ContentCase kContent[] = {
    {"defaults", [](fp::CodeplugData&) {},
     "00 01 00 54 00 01 FF FF 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    {"two channels move the digit table to word 6",
     [](fp::CodeplugData& d) {
       // CH[1] stays unused and is closed up: the count 02 is followed by 05 and 0C. The high half
       // of byte 3 goes from 5 to 6, and word 6 is byte 12, where the digits now begin.
       d.CH[0] = "5";
       d.CH[2] = "12";
       d.Digit[0] = "1";
     },
     "00 01 00 64 00 01 FF FF 02 05 0C FF 1F FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    {"channel guard codes and plug number",
     [](fp::CodeplugData& d) {
       // 1000 is 03E8H in bytes 4 and 5. Byte 6 holds CGD in its high half and CGE in its low
       // half, hence A3.
       d.CGE = "3";
       d.CGD = "A";
       d.CNU = "1000";
     },
     "00 01 00 54 03 E8 A3 FF 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    {"nine channels and every digit fill the plug to byte 31",
     [](fp::CodeplugData& d) {
       // Nine channels end at byte 17, so the digits start at word 9, byte 18; 28 digits take 14
       // bytes and end at byte 31.
       for (int k = 0; k < 9; ++k) d.CH[k] = std::to_string(k + 1);
       for (int k = 0; k < 28; ++k) d.Digit[k] = std::string(1, "0123456789ABCDEF"[k % 16]);
     },
     "00 01 00 94 00 01 FF FF 09 01 02 03 04 05 06 07 08 09 01 23 45 67 89 AB CD EF 01 23 45 67 89 AB"},
};

TEST(CodeplugContent, ComputedFromTheFields) {
  for (const auto& c : kContent) {
    fp::CodeplugData d;
    c.setup(d);
    fp::ComputePlugContent(d, Convert);
    EXPECT_EQ(Hex(d), c.content) << c.name;
  }
}

TEST(CodeplugContent, AFieldThatDoesNotConvertCountsZero) {
  fp::CodeplugData d;
  d.CNU = "1x";
  d.CH[0] = "7";
  fp::ComputePlugContent(d, Convert);
  // Only the plug number turns to zero; the channel after it is still written.
  EXPECT_EQ(d.Content[4], 0);
  EXPECT_EQ(d.Content[5], 0);
  EXPECT_EQ(d.Content[9], 7);
}

TEST(CodeplugFile, FortyLinesRestoreEveryField) {
  fp::CodeplugData d;
  d.CNU = "4711";
  d.CGE = "B";
  d.CGD = "N";
  d.CH[8] = "99";
  d.Digit[27] = "F";
  auto lines = fp::PlugFileLines(d);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], "4711");
  EXPECT_EQ(lines[11], "99");
  EXPECT_EQ(lines[39], "F");
  fp::CodeplugData back;
  fp::ReadPlugFileLines(back, lines);
  EXPECT_EQ(fp::PlugFileLines(back), lines);
}

TEST(CodeplugFile, ShortFileEmptiesTheMissingFieldsAndLongLinesAreCut) {
  fp::CodeplugData d;
  fp::ReadPlugFileLines(d, {"123456", "AB", "C"});
  // CNU keeps four characters and CGE one; the fields without a line lose their defaults.
  EXPECT_EQ(d.CNU.view(), "1234");
  EXPECT_EQ(d.CGE.view(), "A");
  EXPECT_EQ(d.CGD.view(), "C");
  EXPECT_TRUE(d.CH[0].empty());
  EXPECT_TRUE(d.Digit[27].empty());
}

}  // namespace
