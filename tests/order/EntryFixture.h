// A fresh fieldprg on a headless machine with the default order, and key scripts that fill the
// entry screens field by field: every field takes Return (the value shown) unless the test
// gives its keys by name.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "order/EntryScreens.h"
#include "order/FieldPrg.h"
#include "orderdata/OrderRecord.h"
#include "platform/Machine.h"

namespace fp::test {

// What a field gets: the keys typed, then Return. Typing overwrites the shown value from its
// first character, so the text is filled with blanks to the field's width.
inline std::string Put(std::string_view text, std::size_t width) {
  std::string k(text);
  if (k.size() < width) k.append(width - k.size(), ' ');
  return k + "\r";
}
constexpr std::string_view Accept = "\r";
constexpr std::string_view NotAsked = "";

using Overrides = std::map<std::string, std::string, std::less<>>;

// Keys for fields in the order the screen asks them; a field left out of the overrides gets
// Return, one given NotAsked gets nothing.
inline std::string FieldKeys(std::initializer_list<std::string_view> fields, const Overrides& keys) {
  std::string script;
  for (std::string_view f : fields) {
    auto it = keys.find(f);
    script += it == keys.end() ? std::string(Accept) : it->second;
  }
  return script;
}

inline std::string GeneralKeys(const Overrides& keys = {}) {
  return FieldKeys({"model", "code", "letter", "A", "B", "C", "E", "G", "H", "Fnr", "CB", "CBT",
                    "CNU", "IOL", "ODA", "TIO", "CDI", "GTE", "CGG", "RPL", "MIV", "MAV", "DEV",
                    "GCV", "ACA", "ALT", "AFB"},
                   keys);
}

inline std::string ChannelKeys(const Overrides& keys = {}) {
  return FieldKeys({"CHF", "TXF", "RXF", "CGE", "CGD", "POW", "PLG", "SPS"}, keys);
}

inline std::string PersonalityKeys(const Overrides& keys = {}) {
  return FieldKeys({"SPS", "ADI", "SDI", "PRI", "PriBDT", "MAT", "MAC", "PTA", "PtaPLG", "TKA",
                    "TkaPLG", "SKA", "SkaPLG", "CCT", "TON", "PRE", "DUR", "BAS", "DTM", "PAU",
                    "GRP", "POS", "GrpBDT"},
                   keys);
}

// A telegram row: "-" leaves it out of use (Return on the "N" shown), otherwise the digits
// typed one field each, then "N" on the next digit, then Return for the other parts asked.
inline std::string TelegramKeys(std::vector<std::string_view> digits, int partsAfter) {
  std::string k;
  for (std::string_view d : digits) k += Put(d, 3);
  if (digits.size() < static_cast<std::size_t>(DigitCount)) k += Put("N", 3);
  for (int i = 0; i < partsAfter; ++i) k += Accept;
  return k;
}

// A fresh program with the default order on a headless machine.
struct Entry {
  Entry() {
    LoadDefaults(s.order, s.prod);
    std::string title = "RZN6000: Software WJ-R8.0    WJ Field Programmer.";
    title.resize(79, ' ');
    s.in.TitleLine = title;
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  void Keys(std::string_view keys) { hm.keys.type(keys); }
  void Press(plat::Key k) { hm.keys.press(k); }
  // Row r (from 1) as text, trailing blanks removed.
  std::string Row(int r) const { return hm.machine.screen.rowTrimmed(r - 1); }
  // n characters from column col (from 1) of row r.
  std::string At(int r, int col, std::size_t n) const {
    return hm.machine.screen.rowText(r - 1).substr(static_cast<std::size_t>(col - 1), n);
  }
  // Every rejected entry stands one second on the fake clock.
  int SyntaxErrors() const { return static_cast<int>(hm.clock.slept() / 1000); }
  std::size_t KeysLeft() const { return hm.keys.left(); }

  // Runs a screen until the script ends inside it, to look at the field being edited.
  template <class Fn>
  void RunUntilKeysEnd(Fn&& fn) {
    EXPECT_THROW(fn(), plat::KeyScriptExhausted);
  }

  plat::HeadlessMachine hm;
  FieldPrg s{hm.machine};
  OrderRecord& o = s.order;
};

class EntryTest : public ::testing::Test, public Entry {};

// A row of the screen built from texts at their columns (from 1), trailing blanks removed.
inline std::string Line(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string row(80, ' ');
  for (auto [col, text] : parts) row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

}  // namespace fp::test
