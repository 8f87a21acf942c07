// The table of the order's general fields holds together: each row is a field of its own in the
// order file, the defaults are the rows', and a row added in the wrong place is caught here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "tests/orderdata/OrderFileTestUtil.h"

namespace fp {
namespace {

bool IsSub(FileForm f) { return f == FileForm::Sub || f == FileForm::SubCut; }

// A value unlike the default, as long as the field takes.
std::string OtherValue(const OrderField& f) {
  std::string v = f.deflt.substr(0, 1) == "Q" ? "R" : "Q";
  for (std::size_t i = 1; i < f.text.length && f.form != FileForm::Option; ++i) v += static_cast<char>('0' + i % 10);
  return v;
}

TEST(OrderFields, NamesKeysAndPlacesAreEachUsedOnce) {
  std::set<std::string_view> names, lineKeys, optionLetters;
  std::set<std::pair<int, int>> listed, entered;
  FileForm before = FileForm::Line;
  for (const OrderField& f : OrderFields) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    if (f.form == FileForm::Option) {
      EXPECT_TRUE(optionLetters.insert(f.key).second) << f.name;
    } else if (IsSub(f.form)) {
      EXPECT_TRUE(before == FileForm::Line || IsSub(before)) << f.name << " follows no line";
    } else {
      EXPECT_TRUE(lineKeys.insert(f.key).second) << f.name;
      EXPECT_EQ(f.key.size(), 3u) << f.name;
    }
    EXPECT_EQ(f.text.set == nullptr, f.form == FileForm::FileOnly) << f.name;
    if (f.listing.line != 0) {
      EXPECT_TRUE(listed.insert({f.listing.line, f.listing.at}).second) << f.name;
    }
    if (f.entry.screen != EntryScreen::None) {
      EXPECT_TRUE(entered.insert({f.entry.row, f.entry.labelCol}).second) << f.name;
      EXPECT_NE(f.help, 0) << f.name << " has no help text";
      EXPECT_LE(static_cast<std::size_t>(f.entry.width), f.text.length) << f.name;
    }
    before = f.form;
  }
  EXPECT_TRUE(lineKeys.count("Opt") == 0);  // the options' line has a key of its own
}

TEST(OrderFields, TheDefaultsAreTheRows) {
  ProductionData prod;
  prod.ProdYear = "94";
  prod.ProdWeek = "07";
  OrderRecord o;
  for (const OrderField& f : OrderFields)
    if (f.text.set != nullptr) f.text.set(o, OtherValue(f));
  LoadDefaults(o, prod);
  for (const OrderField& f : OrderFields) {
    if (f.text.get == nullptr) continue;
    const std::string_view expected = f.name == "Fnr" ? std::string_view("F4076M000001") : f.deflt;
    EXPECT_EQ(f.text.get(o), expected) << f.name;
  }
}

// Each field changed alone comes back alone: its key, its form and its place on the line are
// its own.
TEST(OrderFields, EachFieldComesBackAloneThroughTheFile) {
  for (const OrderField& f : OrderFields) {
    if (f.text.set == nullptr) continue;
    OrderRecord written;
    const std::string value = OtherValue(f);
    f.text.set(written, value);
    OrderRecord read;
    ReadOrderText(OrderFileText(written, "F1"), read);
    EXPECT_EQ(f.text.get(read), value) << f.name;
    EXPECT_EQ(read, written) << f.name;
  }
}

// A sub-field emptied comes back empty at the end of its line; in the middle of one (where the
// next sub-field's comma would be taken for its value) it keeps the default.
TEST(OrderFields, AnEmptySubFieldAtTheEndOfItsLineComesBackEmpty) {
  for (const OrderField& f : OrderFields) {
    if (f.form != FileForm::Sub) continue;
    OrderRecord written;
    f.text.set(written, "");
    OrderRecord read;
    ReadOrderText(OrderFileText(written, "F1"), read);
    EXPECT_EQ(f.text.get(read), "") << f.name;
  }
  OrderRecord o;
  ReadOrderText("ODA=2,TIO=\nACA=5,ALT=,\n", o);
  EXPECT_EQ(o.ODA, "2");
  EXPECT_EQ(o.TIO, "");
  EXPECT_EQ(o.ALT, ",");  // raw: the characters as they stand
}

}  // namespace
}  // namespace fp
