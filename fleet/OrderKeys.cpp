/*
 * Turns a header cell such as "TXF.3" into a field of an order, and a cell's text into that
 * field's value, refusing what the field does not accept. The table behind it joins the order's
 * own field rows with channel fields added by hand; each entry holds a syntax, a setter and a
 * getter. FindOrderKey looks a name up there and returns the entry's index in an OrderKey.
 * SetOrderKey and OrderKeyValue use that index unchecked, so they need a key that FindOrderKey
 * returned. Setters do not check their input either: SetOrderKey runs Fits first.
 */
#include "fleet/OrderKeys.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "orderdata/ControlBox.h"
#include "orderdata/OrderFile.h"
#include "text/Convert.h"

namespace fp::fleet {
namespace {

// Decides what an OrderKey's number means: nothing for General, a slot counted from 1 for Channel,
// an index counted from 0 for Personality. General setters are handed the number too and ignore
// it.
enum class Scope { General, Channel, Personality };

// What a value may be: one of the words (the entry screen's list, "Y^N^"; "@" in it: any text
// too), or a number in [lo, hi], or of the kind's own form.
struct Syntax {
  // Only Field reads the words, the range and fraction. The other kinds have their rules in Fits
  // and their wording in Allowed, so a new kind needs a case in both.
  enum Kind { Field, Frequency, Serial, Tone, Digits, Box, Text } kind = Field;
  std::string_view words;  // "Y^N^"
  double lo = 0, hi = 0;   // no range when both are 0
  bool fraction = false;   // the range takes decimals
  // In bytes, tested for Field and Text. Left at 0 it refuses every non-empty value of those two
  // kinds, so their entries must set it.
  std::size_t maxLen = 0;
};

Syntax Kind(Syntax::Kind k) {
  Syntax s;
  s.kind = k;
  return s;
}

using Set = std::function<void(OrderRecord&, int, std::string_view)>;
using Get = std::function<std::string(const OrderRecord&, int)>;

// set and get stay empty for a general row whose table entry has no text setter, which is why
// OrderKeyValue tests get before calling it.
struct Field {
  std::string key;  // upper case: "CNU", "OPT.A", "TXF", "PRI.BDT", "ENC"
  Scope scope;
  Syntax syntax;
  Set set;
  Get get;
};

// Expects text that PlainDecimal has passed: Fits tests that first in its && chains, and the
// setters run after Fits.
double Number(std::string_view v) {
  double d = 0;
  ValuErrConvert(v, d);
  return d;
}
// Takes off the offset that the TXF and RXF setters add and drops leading blanks, so the value
// reads as a table would write it.
std::string Mhz(double f) {
  std::string s = FrequencyText(f - FrequencyOffset);
  return s.substr(s.find_first_not_of(' '));
}

// Makes header cells and table keys comparable whatever their case; leading blanks stay. The cast
// is needed because toupper is undefined for negative char values.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!u.empty() && u.back() == ' ') u.pop_back();  // "Cb "
  return u;
}

// Without a point each character is one digit, so "12345" fills five places; with points each part
// is one, so "1.2.C1." gives "1", "2" and "C1". The first loop has no bound of its own and relies
// on Fits for the length.
void SetTelegram(OrderRecord& o, int p, int tg, std::string_view v) {
  Telegram& t = o.Sps[static_cast<std::size_t>(p)].Tel[static_cast<std::size_t>(tg)];
  const Telegram kept = t;
  // The reset comes before the test for "N", so that "N" leaves the telegram empty and one unused
  // in the template starts from what ResetTelegram sets.
  ResetTelegram(t);
  if (v == "N") return;
  if (kept.InUse()) {  // the template's tone system, times and follow-ons stay
    t = kept;
    // The old digits must go first: "123" written over 4 5 6 7 8 would otherwise leave 1 2 3 7 8.
    for (auto& d : t.Dig) d.clear();
  }
  std::size_t k = 0;
  if (v.find('.') == std::string_view::npos) {
    for (char c : v) t.Dig[k++] = std::string_view(&c, 1);
  } else {
    while (!v.empty() && k < t.Dig.size()) {
      const std::size_t dot = v.find('.');
      t.Dig[k++] = v.substr(0, dot);
      v.remove_prefix(dot == std::string_view::npos ? v.size() : dot + 1);
    }
  }
}
// Writes the pointed form that SetTelegram reads back: a telegram set with "12345" returns
// "1.2.3.4.5.".
std::string GetTelegram(const OrderRecord& o, int p, int tg) {
  const Telegram& t = o.Sps[static_cast<std::size_t>(p)].Tel[static_cast<std::size_t>(tg)];
  if (!t.InUse()) return "N";
  std::string s;
  for (const auto& d : t.Dig)
    if (!d.empty()) s += d.str() + ".";
  return s;
}

// A row of the order's field table: its list and range as the entry screen has them.
template <class F>
Syntax FromRow(const F& f) {
  Syntax s;
  s.words = f.syntax;
  s.lo = f.entry.min;
  s.hi = f.entry.max;
  // Decimals are allowed if the entry has some, if the default contains a point, or if a bound is
  // not whole. A minimum of 0.5 turns into 0 as a long, which differs from 0.5, so fraction is set
  // and Fits takes two decimals instead of none.
  s.fraction = f.entry.decimals > 0 || f.deflt.find('.') != std::string_view::npos ||
               s.lo != static_cast<double>(static_cast<long>(s.lo)) || s.hi != static_cast<double>(static_cast<long>(s.hi));
  s.maxLen = f.text.length;
  return s;
}

// The lists that the entry screens build from other answers, not from the row.
Syntax Built(std::string_view name, Syntax s) {
  // Compares the table's own spelling, case included, not the upper-case key of Field. A new list
  // replaces only the words: the row's range and length stay in force.
  if (name == "Fnr") s.kind = Syntax::Serial;
  else if (name == "Txt" || name == "TYP") s.kind = Syntax::Text;
  else if (name == "OptA" || name == "OptB") s.words = "0^L^H^";  // L and H where the band digit is 7
  else if (name == "CB") s.kind = Syntax::Box;
  else if (name == "CBT") s.lo = 1, s.hi = 5;
  else if (name == "MAV") s.words = "0^1^2^3^4^5^6^7^8^";  // at least MIV: the calculation says so
  else if (name == "GCV") s.words = "0^1^2^3^4^5^6^7^8^P^";
  else if (name == "ACA") s.words = "0^1^2^3^4^5^6^7^8^N^";
  return s;
}

std::vector<Field> MakeFields() {
  std::vector<Field> out;
  for (const auto& f : OrderFields) {
    // Other rows of this form get no entry, so FindOrderKey reports them as unknown; Ord is let
    // through because a table may name the order with it.
    if (f.form == FileForm::FileOnly && f.name != "Ord") continue;
    // The prefix turns option A into "OPT.A", a key with a point but no number, which FindOrderKey
    // has to treat apart.
    Field row{(f.form == FileForm::Option ? "OPT." : "") + Upper(f.key), Scope::General, Built(f.name, FromRow(f)), {}, {}};
    if (f.text.set) {
      row.set = [set = f.text.set](OrderRecord& o, int, std::string_view v) { set(o, v); };
      row.get = [get = f.text.get](const OrderRecord& o, int) { return std::string(get(o)); };
    }
    out.push_back(std::move(row));
  }
  auto chs = [&](std::string key, Syntax syn, Set set, Get get) {
    out.push_back({std::move(key), Scope::Channel, syn, std::move(set), std::move(get)});
  };
  Syntax yesNo;
  yesNo.words = "Y^N^";
  yesNo.maxLen = 1;
  Syntax slot;
  slot.lo = 1, slot.hi = ChannelCount, slot.maxLen = 2;
  Syntax personality;
  personality.lo = 0, personality.hi = SpsCount - 1, personality.maxLen = 1;
  personality.words = "0^";
  chs("CHF", slot, [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).CHF = v; },
      [](const OrderRecord& o, int n) { return o.Channel(n).CHF.str(); });
  // Each pass adds one key. The lambdas capture the flag by value because they run long after the
  // loop variable is gone.
  for (const bool tx : {true, false})
    chs(tx ? "TXF" : "RXF", Kind(Syntax::Frequency),
        [tx](OrderRecord& o, int n, std::string_view v) { (tx ? o.Channel(n).TXF : o.Channel(n).RXF) = Number(v) + FrequencyOffset; },
        [tx](const OrderRecord& o, int n) { return Mhz(tx ? o.Channel(n).TXF : o.Channel(n).RXF); });
  for (const bool enc : {true, false})
    chs(enc ? "CGE" : "CGD", Kind(Syntax::Tone),
        [enc](OrderRecord& o, int n, std::string_view v) { (enc ? o.Channel(n).CGE : o.Channel(n).CGD) = v; },
        [enc](const OrderRecord& o, int n) { return (enc ? o.Channel(n).CGE : o.Channel(n).CGD).str(); });
  // Whatever is not "Y" is stored as false; the yesNo list leaves "N" as the only other value that
  // gets here.
  for (const bool pow : {true, false})
    chs(pow ? "POW" : "PLG", yesNo,
        [pow](OrderRecord& o, int n, std::string_view v) { (pow ? o.Channel(n).POW : o.Channel(n).PLG) = v == "Y"; },
        [pow](const OrderRecord& o, int n) { return std::string((pow ? o.Channel(n).POW : o.Channel(n).PLG) ? "Y" : "N"); });
  // Reads the first character only: the length limit of 1 and the range make the value a single
  // digit, so "2" gives 2.
  chs("SPS", personality, [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).SPS = v[0] - '0'; },
      [](const OrderRecord& o, int n) { return std::to_string(o.Channel(n).SPS); });
  // A personality's sub-field is named after its line: PRI.BDT, TON.PRE, TOE.IDT.
  std::string line;
  // A line's row must stand ahead of its sub-fields, because the line's name is carried from row
  // to row: after TOE has set it, IDT becomes "TOE.IDT".
  for (const auto& f : SpsFields) {
    if (f.form == FileForm::Telegram) {
      line = Upper(f.key);
      // Ends as the telegram's place in TelegramKeys, used as its index in Tel. The search stops
      // only on a match, so the key of each telegram row must be in that list.
      int tg = 0;
      while (TelegramKeys[static_cast<std::size_t>(tg)] != f.key) ++tg;
      out.push_back({line, Scope::Personality, Kind(Syntax::Digits),
                     [tg](OrderRecord& o, int p, std::string_view v) { SetTelegram(o, p, tg, v); },
                     [tg](const OrderRecord& o, int p) { return GetTelegram(o, p, tg); }});
      continue;
    }
    if (!f.text.set) continue;
    if (!IsSubField(f.form)) line = Upper(f.key);
    const auto set = f.text.set;
    const auto get = f.text.get;
    out.push_back({IsSubField(f.form) ? line + "." + Upper(f.key) : line, Scope::Personality, FromRow(f),
                   [set](OrderRecord& o, int p, std::string_view v) { set(o.Sps[static_cast<std::size_t>(p)], v); },
                   [get](const OrderRecord& o, int p) { return std::string(get(o.Sps[static_cast<std::size_t>(p)])); }});
  }
  return out;
}

// Built on the first call and not changed afterwards, so the indexes kept in OrderKey stay valid
// while the program runs.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = MakeFields();
  return fields;
}

// The words of a list "Y^N^"; "@" stands for any text.
std::vector<std::string_view> Words(std::string_view list) {
  // Empty pieces are dropped, so the closing ^ adds no word: "Y^N^" gives Y and N. A lone "@"
  // gives none either. The views point into the list, which must outlive them.
  std::vector<std::string_view> out;
  while (!list.empty()) {
    const std::size_t at = list.find('^');
    std::string_view w = list.substr(0, at);
    if (!w.empty() && w[0] == '@') w.remove_prefix(1);
    if (!w.empty()) out.push_back(w);
    list.remove_prefix(at == std::string_view::npos ? list.size() : at + 1);
  }
  return out;
}

bool AnyText(std::string_view list) { return list.find('@') != std::string_view::npos; }

// Three words read "0, L or H", two read "Y or N", and a single one stands alone.
std::string Or(const std::vector<std::string_view>& words) {
  std::string s;
  for (std::size_t i = 0; i < words.size(); ++i)
    s += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
  return s;
}

std::string Range(double lo, double hi) {
  const auto t = [](double d) {
    std::string s = std::to_string(d);
    // to_string writes six decimals: "0.500000" becomes "0.5", while "99.000000" becomes "99." and
    // loses its point next. That point also keeps the erase from reaching the zeros of 100.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  return t(lo) + " to " + t(hi);
}

// A decimal number as an order writes it: digits with at most one point, no sign or exponent.
bool PlainDecimal(std::string_view v, std::size_t maxDecimals) {
  if (v.empty() || v == ".") return false;
  const std::size_t dot = v.find('.');
  // Only the first point is skipped, so a second one fails as a non-digit. "12.345" has 6 - 2 - 1
  // = 3 decimals and is refused where 2 are allowed.
  for (std::size_t i = 0; i < v.size(); ++i)
    if (i != dot && !std::isdigit(static_cast<unsigned char>(v[i]))) return false;
  return dot == std::string_view::npos || v.size() - dot - 1 <= maxDecimals;
}

// Reading the bytes as unsigned lets those from 0x80 up pass; as signed chars they would be
// negative and fail the first comparison.
bool Printable(std::string_view v) {
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// What the syntax allows, for the message.
std::string Allowed(const Syntax& s) {
  switch (s.kind) {
    case Syntax::Field: {
      std::vector<std::string_view> words = Words(s.words);
      std::string range = s.lo || s.hi ? Range(s.lo, s.hi) : "";
      // Replaces the range in the message, just as Fits returns for such a list before it looks at
      // the range.
      if (AnyText(s.words)) range = "a text of at most " + std::to_string(s.maxLen) + " characters";
      if (range.empty()) return Or(words);
      return words.empty() ? range : Or(words) + " or " + range;
    }
    case Syntax::Frequency: return "a frequency in MHz (at most 6 decimals)";
    case Syntax::Text: return "a text of at most " + std::to_string(s.maxLen) + " characters, no control characters";
    case Syntax::Serial: return "1 to 12 letters and digits";
    case Syntax::Tone: return "N, CS, a tone code 0 to E or a tone 67.0 to 210.7 Hz";
    case Syntax::Digits: return "N or up to 16 digits (12345, or 1.2.C1. as the order file writes them)";
    case Syntax::Box: {
      std::vector<std::string_view> boxes;
      for (const ControlBox& b : ControlBoxes) boxes.push_back(b.text);
      return Or(boxes);
    }
  }
  return "";
}

bool Fits(const Syntax& s, std::string_view v) {
  switch (s.kind) {
    case Syntax::Field: {
      if (v.empty() || v.size() > s.maxLen || !Printable(v)) return false;
      // A listed word is accepted before the range is tried, so a field can take letters beside
      // numbers. The length limit above holds for words too.
      for (std::string_view w : Words(s.words))
        if (w == v) return true;
      if (AnyText(s.words)) return v.find(',') == std::string_view::npos;  // a comma would end the sub-field
      if (!(s.lo || s.hi)) return false;
      return PlainDecimal(v, s.fraction ? 2 : 0) && Number(v) >= s.lo && Number(v) <= s.hi;
    }
    // Ten characters hold three digits, the point and six decimals, as in "155.123456".
    case Syntax::Frequency: return PlainDecimal(v, 6) && v.size() <= 10 && Number(v) > 0;
    case Syntax::Text: return v.size() <= s.maxLen && Printable(v);
    case Syntax::Serial:
      if (v.empty() || v.size() > 12) return false;
      for (unsigned char c : v)
        if (!std::isalnum(c)) return false;
      return true;
    case Syntax::Tone:
      if (v == "N" || v == "CS") return true;
      // A single character is judged as a code only, so "7" does not reach the range test, and a
      // lower case "a" is refused.
      if (v.size() == 1) return std::isdigit(static_cast<unsigned char>(v[0])) || (v[0] >= 'A' && v[0] <= 'E');
      return PlainDecimal(v, 1) && v.size() <= 5 && Number(v) >= 67.0 && Number(v) <= 210.7;
    case Syntax::Digits: {
      if (v == "N") return true;
      if (v.empty() || !Printable(v) || v.find(',') != std::string_view::npos) return false;
      if (v.find('.') == std::string_view::npos) {
        for (unsigned char c : v)
          if (!std::isalnum(c)) return false;
        return v.size() <= DigitCount;
      }
      // With the closing point required, each part ends in one and the find below cannot miss.
      // "1.2.C1." passes with n = 3; "1..2." fails on its empty part.
      if (v.back() != '.') return false;
      std::size_t n = 0;
      for (std::string_view r = v; !r.empty(); ++n) {
        const std::size_t dot = r.find('.');
        if (dot == 0 || dot > 3) return false;
        r.remove_prefix(dot + 1);
      }
      return n <= DigitCount;
    }
    case Syntax::Box: return ControlBoxByText(v) != nullptr;
  }
  return false;
}

}  // namespace

// A default OrderKey has field -1, so the sign is tested before the table is indexed.
bool OrderKey::isOrderName() const { return field >= 0 && Fields()[static_cast<std::size_t>(field)].key == "ORD"; }
bool OrderKey::isFnr() const { return field >= 0 && Fields()[static_cast<std::size_t>(field)].key == "FNR"; }

bool PlainOrderName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

// Sets why only when it returns nothing. "TXF.3" gives the entry TXF with number 3, "PRI.BDT.1"
// the entry PRI.BDT with number 1.
std::optional<OrderKey> FindOrderKey(std::string_view header, std::string& why) {
  std::string key = Upper(header);
  if (key == "OPT") {
    why = "the options are set one by one: Opt.A, Opt.B, Opt.C, Opt.E, Opt.G, Opt.H";
    return std::nullopt;
  }
  // Opt.A is a general field with a letter; KEY.N and LINE.SUB.N end with a number.
  int number = 0;
  bool numbered = false;
  // Splits at the last point, so that a sub-field keeps the one inside its name.
  if (const std::size_t dot = key.rfind('.'); dot != std::string::npos && key.compare(0, 4, "OPT.") != 0) {
    const std::string_view digits = std::string_view(key).substr(dot + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character it cannot use, so the end is compared as well: "3x"
    // would otherwise count as 3. It also reads a minus sign; the range tests below turn negative
    // numbers away.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
      why = "unknown key: a channel's or personality's field ends with its number (TXF.3, ENC.1)";
      return std::nullopt;
    }
    key.resize(dot);
    numbered = true;
  }
  for (std::size_t i = 0; i < Fields().size(); ++i) {
    const Field& f = Fields()[i];
    if (f.key != key) continue;
    if (f.scope == Scope::General && numbered) {
      why = "unknown key: " + std::string(f.key) + " is a field of the whole order, without a number";
      return std::nullopt;
    }
    if (f.scope != Scope::General && !numbered) {
      why = f.scope == Scope::Channel ? "unknown key: a channel's field takes the channel slot's number (" + key + ".1)"
                                      : "unknown key: a personality's field takes the personality's number (" + key + ".0)";
      return std::nullopt;
    }
    // Tested here because SetOrderKey uses the number as an index without a test of its own.
    if (f.scope == Scope::Channel && (number < 1 || number > ChannelCount)) {
      why = "channel slots are numbered 1 to 99";
      return std::nullopt;
    }
    if (f.scope == Scope::Personality && (number < 0 || number >= SpsCount)) {
      why = "personalities are numbered 0 to 3";
      return std::nullopt;
    }
    return OrderKey{static_cast<int>(i), number, std::string(header)};
  }
  why = "unknown key (not a field of the order file)";
  return std::nullopt;
}

// The checks come before the setter, so the order is unchanged whenever a reason is returned.
std::string SetOrderKey(OrderRecord& o, const OrderKey& key, std::string_view v) {
  const Field& f = Fields()[static_cast<std::size_t>(key.field)];
  if (f.scope == Scope::Channel && !o.Channel(key.number).InUse())
    return "channel " + std::to_string(key.number) + " is not in use in the template";
  if (f.scope == Scope::Personality && !o.Sps[static_cast<std::size_t>(key.number)].InUse())
    return "personality " + std::to_string(key.number) + " is not in use in the template";
  // Ord is checked but not stored: "" means here only that the name has the right form.
  if (key.isOrderName()) {
    if (!PlainOrderName(v)) return "Ord takes a file name of 1 to 8 letters, digits, _ or -";
    return "";
  }
  if (!Fits(f.syntax, v))
    return key.name + " takes " + Allowed(f.syntax) + (v.empty() ? ", not an empty value" : "");
  f.set(o, key.number, v);
  // A box of type 3 sets CBT to "3" and so replaces a CBT set before it; one set afterwards
  // stands. The pointer cannot be null because Fits accepted v as a box. CbType is derived again
  // for either key, or it would still describe the old CBT.
  if (f.key == "CB" || f.key == "CBT") {
    // A box and its type digit belong together: a row that names the box gets its digit.
    if (f.key == "CB") o.CBT = std::string(1, static_cast<char>('0' + ControlBoxByText(v)->type));
    o.CbType = CbTypeFromCbt(o.CBT.view());
  }
  return "";
}

std::string OrderKeyValue(const OrderRecord& o, const OrderKey& key) {
  const Field& f = Fields()[static_cast<std::size_t>(key.field)];
  return f.get ? f.get(o, key.number) : std::string();
}

}  // namespace fp::fleet
