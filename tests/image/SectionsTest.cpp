// The section table: every offset in one section, places named, and the promdata listing's
// blocks as the listing prints them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/PromImage.h"

namespace fp::img {
namespace {

TEST(Sections, CoverTheImageOnceInAddressOrder) {
  // The offset the next section has to start at. A gap and an overlap both break the equality
  // below; `last` belongs to its section, hence the 1 added to it.
  std::size_t next = 0;
  for (const Section& sec : Sections) {
    EXPECT_EQ(sec.start, next) << sec.name;
    EXPECT_GE(sec.last, sec.start) << sec.name;
    next = sec.last + 1u;
  }
  EXPECT_EQ(next, PromSize);
  // The lookup is tested apart from the table it searches. ASSERT stops at the first offset
  // without a section instead of reporting up to 2048 of them.
  for (std::size_t at = 0; at < PromSize; ++at) ASSERT_NE(SectionOf(at), nullptr) << at;
  EXPECT_EQ(SectionOf(PromSize), nullptr);
}

// The number behind the plus sign counts from the start of the section: 010CH lies 000CH into
// Channels, which begins at 0100H. 0800H is the first offset past the image and has no section, so
// its place is "?".
TEST(Sections, PlacesNameSectionAndOffset) {
  struct Case {
    std::size_t offset;
    const char* place;
  } cases[] = {{0x0000, "Gener. Def.+0000H"}, {0x003B, "Key Header+0001H"}, {0x0040, "Keyboard+0000H"},
               {0x010C, "Channels+000CH"},    {0x07FF, "Manufact+003FH"},   {0x0800, "?"}};
  for (const Case& c : cases) EXPECT_EQ(SectionPlace(c.offset), c.place) << c.offset;
}

// The order is that of the listing, not of the addresses: Action at 0700H comes before BAK-Table
// at 06C0H. Taken together the blocks still cover 0000H to 07FFH once. The blocks without a title
// are the ones printed only when used.
TEST(Sections, ListingBlocksAreThoseTheListingPrints) {
  struct Want {
    const char* title;
    std::uint16_t start, length;
    bool pause, onlyWhenUsed;
  } want[] = {
      {"Gener. Def.: 0000H", 0x000, 0x20, false, false}, {"Environment: 0020H", 0x020, 0x20, false, false},
      {"Keyboard:    0040H", 0x040, 0x60, true, false},  {"Audio:       00A0H", 0x0A0, 0x20, false, false},
      {"Chan.Guard   00C0H", 0x0C0, 0x40, true, false},  {"Channels     0100H", 0x100, 0x100, true, false},
      {"", 0x200, 0xA0, true, true},                     {"Synthesizer  02A0H", 0x2A0, 0x60, true, false},
      {"", 0x300, 0x100, true, true},                    {"", 0x400, 0x100, true, true},
      {"Telegrams    0500H", 0x500, 0x100, true, false}, {"Tel.Lists    0600H", 0x600, 0xC0, true, false},
      {"Action       0700H", 0x700, 0xC0, true, false},  {"BAK-Table    06C0H", 0x6C0, 0x20, false, false},
      {"Identity     06E0H", 0x6E0, 0x20, false, false}, {"Manufact     07C0H", 0x7C0, 0x40, true, false},
  };
  const std::vector<ListingBlock> got = PromListingBlocks();
  // Must be an ASSERT, as the loop indexes both lists by the same count.
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].title, want[i].title) << i;
    EXPECT_EQ(got[i].start, want[i].start) << i;
    EXPECT_EQ(got[i].length, want[i].length) << i;
    EXPECT_EQ(got[i].pause, want[i].pause) << i;
    EXPECT_EQ(got[i].onlyWhenUsed, want[i].onlyWhenUsed) << i;
  }
}

}  // namespace
}  // namespace fp::img
