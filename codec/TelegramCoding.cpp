/*
 * Telegram texts become byte strings here, and single bytes go back to texts. A caller first swaps
 * a telegram for the one its digit 1 names, then has it encoded: the tone system gives the system
 * byte, and each counted digit is coded in turn with the Z code passed in. The forward and
 * backward functions for system bytes and ACE masks search the same constant tables, so one table
 * edit changes both directions. Nothing is kept between calls.
 */
#include "codec/TelegramCoding.h"

#include "codec/Numbers.h"
#include "text/Convert.h"

namespace fp {

namespace {

// The names a telegram reference or a follow-on may give, in telegram order.
constexpr std::array<int, 20> Nameable = {
    Tg::ENC, Tg::SNC, Tg::TNC, Tg::TOF, Tg::TOE, Tg::AC1, Tg::AC2, Tg::AC3, Tg::HUT, Tg::BYE,
    Tg::STF, Tg::TTF, Tg::FTF, Tg::DEC, Tg::PDE, Tg::CLD, Tg::ADE, Tg::SDE, Tg::TDE, Tg::FDE};

struct SystemCode {
  std::string_view name;
  std::uint8_t code;
  std::uint8_t high;  // high half when the personality has no group digit
};
// Each code may appear only once, because the way back from a byte takes the first row that
// matches. Code 0 stays out of the table, as it stands for "N".
constexpr std::array<SystemCode, 9> SystemCodes = {{
    {"ZV1", 0x1, 0xA}, {"ZV2", 0x2, 0xA}, {"ZV3", 0x3, 0xA},
    {"CCI", 0x4, 0xA}, {"EEA", 0x5, 0xA}, {"VDE", 0x6, 0xA},
    {"DTM", 0x7, 0xF}, {"BZV", 0x9, 0xF}, {"BEE", 0xB, 0xF},
}};

// Amount the second character of a digit adds, encoder and decoder.
struct SecondChar {
  char c;
  std::uint8_t encoder;
  std::uint8_t decoder;
};
constexpr std::array<SecondChar, 4> SecondChars = {{
    {'A', 0x10, 0x90}, {'S', 0x20, 0xA0}, {'D', 0x30, 0x30}, {'E', 0xE0, 0xE0},
}};
// This compares the number of characters only; the letters themselves have to be kept alike in
// both places by hand.
static_assert(DigitSecondChars.size() == SecondChars.size());

constexpr std::string_view AceDigitChars = "123456";
// Runs parallel to AceDigitChars: entry i is the bit of character i, so the two must keep the same
// order and length.
constexpr std::array<std::uint8_t, 6> AceBits = {0x04, 0x08, 0x10, 0x01, 0x02, 0x20};

// A lone "C" is too short to be a plug digit and codes as an ordinary hex digit. So does "C1" in
// plain-digit mode, where its second character adds nothing.
bool IsPlugDigit(std::string_view d, bool plainDigits) {
  return !plainDigits && d.size() >= 2 && d.size() <= 3 && d[0] == 'C';
}

}  // namespace

std::optional<int> NamedTelegram(std::string_view name) {
  for (int k : Nameable)
    if (TelegramKeys[k] == name) return k;
  return std::nullopt;
}

const Telegram* GetTelegram(std::string_view name, const SpsSlot& sps) {
  auto k = NamedTelegram(name);
  return k ? &sps.Tel[*k] : nullptr;
}

// The result refers to t itself or to a telegram inside sps, so both must outlive it.
const Telegram& Resolved(const Telegram& t, const SpsSlot& sps) {
  const Telegram* named = GetTelegram(t.Dig[0].view(), sps);
  return named ? *named : t;
}

std::string_view ToneSystemOf(const Telegram& t, const SpsSlot& sps, bool plainDigits) {
  if (t.TON != "S") return t.TON.view();
  return plainDigits ? std::string_view("DTM") : sps.TON.view();
}

std::uint8_t SystemByte(std::string_view toneSystem, std::string_view grp) {
  std::uint8_t code = 0x0, high = 0xA;
  for (const auto& s : SystemCodes)
    if (s.name == toneSystem) code = s.code, high = s.high;
  // A group digit replaces the system's own high half: BZV with GRP "N" gives F9H, with GRP "3"
  // 39H. A group digit equal to the default half gives the same byte as no group digit.
  if (grp != "N") high = HexValue(grp.empty() ? ' ' : grp[0]);
  return static_cast<std::uint8_t>((high << 4) | code);
}

std::optional<std::string_view> ToneSystemOfByte(std::uint8_t systemByte) {
  const int code = systemByte & 0x0F;
  if (code == 0x0) return std::string_view("N");
  for (const auto& s : SystemCodes)
    if (s.code == code) return s.name;
  return std::nullopt;
}

int DefaultHighHalf(std::uint8_t systemByte) {
  for (const auto& s : SystemCodes)
    if (s.code == (systemByte & 0x0F)) return s.high;
  return 0xA;
}

std::uint8_t ZCode(int telegram, const SpsSlot& sps) {
  switch (telegram) {
    case Tg::ENC: case Tg::SNC: case Tg::TOF: case Tg::TOE:
      return sps.BAS == "Y" ? 0x01 : 0x02;
    case Tg::TNC: return 0x0F;
    case Tg::AC1: case Tg::AC2: case Tg::AC3: return 0x04;
    case Tg::HUT: return 0x06;
    case Tg::STF: case Tg::TTF: case Tg::FTF: return 0x03;
    // Decoder telegrams end here too; their value goes unused, as EncodeDigit takes DecoderZCode
    // on that side.
    default: return 0x00;  // BYE, DTM
  }
}

DigitCode EncodeDigit(std::string_view d, TelegramSide side, std::uint8_t zCode,
                      bool plainDigits) {
  const bool enc = side == TelegramSide::Encoder;
  DigitCode out;
  if (d.empty() || d == "X") {
    out.bytes[0] = enc ? 0x00 : 0xF0;
    return out;
  }
  if (d == "Z") {
    out.bytes[0] = enc ? zCode : DecoderZCode;
    return out;
  }
  if (IsPlugDigit(d, plainDigits)) {
    int n = d.size() == 2 ? HexValue(d[1]) : 10 * HexValue(d[1]) + HexValue(d[2]);
    int code = PlugBase + n;
    out.bytes = {static_cast<std::uint8_t>(code), PlugSecond};
    out.length = 2;
    // The range is tested on the full int, before narrowing. "C28" gives 3FH + 28 = 5BH, the last
    // good code. A digit outside the range still yields its two bytes; only the flag tells the
    // caller.
    out.badPlug = code < PlugLowest || code > PlugHighest;
    return out;
  }
  // The second character adds to the first one's value, by side: "4S" is 04H + 20H = 24H for an
  // encoder and 04H + A0H = A4H for a decoder. A second character not in the table adds nothing.
  int h = HexValue(d[0]);
  if (d.size() >= 2)
    for (const auto& s : SecondChars)
      if (s.c == d[1]) h += enc ? s.encoder : s.decoder;
  out.bytes[0] = static_cast<std::uint8_t>(h);
  return out;
}

int DigitsCounted(const Telegram& t) {
  int n = 0;
  for (const auto& d : t.Dig)
    if (!d.empty() && d != "N") ++n;
  return n;
}

// Pass t through Resolved first: a reference left in digit 1 would be coded as a digit, and "CLD"
// would even pass for a plug digit.
TelegramCode EncodeTelegramBytes(const Telegram& t, const SpsSlot& sps, TelegramSide side,
                                 std::uint8_t zCode, bool plainDigits,
                                 const std::function<void(std::string_view)>& badPlug) {
  TelegramCode out;
  const int count = DigitsCounted(t);
  // Byte 0 counts digits, not bytes: a plug digit counts once but takes two bytes, so length can
  // exceed count + 2.
  out.bytes[0] = static_cast<std::uint8_t>(count);
  out.bytes[1] = SystemByte(ToneSystemOf(t, sps, plainDigits), sps.GRP.view());
  out.length = 2;
  for (int i = 0; i < count; ++i) {
    std::string_view d = t.Dig[i].view();
    DigitCode c = EncodeDigit(d, side, zCode, plainDigits);
    for (int b = 0; b < c.length; ++b)
      out.bytes[static_cast<std::size_t>(out.length++)] = c.bytes[b];
    if (c.badPlug && badPlug) badPlug(d);
  }
  return out;
}

// "X" matches any digit, so equality does not carry over: "1" equals "X" and "X" equals "2", yet
// "1" and "2" differ. Which duplicates drop out can therefore depend on the order of comparison.
// TON is compared as text, so "S" differs from the system name it stands for.
bool TelegramsEqual(const Telegram& a, const Telegram& b) {
  if (a.InUse() != b.InUse()) return false;
  if (!a.InUse()) return true;
  for (std::size_t i = 0; i < a.Dig.size(); ++i)
    if (!(a.Dig[i] == b.Dig[i]) && a.Dig[i] != "X" && b.Dig[i] != "X") return false;
  return a.TON == b.TON && a.PRE == b.PRE && a.DUR == b.DUR && a.Fol1 == b.Fol1 &&
         a.Fol2 == b.Fol2 && a.Pre1 == b.Pre1 && a.Dur1 == b.Dur1 && a.Pre2 == b.Pre2 &&
         a.Dur2 == b.Dur2;
}

std::uint8_t AceDigitMask(std::string_view ace) {
  std::uint8_t mask = 0;
  for (std::size_t i = 0; i < AceDigitChars.size(); ++i)
    if (ace.find(AceDigitChars[i]) != std::string_view::npos) mask |= AceBits[i];
  return mask;
}

std::string AceDigits(std::uint8_t mask) {
  std::string out;
  for (std::size_t i = 0; i < AceDigitChars.size(); ++i)
    if (mask & AceBits[i]) out += AceDigitChars[i];
  // "N" holds none of the six digits, so AceDigitMask turns it back into 0.
  return out.empty() ? std::string("N") : out;
}

std::optional<std::string> PlugDigitText(std::uint8_t code) {
  // One character after "C" is a hex digit's value, two are two decimal digits' (each 0..9
  // as written): the plainest text of each number 0..99 that codes back to the byte.
  const int n = static_cast<int>(code) - PlugBase;
  // Covers the bytes 3FH to A2H. The rest, A3H to FFH and 00H to 3EH, need a number above 99 whose
  // sum may wrap past FFH, hence Low8 in the searches below.
  if (n >= 0 && n <= 99) return "C" + std::to_string(n);
  // Beyond: characters past the digits, as the coding reads them; none the order file
  // splits at.
  const auto usable = [](char c) { return c > ' ' && c < 0x7F && std::string_view(".,=").find(c) == std::string_view::npos; };
  for (int a = 0x21; a < 0x7F; ++a) {
    const char c = static_cast<char>(a);
    if (usable(c) && Low8(PlugBase + HexValue(c)) == code) return std::string{'C', c};
  }
  for (int a = '0'; a < 0x7F; ++a)
    for (int b = '0'; b < 0x7F; ++b) {
      const char c1 = static_cast<char>(a), c2 = static_cast<char>(b);
      if (usable(c1) && usable(c2) && Low8(PlugBase + 10 * HexValue(c1) + HexValue(c2)) == code)
        return std::string{'C', c1, c2};
    }
  return std::nullopt;
}

}  // namespace fp
