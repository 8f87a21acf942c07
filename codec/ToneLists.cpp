#include "codec/ToneLists.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "codec/ChannelTones.h"

namespace fp {

namespace {

constexpr ToneList GroupA = {67.0,  77.0,  88.5,  100.0, 107.2, 114.8, 123.0, 131.8,
                             141.3, 151.4, 162.2, 173.8, 186.2, 203.5, 218.1};
constexpr ToneList GroupB = {71.9,  82.5,  94.8,  103.5, 110.9, 118.8, 127.3, 136.5,
                             146.2, 156.7, 167.9, 179.9, 192.8, 210.7, 225.7};
constexpr ToneList GroupC = {74.4, 79.7, 85.4, 91.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr std::string_view ToneCodes = "0123456789ABCDE";
constexpr char NoTone = NoToneMark;

bool NoToneText(std::string_view t) { return t == "N" || t == "CS"; }

void SetMark(LString<1>& mark, char code) { mark = std::string_view(&code, 1); }

// The tone code of value v in the list: the position of its first occurrence, or "F".
char ToneCodeOf(double v, const ToneList& list) {
  for (std::size_t p = 0; p < list.size(); ++p)
    if (list[p] == v) return ToneCodes[p];
  return NoTone;
}

// Adds v to the end of the first `count` positions unless it is there already; false when the
// list is full.
bool AddDistinct(ToneList& list, int& count, double v) {
  for (int p = 0; p < count; ++p)
    if (list[p] == v) return true;
  if (count == ToneListSize) return false;
  list[count++] = v;
  return true;
}

// Ascending; insertion sort keeps equal and odd values (infinities) well defined.
void SortAscending(ToneList& list) {
  for (std::size_t i = 1; i < list.size(); ++i)
    for (std::size_t j = i; j > 0 && list[j] < list[j - 1]; --j) std::swap(list[j], list[j - 1]);
}

}  // namespace

const ToneList& ToneGroup(char group) {
  switch (group) {
    case 'A': return GroupA;
    case 'B': return GroupB;
    default: return GroupC;
  }
}

void BuildToneLists(OrderRecord& order, const ToneListHooks& hooks) {
  const int n = ChannelsInUse(order);
  const bool group = order.CGG == "A" || order.CGG == "B" || order.CGG == "C";
  if (group) {
    order.EncTones = order.DecTones = ToneGroup(order.CGG[0]);
    for (int c = 1; c <= n; ++c) {
      ChannelSlot& ch = order.Channel(c);
      SetMark(ch.CgeMark, GroupToneMark(ch.CGE.view()));
      SetMark(ch.CgdMark, GroupToneMark(ch.CGD.view()));
    }
    return;
  }

  // Free frequencies: the distinct tones of the channels, in channel order, then sorted.
  ToneList enc{}, dec{};
  int encCount = 0, decCount = 0;
  for (int c = 1; c <= n; ++c) {
    const ChannelSlot& ch = order.Channel(c);
    hooks.at(c, "CGE");
    if (!NoToneText(ch.CGE) && !AddDistinct(enc, encCount, hooks.value(ch.CGE.view())))
      hooks.error("ERROR:  Too many CG-Encoder-Frequencies!");
    hooks.at(c, "CGD");
    if (!NoToneText(ch.CGD) && !AddDistinct(dec, decCount, hooks.value(ch.CGD.view())))
      hooks.error("ERROR:  Too many CG-Decoder-Frequencies!");
  }
  for (int p = encCount; p < ToneListSize; ++p) enc[p] = ToneFiller;
  for (int p = decCount; p < ToneListSize; ++p) dec[p] = ToneFiller;
  SortAscending(enc);
  SortAscending(dec);
  order.EncTones = enc;
  order.DecTones = dec;

  for (int c = 1; c <= n; ++c) {
    ChannelSlot& ch = order.Channel(c);
    hooks.at(c, "CGE");
    SetMark(ch.CgeMark, NoToneText(ch.CGE) ? NoTone : ToneCodeOf(hooks.value(ch.CGE.view()), enc));
    hooks.at(c, "CGD");
    SetMark(ch.CgdMark, NoToneText(ch.CGD) ? NoTone : ToneCodeOf(hooks.value(ch.CGD.view()), dec));
  }
}

long EncoderValue(double f, double refCrystalMHz) {
  return std::lround(f * 65.536 * 1.024 / refCrystalMHz);
}

DividerPair DecoderDivider(double f, double refCrystalMHz) {
  constexpr double NoFit = 9999;
  const double q = refCrystalMHz * 1000000 / (f * 97.92);
  DividerPair best;
  double bestError = NoFit;
  for (int p = 5; p <= 15; ++p) {
    double n = std::round(q / p);
    double error = (n > 0 && n < 256) ? std::fabs(q - p * n) : NoFit;
    if (error < bestError) {
      bestError = error;
      best.p = p;
    }
  }
  best.fits = bestError < NoFit;
  // The count of the chosen divider, low 8 bits (q may be far out of range when nothing fits).
  double n = std::fmod(std::round(q / best.p), 256.0);
  if (!(n >= 0)) n = n < 0 ? n + 256 : 0;  // negative, or not a number
  best.n = static_cast<std::uint8_t>(n);
  return best;
}

}  // namespace fp
