#include <gtest/gtest.h>

#include <set>

#include "platform/Cp437.h"

namespace {

TEST(Cp437, CharactersTheProgramsDraw) {
  struct {
    std::uint8_t code;
    const char* utf8;
  } cases[] = {
      {'A', "A"},        {' ', " "},        {0x00, " "},       {0xDB, "\u2588"},  // full block
      {0xDC, "\u2584"},  {0xDF, "\u2580"},  {0xFE, "\u25A0"},  // lower and upper half, small square
      {0x18, "\u2191"},  {0x19, "\u2193"},  {0x1A, "\u2192"},  {0x1B, "\u2190"},  // arrows
      {0x10, "\u25BA"},  {0x11, "\u25C4"},  {0xC4, "\u2500"},  {0xCD, "\u2550"},
      {0xC9, "\u2554"},  {0xB3, "\u2502"},  {0xB0, "\u2591"},  {0xB2, "\u2593"},
      {0x81, "\u00FC"},  {0x8E, "\u00C4"},  {0x99, "\u00D6"},  {0xE1, "\u00DF"},
      {0xE6, "\u00B5"},  {0xF8, "\u00B0"},  {0xF1, "\u00B1"},  {0x9C, "\u00A3"},
      {0x7F, "\u2302"},  {0x01, "\u263A"},  {0xFF, "\u00A0"},  {0xFB, "\u221A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::Utf8(plat::Cp437ToUnicode(c.code)), c.utf8) << int(c.code);
  EXPECT_EQ(plat::Cp437ToUtf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndTheHighHalfMapsBack) {
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) {
    char32_t u = plat::Cp437ToUnicode(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " repeats a glyph";
    EXPECT_NE(plat::Cp437ToAscii(static_cast<std::uint8_t>(c)), '\0') << c;
    if (c >= 0x20 && c != 0x7F) {  // not the glyphs of control codes
      auto back = plat::UnicodeToCp437(u);
      ASSERT_TRUE(back.has_value()) << c;
      EXPECT_EQ(*back, c);
    }
  }
  EXPECT_FALSE(plat::UnicodeToCp437(0x20AC).has_value()) << "the euro sign is not in the code page";
  EXPECT_FALSE(plat::UnicodeToCp437(0x1F600).has_value());
  EXPECT_EQ(plat::Cp437ToAscii(0xDB), '#');
  EXPECT_EQ(plat::Cp437ToAscii(0xC4), '-');
}

TEST(Cp437, NamesFromTheFileSystemRoundTrip) {
  // A folder name with umlauts and a sharp s, as Linux holds it in UTF-8.
  const std::string utf8 = "/home/j\xC3\xBCrgen/Stra\xC3\x9F" "e";
  const auto cp = plat::Utf8ToCp437(utf8);
  ASSERT_TRUE(cp.has_value());
  EXPECT_EQ(*cp, "/home/j\x81rgen/Stra\xE1" "e");
  EXPECT_EQ(plat::Cp437ToUtf8(*cp), utf8);
  EXPECT_EQ(plat::Utf8ToCp437("/tmp/plain"), "/tmp/plain");
  // Not UTF-8, cut short, overlong, or a character the code page lacks: no code page 437 name.
  for (const std::string bad : {"\xFC", "a\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xE2\x82\xAC"})
    EXPECT_FALSE(plat::Utf8ToCp437(bad).has_value()) << bad;
}

}  // namespace
