#include "fleet/OrderKeys.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "orderdata/ControlBox.h"
#include "orderdata/OrderFile.h"
#include "text/Convert.h"

namespace fp::fleet {
namespace {

enum class Scope { General, Channel, Personality };

// What a value may be: one of the words, or a number in [lo, hi] (whole for Integer), or of
// the kind's own form.
struct Syntax {
  enum Kind { Words, Integer, Decimal, Frequency, Text, Serial, Tone, Digits, Box } kind;
  std::string_view words;  // "Y N": blank-separated
  double lo = 0, hi = 0;
  std::size_t maxLen = 0;  // Text
};

constexpr Syntax K(Syntax::Kind k) { return {k, "", 0, 0, 0}; }
constexpr Syntax YesNo{Syntax::Words, "Y N", 0, 0, 0};
constexpr Syntax Positions{Syntax::Digits, "", 1, 8, 8};
constexpr Syntax W(std::string_view words) { return {Syntax::Words, words, 0, 0, 0}; }
constexpr Syntax I(double lo, double hi, std::string_view words = "") { return {Syntax::Integer, words, lo, hi, 0}; }
constexpr Syntax D(double lo, double hi, std::string_view words = "") { return {Syntax::Decimal, words, lo, hi, 0}; }
constexpr Syntax T(std::size_t n) { return {Syntax::Text, "", 0, 0, n}; }

using Set = void (*)(OrderRecord&, int, std::string_view);
using Get = std::string (*)(const OrderRecord&, int);

struct Field {
  std::string_view key;
  Scope scope;
  Syntax syntax;
  Set set;
  Get get;
};

#define GEN(KEY, F, SYN)                                                                       \
  Field{KEY, Scope::General, SYN, [](OrderRecord& o, int, std::string_view v) { o.F = v; }, \
        [](const OrderRecord& o, int) { return o.F.str(); }}
#define PER(KEY, F, SYN)                                                                        \
  Field{KEY, Scope::Personality, SYN,                                                           \
        [](OrderRecord& o, int n, std::string_view v) { o.Sps[static_cast<std::size_t>(n)].F = v; }, \
        [](const OrderRecord& o, int n) { return o.Sps[static_cast<std::size_t>(n)].F.str(); }}
#define CHS(KEY, F, SYN)                                                                        \
  Field{KEY, Scope::Channel, SYN, [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).F = v; }, \
        [](const OrderRecord& o, int n) { return o.Channel(n).F.str(); }}

constexpr std::string_view ToneSystems = "ZV1 ZV2 ZV3 CCI EEA BZV BEE VDE DTM N";

double Number(std::string_view v) {
  double d = 0;
  ValuErrConvert(v, d);
  return d;
}
std::string Mhz(double f) {
  std::string s = FrequencyText(f - FrequencyOffset);
  return s.substr(s.find_first_not_of(' '));
}

void SetTelegram(OrderRecord& o, int p, int tg, std::string_view v) {
  Telegram& t = o.Sps[static_cast<std::size_t>(p)].Tel[static_cast<std::size_t>(tg)];
  const Telegram kept = t;
  ResetTelegram(t);
  if (v == "N") return;
  if (kept.InUse()) {  // the template's tone system, times and follow-ons stay
    t = kept;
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
std::string GetTelegram(const OrderRecord& o, int p, int tg) {
  const Telegram& t = o.Sps[static_cast<std::size_t>(p)].Tel[static_cast<std::size_t>(tg)];
  if (!t.InUse()) return "N";
  std::string s;
  for (const auto& d : t.Dig)
    if (!d.empty()) s += d.str() + ".";
  return s;
}

#define TEL(KEY, TG)                                                                                 \
  Field{KEY, Scope::Personality, K(Syntax::Digits),                                                   \
        [](OrderRecord& o, int n, std::string_view v) { SetTelegram(o, n, Tg::TG, v); },             \
        [](const OrderRecord& o, int n) { return GetTelegram(o, n, Tg::TG); }}

const std::array Fields = {
    GEN("FNR", Fnr, K(Syntax::Serial)),
    Field{"ORD", Scope::General, K(Syntax::Serial), nullptr, nullptr},
    GEN("TXT", Txt, T(240)),
    GEN("TYP", TYP, T(13)),
    GEN("OPT.A", OptA, W("0 L H")),
    GEN("OPT.B", OptB, W("0 L H")),
    GEN("OPT.C", OptC, W("0 D")),
    GEN("OPT.E", OptE, W("F")),
    GEN("OPT.G", OptG, W("0 B C")),
    GEN("OPT.H", OptH, W("0 A B")),
    GEN("CB", CB, K(Syntax::Box)),
    GEN("CBT", CBT, I(1, 5)),
    GEN("CNU", CNU, I(1, 9999)),
    GEN("IOL", IOL, I(1, 2)),
    GEN("ODA", ODA, I(0, 2)),
    GEN("TIO", TIO, I(10, 2540, "N")),
    GEN("CDI", CDI, I(0, 2)),
    GEN("CGG", CGG, W("A B C N")),
    GEN("RPL", RPL, D(0.6, 7.0, "N")),
    GEN("MIV", MIV, I(0, 8)),
    GEN("MAV", MAV, I(0, 8)),
    GEN("DEV", DEV, I(0, 8, "N")),
    GEN("GCV", GCV, I(0, 8, "P")),
    GEN("ACA", ACA, I(0, 8, "N")),
    GEN("ALT", ALT, D(0, 25, "N")),
    GEN("AFB", AFB, YesNo),
    GEN("GTE", GTE, YesNo),
    CHS("CHF", CHF, I(1, 99)),
    Field{"TXF", Scope::Channel, K(Syntax::Frequency),
          [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).TXF = Number(v) + FrequencyOffset; },
          [](const OrderRecord& o, int n) { return Mhz(o.Channel(n).TXF); }},
    Field{"RXF", Scope::Channel, K(Syntax::Frequency),
          [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).RXF = Number(v) + FrequencyOffset; },
          [](const OrderRecord& o, int n) { return Mhz(o.Channel(n).RXF); }},
    CHS("CGE", CGE, K(Syntax::Tone)),
    CHS("CGD", CGD, K(Syntax::Tone)),
    Field{"POW", Scope::Channel, YesNo, [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).POW = v == "Y"; },
          [](const OrderRecord& o, int n) { return std::string(o.Channel(n).POW ? "Y" : "N"); }},
    Field{"PLG", Scope::Channel, YesNo, [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).PLG = v == "Y"; },
          [](const OrderRecord& o, int n) { return std::string(o.Channel(n).PLG ? "Y" : "N"); }},
    Field{"SPS", Scope::Channel, I(0, 3),
          [](OrderRecord& o, int n, std::string_view v) { o.Channel(n).SPS = v[0] - '0'; },
          [](const OrderRecord& o, int n) { return std::to_string(o.Channel(n).SPS); }},
    PER("ADI", ADI, I(0, 7)),
    PER("SDI", SDI, I(0, 2)),
    PER("PRI", PRI, YesNo),
    PER("PRI.BDT", PriBDT, I(0, 254, "N")),
    PER("PRI.MAT", MAT, YesNo),
    PER("PRI.MAC", MAC, YesNo),
    PER("PTA", PTA, I(0, 3, "N")),
    PER("PTA.PLG", PtaPLG, YesNo),
    PER("TKA", TKA, I(0, 3, "N")),
    PER("TKA.PLG", TkaPLG, YesNo),
    PER("SKA", SKA, I(0, 3, "N")),
    PER("SKA.PLG", SkaPLG, YesNo),
    PER("CCT", CCT, I(1, 254, "N")),
    PER("TON", TON, W(ToneSystems)),
    PER("TON.PRE", PRE, I(10, 2540, "S N")),
    PER("TON.DUR", DUR, I(10, 2540, "S")),
    PER("TON.BAS", BAS, YesNo),
    PER("TON.PAU", PAU, I(1, 15)),
    PER("TON.DTM", DtmMode, YesNo),
    PER("GRP", GRP, W("0 1 2 3 4 5 6 7 8 9 A B C D E F N")),
    PER("GRP.POS", POS, Positions),
    PER("GRP.BDT", GrpBDT, I(0, 254, "N")),
    PER("TOE.IDT", IDT, I(1, 254, "N")),
    PER("ACT", ACT, D(0, 2.5)),
    PER("PDE.SIL", SIL, YesNo),
    PER("ADE.REP", REP, I(0, 15)),
    PER("ADE.RTI", RTI, D(0, 25.4)),
    PER("ADE.ACE", ACE, T(6)),
    TEL("ENC", ENC), TEL("SNC", SNC), TEL("TNC", TNC), TEL("TOF", TOF), TEL("TOE", TOE),
    TEL("AC1", AC1), TEL("AC2", AC2), TEL("AC3", AC3), TEL("HUT", HUT), TEL("BYE", BYE),
    TEL("DTM", DTM), TEL("STF", STF), TEL("TTF", TTF), TEL("FTF", FTF), TEL("DEC", DEC),
    TEL("PDE", PDE), TEL("CLD", CLD), TEL("ADE", ADE), TEL("SDE", SDE), TEL("TDE", TDE),
    TEL("FDE", FDE),
};

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool InWords(std::string_view words, std::string_view v) {
  while (!words.empty()) {
    const std::size_t sp = words.find(' ');
    if (words.substr(0, sp) == v) return true;
    words.remove_prefix(sp == std::string_view::npos ? words.size() : sp + 1);
  }
  return false;
}

std::string Or(std::string_view words) {
  std::string s;
  while (!words.empty()) {
    const std::size_t sp = words.find(' ');
    if (!s.empty()) s += words.find(' ') == std::string_view::npos ? " or " : ", ";
    s += words.substr(0, sp);
    words.remove_prefix(sp == std::string_view::npos ? words.size() : sp + 1);
  }
  return s;
}

std::string Range(double lo, double hi) {
  const auto t = [](double d) {
    std::string s = std::to_string(d);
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
  for (std::size_t i = 0; i < v.size(); ++i)
    if (i != dot && !std::isdigit(static_cast<unsigned char>(v[i]))) return false;
  return dot == std::string_view::npos || v.size() - dot - 1 <= maxDecimals;
}

bool Printable(std::string_view v) {
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// What the syntax allows, for the message.
std::string Allowed(const Syntax& s) {
  switch (s.kind) {
    case Syntax::Words: return Or(s.words);
    case Syntax::Integer:
    case Syntax::Decimal: return (s.words.empty() ? "" : Or(s.words) + " or ") + Range(s.lo, s.hi);
    case Syntax::Frequency: return "a frequency in MHz (at most 6 decimals)";
    case Syntax::Text: return "a text of at most " + std::to_string(s.maxLen) + " characters, no control characters";
    case Syntax::Serial: return "1 to 12 letters and digits";
    case Syntax::Tone: return "N, CS, a tone code 0 to E or a tone 67.0 to 210.7 Hz";
    case Syntax::Digits: return s.maxLen ? "N or 1 to 8 digits 1 to 8" : "N or up to 16 digits (12345, or 1.2.C1. as the order file writes them)";
    case Syntax::Box: {
      std::string words;
      for (const ControlBox& b : ControlBoxes) words += (words.empty() ? "" : " ") + std::string(b.text);
      return Or(words);
    }
  }
  return "";
}

bool Fits(const Syntax& s, std::string_view v) {
  switch (s.kind) {
    case Syntax::Words: return InWords(s.words, v);
    case Syntax::Integer:
      if (InWords(s.words, v)) return true;
      return PlainDecimal(v, 0) && v.find('.') == std::string_view::npos && v.size() <= 4 &&
             Number(v) >= s.lo && Number(v) <= s.hi;
    case Syntax::Decimal:
      if (InWords(s.words, v)) return true;
      return PlainDecimal(v, 2) && v.size() <= 4 && Number(v) >= s.lo && Number(v) <= s.hi;
    case Syntax::Frequency: return PlainDecimal(v, 6) && v.size() <= 10 && Number(v) > 0;
    case Syntax::Text: return v.size() <= s.maxLen && Printable(v);
    case Syntax::Serial:
      if (v.empty() || v.size() > 12) return false;
      for (unsigned char c : v)
        if (!std::isalnum(c)) return false;
      return true;
    case Syntax::Tone:
      if (v == "N" || v == "CS") return true;
      if (v.size() == 1) return std::isdigit(static_cast<unsigned char>(v[0])) || (v[0] >= 'A' && v[0] <= 'E');
      return PlainDecimal(v, 1) && v.size() <= 5 && Number(v) >= 67.0 && Number(v) <= 210.7;
    case Syntax::Digits: {
      if (s.maxLen) {  // the positions of a group digit
        if (v == "N") return true;
        if (v.empty() || v.size() > s.maxLen) return false;
        for (char c : v)
          if (c < '1' || c > '8') return false;
        return true;
      }
      if (v == "N") return true;
      if (v.empty() || !Printable(v) || v.find(',') != std::string_view::npos) return false;
      if (v.find('.') == std::string_view::npos) {
        for (unsigned char c : v)
          if (!std::isalnum(c)) return false;
        return v.size() <= DigitCount;
      }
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

bool OrderKey::isOrderName() const { return field >= 0 && Fields[static_cast<std::size_t>(field)].key == "ORD"; }
bool OrderKey::isFnr() const { return field >= 0 && Fields[static_cast<std::size_t>(field)].key == "FNR"; }

bool PlainOrderName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

std::optional<OrderKey> FindOrderKey(std::string_view header, std::string& why) {
  std::string key = Upper(header);
  if (key == "OPT") {
    why = "the options are set one by one: Opt.A, Opt.B, Opt.C, Opt.E, Opt.G, Opt.H";
    return std::nullopt;
  }
  // Opt.A is a general field with a letter; KEY.N and LINE.SUB.N end with a number.
  int number = 0;
  bool numbered = false;
  if (const std::size_t dot = key.rfind('.'); dot != std::string::npos && key.compare(0, 4, "OPT.") != 0) {
    const std::string_view digits = std::string_view(key).substr(dot + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
      why = "unknown key: a channel's or personality's field ends with its number (TXF.3, ENC.1)";
      return std::nullopt;
    }
    key.resize(dot);
    numbered = true;
  }
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    const Field& f = Fields[i];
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

std::string SetOrderKey(OrderRecord& o, const OrderKey& key, std::string_view v) {
  const Field& f = Fields[static_cast<std::size_t>(key.field)];
  if (f.scope == Scope::Channel && !o.Channel(key.number).InUse())
    return "channel " + std::to_string(key.number) + " is not in use in the template";
  if (f.scope == Scope::Personality && !o.Sps[static_cast<std::size_t>(key.number)].InUse())
    return "personality " + std::to_string(key.number) + " is not in use in the template";
  if (key.isOrderName()) {
    if (!PlainOrderName(v)) return "Ord takes a file name of 1 to 8 letters, digits, _ or -";
    return "";
  }
  if (!Fits(f.syntax, v))
    return key.name + " takes " + Allowed(f.syntax) + (v.empty() ? ", not an empty value" : "");
  f.set(o, key.number, v);
  if (f.key == "CB" || f.key == "CBT") {
    // A box and its type digit belong together: a row that names the box gets its digit.
    if (f.key == "CB") o.CBT = std::string(1, static_cast<char>('0' + ControlBoxByText(v)->type));
    o.CbType = CbTypeFromCbt(o.CBT.view());
  }
  return "";
}

std::string OrderKeyValue(const OrderRecord& o, const OrderKey& key) {
  const Field& f = Fields[static_cast<std::size_t>(key.field)];
  return f.get ? f.get(o, key.number) : "";
}

}  // namespace fp::fleet
