// The channel definition (0100H-029FH) and the synthesizer section (02A0H-04FFH) back to the
// channel slots: numbers, flags, personalities, and the transmit and receive frequencies that
// the dividers of each technical number stand for.
//
// A frequency is found by computing the dividers forward: first the frequency the dividers
// give exactly (on the raster, the plainest order), then frequencies 1 Hz apart on both sides
// of it, up to half a raster step, for images whose frequencies lie off the raster.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "decode/DecodeWork.h"
#include "decode/SynthHalf.h"
#include "orderdata/OrderFile.h"
#include "text/Convert.h"

namespace fp::dec {

namespace {

constexpr double OneHz = 0.000001;  // MHz; the order file keeps six decimals
constexpr int TechnicalNumbers = ChannelCount;
constexpr const char* WrongOption = "0";  // no option of any band digit

// A text without its leading blanks.
std::string Trimmed(const std::string& s) { return s.substr(std::min(s.find_first_not_of(' '), s.size())); }

// A frequency as the order file gives it back: six decimals, read, plus the tenth of a hertz.
// Reading "150.012500" gives the double nearest 150012500 / 10^6, as the division does.
double StoredHz(long long hz) { return static_cast<double>(hz) / 1e6 + FrequencyOffset; }
double Stored(double mhz) { return StoredHz(std::llround(mhz * 1e6)); }

HalfBytes HalfAt(const DecodeWork& w, std::size_t at) { return {w.at(at), w.at(at + 1), w.at(at + 2)}; }

// The nominal frequency of the half, if it computes back to the same bytes.
bool NominalFits(SynthModel& m, const HalfBytes& half, Side side) {
  return m.Bytes(Stored(m.Nominal(half, side)), side) == half;
}

// How the dividers of a half are read: N as its ten bits plus turns x 1024, A negative or not.
// The plain reading first; the others give the frequencies out of the limits whose arithmetic
// makes the same bytes: below zero (N of 0 or 1024 lower with A negative), above the ten bits
// of N, and one 1024 N lower still for a frequency below zero the order file cannot read back.
struct Reading {
  int turns = 0;
  bool negativeA = false;
};
constexpr Reading Readings[] = {{0, false}, {0, true}, {-1, true}, {1, false}, {-2, true}};

// The order file gives f back: its text as written, read as the reader reads its ten
// characters, computes the same half ("-4.600000" is written behind a blank that reads as "0").
bool ReadsBack(SynthModel& m, double f, const HalfBytes& half, Side side) {
  double back = 0;
  return ValuErrConvert(FrequencyText(f), back) && m.Bytes(back + FrequencyOffset, side) == half;
}

// The stored frequency whose half is `half`: the nominal one, else the nearest 1 Hz step that
// gives the same bytes; one without a message of the calculation is preferred.
// `accept` tells the frequencies that also give what the channel table and the crystal say.
// With `unreadable`, only frequencies the order file gives back are taken; the first one it
// does not is kept there.
using Accept = std::function<bool(double)>;
std::optional<double> FindFrequency(SynthModel& m, const HalfBytes& half, Side side, int searchHz,
                                    const Accept& accept, Reading how = {},
                                    std::optional<double>* unreadable = nullptr) {
  const long long nominal = std::llround(m.Nominal(half, side, how.turns, how.negativeA) * 1e6);
  // The band row is far wider than the search: a half whose band the search cannot reach,
  // or whose A lies above any A of the prescaler, has no frequency.
  const std::uint8_t band = half[0] & 0xF0;
  if ((m.Bytes(StoredHz(nominal - searchHz), side)[0] & 0xF0) != band &&
      (m.Bytes(StoredHz(nominal), side)[0] & 0xF0) != band &&
      (m.Bytes(StoredHz(nominal + searchHz), side)[0] & 0xF0) != band)
    return std::nullopt;
  // N and A have the same sign: a negative A goes with an N of 0 or below.
  const int a = SynthCodec::DividerA(half[2], how.negativeA);
  const bool nZero = (half[0] & synth::ControlNHigh) == 0 && half[1] == 0;
  if (a > m.Prescaler() || a < -m.Prescaler() || (how.negativeA && how.turns == 0 && !nZero)) return std::nullopt;
  std::optional<double> first;
  for (int k = 0; k <= searchHz; ++k) {
    for (int sign : {1, -1}) {
      if (k == 0 && sign < 0) continue;
      const double f = StoredHz(nominal + sign * k);
      bool clean = false;
      if (m.Bytes(f, side, &clean) != half || (accept && !accept(f))) continue;
      if (unreadable && !ReadsBack(m, f, half, side)) {
        if (!*unreadable) *unreadable = f;
        continue;
      }
      if (clean) return f;
      if (!first) first = f;
    }
  }
  return first;
}

// Half a raster step of the channel frequency, in hertz (band 66 halves its frequencies).
int SearchRange(SynthModel& m, const HalfBytes& half, Side side) {
  const HalfBytes next = {half[0], half[1], static_cast<std::uint8_t>(half[2] + 2)};
  const double step = std::fabs(m.Nominal(next, side) - m.Nominal(half, side));
  return static_cast<int>(step / OneHz / 2) + 1;
}

std::string ChannelNumberText(DecodeWork& w, std::size_t at, std::uint8_t v) {
  if (v <= 99) return Whole(v);
  if (v >= 247) return "-" + Whole(256 - v);  // two characters: "-1" gives FFH
  w.Finding(at, at, "channel number " + Whole(v) + " has no two-character text");
  return Whole(v % 100);
}

void DecodeTable(DecodeWork& w, int n) {
  namespace ch = img::chan;
  for (int c = 1; c <= n; ++c) {
    ChannelSlot& slot = w.order.Channel(c);
    const std::size_t at = ch::Entry(c);
    slot.CHF = ChannelNumberText(w, at + ch::EntryNumber, w.at(at + ch::EntryNumber));
    slot.TNo = w.at(at + ch::EntryTNo);
    const std::uint8_t flags = w.at(at + ch::EntryFlags);
    slot.SPS = flags & ch::FlagSpsMask;
    slot.PLG = (flags & ch::FlagPlg) != 0;
    slot.POW = (flags & ch::FlagPow) != 0;
    if (flags & ~(ch::FlagSpsMask | ch::FlagPlg | ch::FlagPow | ch::FlagClockHarmonic))
      w.Finding(at + ch::EntryFlags, at + ch::EntryFlags, "channel " + Whole(c) + ": flag bits 2 to 4 are set");
  }
  // Two channel digits with one-digit numbers: the first number is written with a leading 0.
  if (w.at(ch::Digits) == 2 && n >= 2) {
    bool twoChars = false;
    for (int c = 1; c <= n; ++c) twoChars = twoChars || w.order.Channel(c).CHF.size() == 2;
    if (!twoChars) w.order.Channel(1).CHF = "0" + w.order.Channel(1).CHF.str();
  }
}

// The clock harmonic flag of the channels on technical number t (they share one receive
// frequency).
bool HarmonicFlag(const DecodeWork& w, int n, int t) {
  for (int c = 1; c <= n; ++c)
    if (w.order.Channel(c).TNo == t)
      return w.at(img::chan::Entry(c) + img::chan::EntryFlags) & img::chan::FlagClockHarmonic;
  return false;
}

// The options a band digit takes, from the radio table: "L", "H" for a digit with options, then
// "0", which the calculation takes as wrong (every half of the side in band row 0); its one
// default for any other.
std::vector<std::string> OptionValues(char digit) {
  const OptionChoice choice = OptionsOf(digit);
  std::vector<std::string> out;
  std::string item;
  for (char c : choice.syntax) {
    if (c == '^') {
      if (!item.empty()) out.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (out.empty()) out.push_back(choice.deflt);
  else out.push_back(WrongOption);
  return out;
}

// A band digit with options reads its band rows, harmonic ranges and listed frequencies by
// option A (transmit digit) and B (receive digit): the pair under which most halves of the
// synthesizer section compute back to their bytes and most channels' clock harmonic flags
// come back (the flag alone tells the receive option of a model with two band digits).
void ChooseBandOptions(DecodeWork& w, const std::vector<int>& numbers, int n) {
  OrderRecord& o = w.order;
  const auto as = OptionValues(TypAt(o.TYP.view(), typ::TxBand));
  const auto bs = OptionValues(TypAt(o.TYP.view(), typ::RxBand));
  if (as.size() == 1 && bs.size() == 1) return;
  int best = -1;
  std::string bestA = o.OptA.str(), bestB = o.OptB.str();
  for (const std::string& a : as) {
    for (const std::string& b : bs) {
      OrderRecord trial = o;
      if (as.size() > 1) trial.OptA = a;
      if (bs.size() > 1) trial.OptB = b;
      SynthModel m(trial);
      int fits = 0;
      bool quiets = false;
      for (int t : numbers) {
        const std::size_t at = img::synth::Entry(t);
        const HalfBytes rx = HalfAt(w, at + img::synth::ReceiveHalf);
        quiets = quiets || m.Quiets(Stored(m.Nominal(rx, Side::Receive)));
        fits += 2 * NominalFits(m, rx, Side::Receive);
        fits += 2 * NominalFits(m, HalfAt(w, at + img::synth::TransmitHalf), Side::Transmit);
        fits += m.ClockHarmonic(Stored(m.Nominal(rx, Side::Receive))) == HarmonicFlag(w, n, t);
      }
      // The alternative crystal is taken only where a receive channel quiets the radio.
      if (w.out.setup.crystal == 'A' && quiets) fits += 1;
      if (fits > best) best = fits, bestA = trial.OptA.str(), bestB = trial.OptB.str();
    }
  }
  o.OptA = bestA;
  o.OptB = bestB;
}

double DecodeHalf(DecodeWork& w, SynthModel& m, std::size_t at, Side side, int t, const Accept& accept) {
  const HalfBytes half = HalfAt(w, at);
  if (half[2] % 2 == 0 || (half[0] & 0x04)) {
    w.Finding(at, at + 2, "synthesizer entry " + Whole(t) + ": the dividers are not a divider triple");
    return 0;
  }
  // The first reading with a frequency the order file gives back, the channel's own rules
  // kept where they can be; else the plain reading's frequency, named.
  const int range = SearchRange(m, half, side);
  std::optional<double> unreadable;
  for (const Accept& rule : {accept, Accept{}}) {
    for (const Reading& how : Readings)
      if (auto f = FindFrequency(m, half, side, range, rule, how, &unreadable)) return *f;
    if (!accept) break;
  }
  const std::string name = side == Side::Receive ? "receive" : "transmit";
  if (unreadable) {
    std::string field = "synthesizer entry " + Whole(t);
    for (int c = 1; c <= std::min<int>(w.at(img::chan::Count), ChannelCount); ++c)
      if (w.order.Channel(c).TNo == t) {
        field = "channel " + Whole(c) + (side == Side::Receive ? " RXF" : " TXF");
        break;
      }
    w.Finding(at, at + 2, field + ": the " + name + " frequency " + Trimmed(FrequencyText(*unreadable)) +
                              " of these dividers does not read back from an order file");
    return *unreadable;
  }
  w.Finding(at, at + 2, "synthesizer entry " + Whole(t) + ": no " + name + " frequency gives these dividers");
  return Stored(m.Nominal(half, side));
}

// The alternative crystal is only taken when a receive channel quiets the radio: when none of
// the frequencies found does, a frequency with the same dividers that does is looked for.
void KeepTheCrystal(DecodeWork& w, SynthModel& m, const std::vector<int>& numbers, int n,
                    std::array<std::array<double, 2>, TechnicalNumbers>& pair) {
  if (w.out.setup.crystal != 'A') return;
  for (int t : numbers)
    if (m.Quiets(pair[t][0])) return;
  for (int t : numbers) {
    const std::size_t at = img::synth::Entry(t) + img::synth::ReceiveHalf;
    const HalfBytes half = HalfAt(w, at);
    const bool harmonic = HarmonicFlag(w, n, t);
    auto f = FindFrequency(m, half, Side::Receive, SearchRange(m, half, Side::Receive),
                           [&](double x) { return m.ClockHarmonic(x) == harmonic && m.Quiets(x); });
    if (f) {
      pair[t][0] = *f;
      return;
    }
  }
}

// Technical numbers are shared by channels of the same frequency pair; two numbers whose
// dividers are the same throughout stand for two pairs that differ below the dividers. The
// later one takes the next transmit (else receive) frequency with its dividers that no earlier
// number of the same other half has.
void KeepNumbersApart(DecodeWork& w, SynthModel& m, const std::vector<int>& numbers, int n,
                      std::array<std::array<double, 2>, TechnicalNumbers>& pair) {
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    const int t = numbers[i];
    auto taken = [&](double rx, double tx) {
      for (std::size_t e = 0; e < i; ++e)
        if (pair[numbers[e]][0] == rx && pair[numbers[e]][1] == tx) return true;
      return false;
    };
    if (!taken(pair[t][0], pair[t][1])) continue;
    const std::size_t at = img::synth::Entry(t);
    const HalfBytes tx = HalfAt(w, at + img::synth::TransmitHalf);
    if (auto f = FindFrequency(m, tx, Side::Transmit, SearchRange(m, tx, Side::Transmit),
                               [&](double x) { return !taken(pair[t][0], x); })) {
      pair[t][1] = *f;
      continue;
    }
    const HalfBytes rx = HalfAt(w, at + img::synth::ReceiveHalf);
    const bool harmonic = HarmonicFlag(w, n, t);
    if (auto f = FindFrequency(m, rx, Side::Receive, SearchRange(m, rx, Side::Receive), [&](double x) {
          return m.ClockHarmonic(x) == harmonic && !taken(x, pair[t][1]);
        }))
      pair[t][0] = *f;
  }
}

}  // namespace

void DecodeChannels(DecodeWork& w) {
  namespace ch = img::chan;
  int n = w.at(ch::Count);
  if (n > ChannelCount) {
    w.Finding(ch::Count, ch::Count, "channel count " + Whole(n) + " is above 99");
    n = ChannelCount;
  }
  DecodeTable(w, n);

  std::vector<int> numbers;  // the technical numbers in use, each once
  for (int c = 1; c <= n; ++c) {
    const int t = w.order.Channel(c).TNo;
    if (t >= TechnicalNumbers) {
      w.Finding(ch::Entry(c) + ch::EntryTNo, ch::Entry(c) + ch::EntryTNo, "channel " + Whole(c) + ": technical number " + Whole(t) + " is above 98");
      continue;
    }
    if (std::find(numbers.begin(), numbers.end(), t) == numbers.end()) numbers.push_back(t);
  }
  ChooseBandOptions(w, numbers, n);

  SynthModel m(w.order);
  std::array<std::array<double, 2>, TechnicalNumbers> pair{};
  for (int t : numbers) {
    const std::size_t at = img::synth::Entry(t);
    const bool harmonic = HarmonicFlag(w, n, t);
    pair[t][0] = DecodeHalf(w, m, at + img::synth::ReceiveHalf, Side::Receive, t,
                            [&](double f) { return m.ClockHarmonic(f) == harmonic; });
    pair[t][1] = DecodeHalf(w, m, at + img::synth::TransmitHalf, Side::Transmit, t, nullptr);
  }
  KeepTheCrystal(w, m, numbers, n, pair);
  KeepNumbersApart(w, m, numbers, n, pair);
  for (int c = 1; c <= n; ++c) {
    ChannelSlot& slot = w.order.Channel(c);
    if (slot.TNo >= TechnicalNumbers) continue;
    slot.RXF = pair[slot.TNo][0];
    slot.TXF = pair[slot.TNo][1];
  }
}

}  // namespace fp::dec
