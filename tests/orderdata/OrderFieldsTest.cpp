// The tables of the order's fields hold together: each row is a field of its own in the order
// file, the defaults are the rows', and a row added in the wrong place is caught here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "tests/orderdata/OrderFileTestUtil.h"

namespace fp {
namespace {

bool IsSub(FileForm f) { return IsSubField(f); }

// A value unlike the default, as long as the field takes.
template <class Record>
std::string OtherValue(const Field<Record>& f) {
  std::string v = f.deflt.substr(0, 1) == "Q" ? "R" : "Q";
  for (std::size_t i = 1; i < f.text.length && f.form != FileForm::Option; ++i) v += static_cast<char>('0' + i % 10);
  return v;
}

template <class Record, std::size_t N>
void CheckTable(const Field<Record> (&rows)[N]) {
  std::set<std::string_view> names, lineKeys, optionLetters;
  std::set<std::pair<int, int>> listed;
  std::set<std::tuple<EntryScreen, int, int>> entered;
  FileForm before = FileForm::Line;
  for (const Field<Record>& f : rows) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    if (f.form == FileForm::Option) {
      EXPECT_TRUE(optionLetters.insert(f.key).second) << f.name;
    } else if (IsSub(f.form)) {
      EXPECT_NE(before, FileForm::Option) << f.name << " follows no line";
      EXPECT_NE(before, FileForm::Comment) << f.name << " follows no line";
    } else {
      EXPECT_TRUE(lineKeys.insert(f.key).second) << f.name;
      EXPECT_EQ(f.key.size(), 3u) << f.name;
    }
    const bool noField = f.form == FileForm::FileOnly || f.form == FileForm::Telegram;
    EXPECT_EQ(f.text.set == nullptr, noField) << f.name;
    if (f.listing.line != 0) {
      EXPECT_TRUE(listed.insert({f.listing.line, f.listing.at}).second) << f.name;
    }
    if (f.entry.screen != EntryScreen::None) {
      EXPECT_TRUE(entered.insert({f.entry.screen, f.entry.row, f.entry.labelCol}).second) << f.name;
      EXPECT_NE(f.help, 0) << f.name << " has no help text";
    }
    before = f.form;
  }
}

TEST(OrderFields, NamesKeysAndPlacesAreEachUsedOnce) {
  CheckTable(OrderFields);
  CheckTable(SpsFields);
  std::set<std::string_view> telegrams;
  for (const SpsField& f : SpsFields)
    if (f.form == FileForm::Telegram) telegrams.insert(f.key);
  EXPECT_EQ(telegrams, std::set<std::string_view>(TelegramKeys.begin(), TelegramKeys.end()));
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
  for (const SpsSlot& p : o.Sps)
    for (const SpsField& f : SpsFields)
      if (f.text.get != nullptr) {
        EXPECT_EQ(f.text.get(p), f.deflt) << f.name;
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
  for (const SpsField& f : SpsFields) {
    if (f.text.set == nullptr) continue;
    OrderRecord written;
    written.Sps[2].SPS = "Y";
    written.Sps[2].Tel[Tg::TOE].Dig[0] = "1";  // a telegram line in use before a sub-field
    const std::string value = OtherValue(f);
    f.text.set(written.Sps[2], value);
    OrderRecord read;
    ReadOrderText(OrderFileText(written, "F1"), read);
    EXPECT_EQ(f.text.get(read.Sps[2]), value) << f.name;
    EXPECT_EQ(read, written) << f.name;
  }
}

// A sub-field emptied comes back empty at the end of its line (in the middle of one the next
// sub-field's comma is read as its value).
TEST(OrderFields, AnEmptySubFieldAtTheEndOfItsLineComesBackEmpty) {
  auto lastOnItsLine = [](const auto& rows, std::size_t r) {
    return rows[r].form == FileForm::Sub && (r + 1 == std::size(rows) || !IsSub(rows[r + 1].form));
  };
  for (std::size_t r = 0; r < std::size(OrderFields); ++r) {
    if (!lastOnItsLine(OrderFields, r)) continue;
    const OrderField& f = OrderFields[r];
    OrderRecord written;
    f.text.set(written, "");
    OrderRecord read;
    ReadOrderText(OrderFileText(written, "F1"), read);
    EXPECT_EQ(f.text.get(read), "") << f.name;
  }
  for (std::size_t r = 0; r < std::size(SpsFields); ++r) {
    const SpsField& f = SpsFields[r];
    if (!lastOnItsLine(SpsFields, r)) continue;
    OrderRecord written;
    f.text.set(written.Sps[0], "");
    OrderRecord read;
    ReadOrderText(OrderFileText(written, "F1"), read);
    EXPECT_EQ(f.text.get(read.Sps[0]), "") << f.name;
  }
  OrderRecord o;
  ReadOrderText("ODA=2,TIO=\nACA=5,ALT=,\n", o);
  EXPECT_EQ(o.ODA, "2");
  EXPECT_EQ(o.TIO, "");
  EXPECT_EQ(o.ALT, ",");  // raw: the characters as they stand
}

}  // namespace
}  // namespace fp
