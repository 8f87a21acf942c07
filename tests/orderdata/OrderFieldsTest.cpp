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
  for (const SpsSlot& p : o.Sps) {
    for (const SpsField& f : SpsFields)
      if (f.text.get != nullptr) {
        EXPECT_EQ(f.text.get(p), f.deflt) << f.name;
      }
    EXPECT_EQ(SpsInUse.text.get(p), &p == &o.Sps[0] ? "Y" : SpsInUse.deflt);  // personality 0 in use
  }
}

OrderRecord ThroughTheFile(const OrderRecord& written) {
  OrderRecord read;
  ReadOrderText(OrderFileText(written, "F1"), read);
  return read;
}

// Each field of the general part and of a personality set alone to valueOf(row) comes back with
// it, and nothing else changes.
template <class ValueOf>
void EachFieldComesBack(ValueOf valueOf) {
  for (const OrderField& f : OrderFields) {
    if (f.text.set == nullptr) continue;
    OrderRecord written;
    const std::string value = valueOf(f);
    f.text.set(written, value);
    const OrderRecord read = ThroughTheFile(written);
    EXPECT_EQ(f.text.get(read), value) << f.name;
    EXPECT_EQ(read, written) << f.name;
  }
  for (const SpsField& f : SpsFields) {
    if (f.text.set == nullptr) continue;
    OrderRecord written;
    written.Sps[2].SPS = "Y";
    written.Sps[2].Tel[Tg::TOE].Dig[0] = "1";  // a telegram line in use before a sub-field
    const std::string value = valueOf(f);
    f.text.set(written.Sps[2], value);
    const OrderRecord read = ThroughTheFile(written);
    EXPECT_EQ(f.text.get(read.Sps[2]), value) << f.name;
    EXPECT_EQ(read, written) << f.name;
  }
}

// Each field changed alone comes back alone: its key, its form and its place on the line are
// its own.
TEST(OrderFields, EachFieldComesBackAloneThroughTheFile) {
  EachFieldComesBack([](const auto& f) { return OtherValue(f); });
}

// An emptied field comes back empty, wherever its line holds it: at the end of the line, or
// before another sub-field ("MAT=,MAC=Y" is MAT empty, not MAT ","), and the others keep theirs.
TEST(OrderFields, AnEmptyFieldComesBackEmpty) {
  EachFieldComesBack([](const auto&) { return std::string(); });
  for (const ChannelField& f : ChannelFields) {
    if (f.value != SlotValue::Text || &f == &ChannelFields[0]) continue;
    OrderRecord written;
    written.Channel(1).CHF = "1";
    f.access.text.set(written.Channel(1), "");
    const OrderRecord read = ThroughTheFile(written);
    EXPECT_EQ(f.access.text.get(read.Channel(1)), "") << f.name;
    EXPECT_EQ(OrderFileText(read, "F1"), OrderFileText(written, "F1")) << f.name;
  }
  // A telegram's sub-fields, also between two others.
  OrderRecord written;
  Telegram& t = written.Sps[0].Tel[Tg::SNC];
  t.Dig[0] = "1";
  t.Dig[1] = "2";
  t.Fol1 = "SDE";
  t.Fol2 = "STF";
  for (LString<4>* sub : {&t.PRE, &t.DUR, &t.Pre1, &t.Dur1, &t.Pre2, &t.Dur2}) sub->clear();
  t.TON.clear();
  EXPECT_EQ(ThroughTheFile(written), written);

  OrderRecord o;
  ReadOrderText("ODA=2,TIO=\nACA=5,ALT=,\n", o);
  EXPECT_EQ(o.ODA, "2");
  EXPECT_EQ(o.TIO, "");
  EXPECT_EQ(o.ALT, ",");  // raw: the characters as they stand
}

// The channel fields: each a key of its own on the channel line, the slot's defaults the rows',
// and each field changed alone in a slot coming back alone through the file.
TEST(OrderFields, ChannelFieldsAreTheRowsOfTheChannelLine) {
  std::set<std::string_view> names;
  for (const ChannelField& f : ChannelFields) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    EXPECT_EQ(f.name.size(), 3u) << f.name;
    EXPECT_NE(f.help, 0) << f.name;
  }
  EXPECT_EQ(ChannelFields[0].name, "CHF");  // the line's key

  const ChannelSlot slot;
  for (const ChannelField& f : ChannelFields) {
    const std::string expected = f.value == SlotValue::Frequency ? FrequencyText(0) : std::string(f.deflt);
    EXPECT_EQ(SlotText(f, slot), expected) << f.name;
  }

  struct Case {
    std::string_view name;
    void (*change)(ChannelSlot&);
  };
  const Case cases[] = {
      {"TXF", [](ChannelSlot& c) { c.TXF = 146.5 + FrequencyOffset; }},
      {"RXF", [](ChannelSlot& c) { c.RXF = 451.0125 + FrequencyOffset; }},
      {"CGE", [](ChannelSlot& c) { c.CGE = "107.2"; }},
      {"CGD", [](ChannelSlot& c) { c.CGD = "CS"; }},
      {"POW", [](ChannelSlot& c) { c.POW = true; }},
      {"PLG", [](ChannelSlot& c) { c.PLG = true; }},
      {"SPS", [](ChannelSlot& c) { c.SPS = 2; }},
  };
  EXPECT_EQ(std::size(cases) + 1, std::size(ChannelFields));
  for (const Case& k : cases) {
    OrderRecord written;
    written.Channel(1).CHF = "7";
    written.Channel(2).CHF = "12";
    k.change(written.Channel(2));
    const OrderRecord read = ThroughTheFile(written);
    const ChannelField& f = ChannelFieldNamed(k.name);
    EXPECT_EQ(SlotText(f, read.Channel(2)), SlotText(f, written.Channel(2))) << k.name;
    EXPECT_EQ(SlotText(f, read.Channel(1)), SlotText(f, ChannelSlot{})) << k.name;
    EXPECT_EQ(OrderFileText(read, "F1"), OrderFileText(written, "F1")) << k.name;
  }
}

}  // namespace
}  // namespace fp
