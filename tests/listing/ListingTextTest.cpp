/*
 * Checks the text of the order and PROM listings line by line, without a printer or a screen. The
 * order tests start from the default order, build a listing for a medium and compare line texts
 * and pause marks. The PROM test works out the expected number of lines from the block table
 * itself, so it follows changes to that table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing/Listing.h"

namespace {

std::vector<std::string> Texts(const fp::Listing& l) {
  std::vector<std::string> t;
  for (const auto& line : l) t.push_back(line.text);
  return t;
}

long Pauses(const fp::Listing& l) {
  return std::count_if(l.begin(), l.end(), [](const fp::ListingLine& line) { return line.pause; });
}

// SetUp runs before each test, so a change to order in one test does not reach the next.
struct OrderText : ::testing::Test {
  fp::ProductionData prod;
  fp::OrderRecord order;
  void SetUp() override { fp::LoadDefaults(order, prod); }
};

TEST_F(OrderText, ThePrinterGetsTheDateTheScreenStopsOnceMoreAndEndsWithAnEmptyLine) {
  fp::Listing printed = fp::OrderListing(order, prod, fp::ListingMedium::Printer);
  fp::Listing shown = fp::OrderListing(order, prod, fp::ListingMedium::Screen);
  const std::string date = "Date : 1989 / 1 / 1";
  EXPECT_EQ(printed[2].text, date);
  auto shownTexts = Texts(shown);
  EXPECT_EQ(std::count(shownTexts.begin(), shownTexts.end(), date), 0);
  // general part, channel table, after FTF, end; the screen also after the personality's head.
  // The printer stops nowhere: its pause lines are blank lines.
  EXPECT_EQ(Pauses(printed), 4);
  EXPECT_EQ(Pauses(shown), 5);
  for (const auto& line : shown)
    if (line.pause) {
      EXPECT_EQ(line.text, " ");
    }
  EXPECT_EQ(shown.back().text, " ");
  EXPECT_EQ(shown[shown.size() - 2].text, "");
}

TEST_F(OrderText, ALongCommentIsListedInRowsOfEighty) {
  order.Txt = std::string(200, 'x');
  auto t = Texts(fp::OrderListing(order, prod, fp::ListingMedium::Printer));
  EXPECT_EQ(t[4], std::string(80, 'x'));
  EXPECT_EQ(t[5], std::string(80, 'x'));
  EXPECT_EQ(t[6], std::string(40, 'x'));
}

TEST(PromText, AnImageOfFFHListsOnlyTheBlocksThatAreAlwaysListed) {
  fp::PromImage image;
  image.clear();
  fp::Listing l = fp::PromListing(image);
  std::size_t expected = 2;  // heading and an empty line
  // The division rounds up to whole rows of 16 bytes: a block of 20 gives (20 + 15) / 16 = 2 rows,
  // so 5 lines with the other three, or 6 with a pause.
  for (const auto& block : fp::img::PromListingBlocks())
    if (!block.onlyWhenUsed) expected += 1 + (block.length + 15) / 16 + 2 + (block.pause ? 1 : 0);
  EXPECT_EQ(l.size(), expected);
  EXPECT_EQ(l[0].text, "*** Promdata ***");
  for (const auto& line : l) EXPECT_LE(line.text.size(), fp::ListingWidth);
}

}  // namespace
