/*
 * Builds order records from a seed for tests. VariedOrder draws the type and its band first, then
 * the general fields, the channels and last the personalities, with each later step relying on
 * values drawn earlier. WidenedOrder takes such a record and overwrites parts of it, drawing from
 * a second generator of its own. A seed stands for one chain of draws, so a draw added, dropped or
 * moved changes whatever is drawn after it, and a failing seed then no longer names the same
 * order.
 */
#include "VariedOrders.h"

#include <array>
#include <cmath>
#include <vector>

namespace fp::test {

namespace {

// Works on the raw mt19937 output, whose sequence the C++ standard fixes, while the results of
// std::uniform_int_distribution may differ from one library to another.
struct Pick {
  std::mt19937 rng;
  // Gives 0 to n - 1. n must be above zero, since the modulo divides by it.
  int upTo(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  // upTo(100) gives 0 to 99, so chance(30) holds for the thirty values 0 to 29.
  bool chance(int percent) { return upTo(100) < percent; }
  template <class T, std::size_t N>
  T of(const std::array<T, N>& a) { return a[static_cast<std::size_t>(upTo(static_cast<int>(N)))]; }
};

struct Band {
  const char* model;
  double low, high;  // a span inside the band tables of both sides
};
constexpr std::array<Band, 12> Models = {{
    {"112", 136.5, 173.5}, {"113", 136.5, 173.5}, {"114", 136.5, 173.5},
    {"332", 66.5, 87.5},   {"333", 66.5, 87.5},   {"334", 66.5, 87.5},
    {"662", 403.5, 469.5}, {"663", 403.5, 469.5}, {"664", 403.5, 469.5},
    {"772", 191.0, 209.0}, {"773", 191.0, 209.0}, {"774", 191.0, 209.0},
}};

constexpr std::array<const char*, 9> Systems = {"ZV1", "ZV2", "ZV3", "CCI", "EEA", "VDE", "BZV", "BEE", "DTM"};
constexpr std::array<const char*, 8> Tones = {"67.0", "71.9", "88.5", "100.0", "123.0", "151.4", "186.2", "210.7"};

// A frequency on the raster the model takes: 6.25 or 5 kHz steps, 3.125 kHz for 664.
double OnRaster(Pick& p, const Band& b) {
  // A std::string, so that the comparison with "664" compares characters and not pointers.
  const std::string m = b.model;
  const double step = m == "664" ? 0.003125 : (m[2] == '3' ? 0.005 : 0.00625);
  // For 112 the span of 37 and the step 0.00625 give about 5920 steps. upTo stays below that
  // count, so the upper edge of the span itself is not drawn.
  const long steps = static_cast<long>((b.high - b.low) / step);
  return b.low + step * p.upTo(static_cast<int>(steps)) + FrequencyOffset;
}

// One digit as text: "C1" to "C28", "Z", a plain digit, or a plain digit with a second letter such
// as "5A". plain shuts out only the C forms; Z and second letters still come.
std::string Digit(Pick& p, bool decoder, bool plain) {
  static constexpr std::array<const char*, 10> plainDigits = {"0", "1", "5", "9", "A", "B", "D", "E", "F", "X"};
  if (!plain && p.chance(8)) return "C" + std::to_string(1 + p.upTo(28));
  if (p.chance(6)) return "Z";
  std::string d = p.of(plainDigits);
  // X stays alone. The test for it stands first, so an X does not use up a draw either.
  if (d != "X" && p.chance(10)) d += "ASDE"[p.upTo(4)];
  (void)decoder;
  return d;
}

// Writes the first digits entries of Dig and leaves the rest as they were, so digits must not
// exceed the size of Dig; the callers here pass 1 to 7.
void SetTelegram(Pick& p, Telegram& t, bool decoder, bool plain, int digits) {
  for (int d = 0; d < digits; ++d) t.Dig[static_cast<std::size_t>(d)] = Digit(p, decoder, plain);
  if (p.chance(20)) t.TON = p.of(Systems);
  // Gives 10 to 600 in tens. Telegrams of a decoder get neither PRE nor DUR, and no draw is spent
  // on them.
  if (!decoder && p.chance(30)) t.PRE = std::to_string(10 * (1 + p.upTo(60)));
  if (!decoder && p.chance(30)) t.DUR = std::to_string(10 * (1 + p.upTo(60)));
}

// Fills one personality. The telegrams must be filled before the follow-ons and SIL at the end,
// because those steps ask which telegrams are in use.
void SetPersonality(Pick& p, SpsSlot& s) {
  s.SPS = "Y";
  s.TON = p.of(Systems);
  s.ADI = std::to_string(p.upTo(8));
  s.SDI = std::to_string(p.upTo(3));
  s.PRI = p.chance(30) ? "Y" : "N";
  s.MAT = p.chance(50) ? "Y" : "N";
  s.MAC = p.chance(50) ? "Y" : "N";
  if (p.chance(40)) s.PriBDT = std::to_string(p.upTo(255));
  if (p.chance(30)) s.GRP = std::string(1, "0123456789ABCDEF"[p.upTo(16)]);
  if (p.chance(40)) s.POS = std::to_string(1 + p.upTo(8)) + std::to_string(1 + p.upTo(8));
  if (p.chance(30)) s.GrpBDT = p.chance(50) ? "N" : std::to_string(p.upTo(255));
  s.PTA = p.chance(20) ? "N" : std::to_string(p.upTo(4));
  s.PtaPLG = p.chance(30) ? "Y" : "N";
  s.TKA = std::to_string(p.upTo(4));
  s.SKA = p.chance(20) ? "N" : std::to_string(p.upTo(4));
  if (p.chance(40)) s.CCT = std::to_string(1 + p.upTo(254));
  if (p.chance(40)) s.IDT = std::to_string(1 + p.upTo(254));
  s.ACT = p.of(std::array<const char*, 5>{"0.15", "0", "1.5", "2.5", "0.8"});
  s.REP = std::to_string(p.upTo(16));
  s.RTI = p.of(std::array<const char*, 4>{"1.0", "0", "25.4", "3.5"});
  s.ACE = p.of(std::array<const char*, 4>{"N", "16", "2345", "1"});
  s.PAU = std::to_string(1 + p.upTo(15));
  s.DtmMode = p.chance(30) ? "Y" : "N";
  // Sent telegrams; AC1..AC3 with the decoders they go with, so that no message comes.
  for (int k : {Tg::ENC, Tg::SNC, Tg::TNC, Tg::TOF, Tg::TOE, Tg::AC1, Tg::AC2, Tg::AC3, Tg::HUT, Tg::STF, Tg::TTF})
    if (p.chance(45)) SetTelegram(p, s.Tel[k], false, false, 1 + p.upTo(7));
  if (p.chance(40)) SetTelegram(p, s.Tel[Tg::BYE], false, true, 1 + p.upTo(5));
  if (p.chance(25)) SetTelegram(p, s.Tel[Tg::DTM], false, true, 1 + p.upTo(5));
  for (int k : {Tg::DEC, Tg::PDE, Tg::CLD, Tg::ADE, Tg::SDE})
    if (p.chance(45)) SetTelegram(p, s.Tel[k], true, false, 1 + p.upTo(7));
  // Overwrites digit 1, so it has to follow the filling of BYE above.
  if (s.Tel[Tg::BYE].InUse() && p.chance(50)) s.Tel[Tg::BYE].Dig[0] = p.chance(50) ? "*" : "#";
  // Follow-ons onto telegrams in use: STF and TTF after a sent one, SDE after a recognised one.
  for (int k : {Tg::ENC, Tg::SNC, Tg::TOF})
    if (s.Tel[k].InUse() && s.Tel[Tg::STF].InUse() && p.chance(50)) {
      s.Tel[k].Fol1 = "STF";
      // Reached only once Fol1 is set, so a second follow-on does not stand without a first.
      if (s.Tel[Tg::TTF].InUse() && p.chance(50)) s.Tel[k].Fol2 = "TTF";
    }
  for (int k : {Tg::DEC, Tg::PDE})
    if (s.Tel[k].InUse() && s.Tel[Tg::SDE].InUse() && p.chance(50)) s.Tel[k].Fol1 = "SDE";
  // SIL is drawn only where PDE and AC2 are both in use; otherwise it keeps its initial value.
  if (s.Tel[Tg::PDE].InUse() && s.Tel[Tg::AC2].InUse()) s.SIL = p.chance(50) ? "Y" : "N";
}

}  // namespace

OrderRecord VariedOrder(unsigned seed) {
  Pick p{std::mt19937(seed)};
  OrderRecord o;
  const Band& b = Models[static_cast<std::size_t>(p.upTo(static_cast<int>(Models.size())))];
  // The three model digits go to positions 4 to 6 of the type, as 114 stands in RZN6114S25CxL.
  for (int i = 0; i < 3; ++i) o.TYP.set(4 + static_cast<std::size_t>(i), b.model[i]);
  if (b.model[0] == '7') {  // the span lies in the low and the high bands of both sides
    o.OptA = p.chance(50) ? "L" : "H";
    o.OptB = p.chance(50) ? "L" : "H";
  }
  // One draw sets CB, CBT and CbType, so the three agree. The list is in the order of the type
  // digit, not of the box number: 4 gives "6201" and 5 gives "6402".
  const int cb = 1 + p.upTo(5);
  constexpr std::array<const char*, 5> boxes = {"6001", "6101", "6202", "6201", "6402"};
  o.CB = boxes[static_cast<std::size_t>(cb - 1)];
  o.CBT = std::to_string(cb);
  o.CbType = cb;
  o.CNU = std::to_string(1 + p.upTo(9999));
  o.IOL = p.chance(50) ? "1" : "2";
  o.ODA = std::to_string(p.upTo(3));
  o.TIO = p.chance(40) ? "N" : std::to_string(10 * (1 + p.upTo(254)));
  o.CGG = p.of(std::array<const char*, 4>{"N", "A", "B", "C"});
  o.MIV = std::to_string(p.upTo(5));
  // MIV is 0 to 4 and MAV 4 to 8, so the lower value cannot pass the upper.
  o.MAV = std::to_string(4 + p.upTo(5));
  o.DEV = p.chance(50) ? "N" : std::to_string(p.upTo(9));
  o.GCV = p.chance(50) ? "P" : std::to_string(p.upTo(9));
  o.ACA = p.chance(20) ? "N" : std::to_string(p.upTo(9));
  // Depends on ACA, which must be set before it: without ACA the value is "0".
  o.ALT = o.ACA == "N" ? "0" : p.of(std::array<const char*, 4>{"1.0", "N", "25", "7"});
  o.AFB = p.chance(50) ? "Y" : "N";
  o.GTE = p.chance(50) ? "Y" : "N";
  // Both number ranges have a fixed width, so the serial number has 12 characters, for example
  // F30006M100000.
  o.Fnr = "F" + std::to_string(3000 + p.upTo(999)) + "6M" + std::to_string(100000 + p.upTo(99999));

  const int channels = 1 + p.upTo(ChannelCount);
  const int personalities = 1 + p.upTo(SpsCount);
  std::vector<double> freqs;
  // The bound is at least 1, so the list is not empty and the channels below can draw from it.
  for (int i = 0; i < 1 + p.upTo(12); ++i) freqs.push_back(OnRaster(p, b));
  for (int no = 1; no <= channels; ++no) {
    ChannelSlot& c = o.Channel(no);
    c.CHF = std::to_string(no);
    c.TXF = freqs[static_cast<std::size_t>(p.upTo(static_cast<int>(freqs.size())))];
    c.RXF = p.chance(60) ? c.TXF : freqs[static_cast<std::size_t>(p.upTo(static_cast<int>(freqs.size())))];
    auto tone = [&]() -> std::string {
      if (p.chance(30)) return "N";
      if (p.chance(5)) return "CS";
      if (o.CGG == "N") return p.of(Tones);
      // Group C has four tones here, 0 to 3; A and B have fifteen, 0 to E. CGG must therefore be
      // set before the channels.
      return std::string(1, "0123456789ABCDE"[p.upTo(o.CGG == "C" ? 4 : 15)]);
    };
    c.CGE = tone();
    c.CGD = p.chance(50) ? c.CGE.str() : tone();
    c.POW = p.chance(50);
    c.PLG = p.chance(30);
    // Stays below personalities, so a channel points only to a personality that is filled below.
    c.SPS = p.upTo(personalities);
  }
  for (int j = 0; j < personalities; ++j) SetPersonality(p, o.Sps[static_cast<std::size_t>(j)]);
  return o;
}

namespace {
struct DigitSpan {
  char digit;
  double low, high;
};
constexpr std::array<DigitSpan, 4> Digits = {{{'1', 136.5, 173.5}, {'3', 66.5, 87.5}, {'6', 403.5, 469.5}, {'7', 191.0, 209.0}}};
constexpr std::array<const char*, 12> CloseTones = {"67.0", "67.1", "67.2", "67.3", "67.4", "71.8", "71.9",
                                                     "72.0", "100.0", "100.1", "0", "210.7"};
}  // namespace

OrderRecord WidenedOrder(unsigned seed) {
  OrderRecord o = VariedOrder(seed);
  // The multiplication is unsigned and wraps without harm for large seeds. Seed 1 gives 7932.
  Pick p{std::mt19937(seed * 7919u + 13u)};
  const int n = ChannelsInUse(o);

  if (p.chance(35)) {  // two band digits, each side in its own band
    const DigitSpan& tx = p.of(Digits);
    const DigitSpan& rx = p.of(Digits);
    o.TYP.set(4, tx.digit);
    o.TYP.set(5, rx.digit);
    // Only band digit 7 has the options L and H; for the others "0" replaces what VariedOrder may
    // have left from a 7xx model.
    o.OptA = tx.digit == '7' ? (p.chance(50) ? "L" : "H") : "0";
    o.OptB = rx.digit == '7' ? (p.chance(50) ? "L" : "H") : "0";
    const double step = 0.00625;
    for (int c = 1; c <= n; ++c) {
      ChannelSlot& ch = o.Channel(c);
      // The frequencies of all channels in use are drawn anew, since the old ones lie in the band
      // of the former model.
      ch.TXF = tx.low + step * p.upTo(static_cast<int>((tx.high - tx.low) / step)) + FrequencyOffset;
      ch.RXF = rx.low + step * p.upTo(static_cast<int>((rx.high - rx.low) / step)) + FrequencyOffset;
    }
  }
  if (p.chance(30)) {  // free tones a tenth of a hertz apart, and tone 0
    o.CGG = "N";
    for (int c = 1; c <= n; ++c) {
      o.Channel(c).CGE = p.chance(20) ? "N" : p.of(CloseTones);
      o.Channel(c).CGD = p.chance(20) ? "N" : p.of(CloseTones);
    }
  }
  if (p.chance(15)) o.GTE = "y";

  const int personalities = [&] {
    int k = 0;
    while (k < SpsCount && o.Sps[static_cast<std::size_t>(k)].InUse()) ++k;
    return k;
  }();
  // Drawn once outside the loop, so that with sameGroup all personalities in use get the same
  // group digit.
  const std::string group(1, "0123456789ABCDEF"[p.upTo(16)]);
  const bool sameGroup = p.chance(20);
  for (int j = 0; j < personalities; ++j) {
    SpsSlot& s = o.Sps[static_cast<std::size_t>(j)];
    if (sameGroup) s.GRP = group;
    // One preamble and duration for many telegrams, so that lists share their bytes.
    if (p.chance(40)) {
      const std::string pre = p.chance(50) ? "S" : "200", dur = p.chance(50) ? "S" : "70";
      for (auto& t : s.Tel) t.PRE = pre, t.DUR = dur;
    }
    // Follow-ons of every kind onto every kind, with the personality's tone or "S".
    for (int k = 0; k < TelegramCount; ++k) {
      Telegram& t = s.Tel[static_cast<std::size_t>(k)];
      if (!t.InUse() || !p.chance(25)) continue;
      const int f = p.upTo(TelegramCount);
      // A follow-on must be in use, must not be DTM and must not be the telegram itself.
      if (f == Tg::DTM || f == k || !s.Tel[static_cast<std::size_t>(f)].InUse()) continue;
      t.Fol1 = TelegramKeys[static_cast<std::size_t>(f)];
      if (p.chance(50)) s.Tel[static_cast<std::size_t>(f)].TON = p.chance(50) ? "S" : s.TON.str();
    }
    // References: digit 1 names another telegram of the personality (BYE naming TOF ...).
    for (int k = 0; k < TelegramCount; ++k) {
      if (!p.chance(8)) continue;
      const int named = p.upTo(TelegramCount);
      if (named == Tg::DTM || named == k) continue;
      // The reset comes before the new digit 1 is written. This loop runs after the follow-ons, so
      // a telegram chosen there as a follow-on can still become a reference here.
      ResetTelegram(s.Tel[static_cast<std::size_t>(k)]);
      s.Tel[static_cast<std::size_t>(k)].Dig[0] = TelegramKeys[static_cast<std::size_t>(named)];
    }
    if (p.chance(15)) s.Tel[Tg::SDE].TON = "N";
    if (p.chance(10)) s.REP = "N";
  }
  return o;
}

}  // namespace fp::test

