// The channel guard section (00C0H-00FFH) and byte 2 of the channel entries back to CGG and
// each channel's CGE and CGD: a tone group when the section holds exactly that group's values,
// otherwise the free tones, each found as the plainest tone text whose generator value or
// divider pair is the one in the image.
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "decode/DecodeWork.h"
#include "codec/ChannelTones.h"
#include "codec/Synthesizer.h"
#include "codec/ToneLists.h"
#include "text/Convert.h"

namespace fp::dec {

namespace {

constexpr unsigned NoToneCode = 0x0F;
constexpr double DecimalStep = 0.1;  // tones are entered with one decimal
constexpr int DecimalSteps = 40;     // tried on each side of the nominal tone
constexpr int FineSteps = 100;       // two decimals, when one decimal does not hit

using ToneBytes = std::array<std::uint8_t, 2>;
using ToneTest = std::function<bool(double)>;

ToneBytes EncoderBytes(double f, double r) {
  const auto v = static_cast<std::uint16_t>(EncoderValue(f, r) & 0xFFFF);
  return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)};
}

std::optional<ToneBytes> DecoderBytes(double f, double r) {
  const DividerPair d = DecoderDivider(f, r);
  if (!d.fits) return std::nullopt;
  return ToneBytes{static_cast<std::uint8_t>(d.p), d.n};
}

ToneBytes BytesAt(const DecodeWork& w, std::size_t at) { return {w.at(at), w.at(at + 1)}; }

// True when the section holds the values of tone group g in both lists.
bool HoldsGroup(const DecodeWork& w, char g, double r) {
  const ToneList& tones = ToneGroup(g);
  for (std::size_t p = 0; p < tones.size(); ++p) {
    const std::size_t enc = img::cg::EncoderValues + 2 * p, dec = img::cg::DecoderPairs + 2 * p;
    if (!HoldsTone(tones[p])) {
      if (BytesAt(w, enc) != ToneBytes{0xFF, 0xFF} || BytesAt(w, dec) != ToneBytes{0xFF, 0xFF}) return false;
      continue;
    }
    auto d = DecoderBytes(tones[p], r);
    if (BytesAt(w, enc) != EncoderBytes(tones[p], r) || !d || BytesAt(w, dec) != *d) return false;
  }
  return true;
}

std::string ToneText(double f, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, f);
  return buf;
}

// The value the calculation reads from a tone text.
double ToneValue(const std::string& text) {
  double v = 0;
  ValuErrConvert(text, v);
  return v;
}

// The plainest tone text that passes the test: a tone already taken, a tone of the groups,
// then one decimal, then two decimals, nearest the nominal tone first.
std::optional<std::string> FindTone(double nominal, const std::vector<std::string>& preferred, const ToneTest& hits) {
  for (const std::string& t : preferred)
    if (hits(ToneValue(t))) return t;
  for (char g : {'A', 'B', 'C'})
    for (double f : ToneGroup(g))
      if (HoldsTone(f) && hits(ToneValue(ToneText(f, 1)))) return ToneText(f, 1);
  const double base = std::round(nominal / DecimalStep) * DecimalStep;
  for (int k = 0; k <= DecimalSteps; ++k)
    for (int sign : {1, -1}) {
      const std::string t = ToneText(base + sign * k * DecimalStep, 1);
      if (hits(ToneValue(t))) return t;
    }
  for (int k = 0; k <= FineSteps; ++k)
    for (int sign : {1, -1}) {
      const std::string t = ToneText(nominal + sign * k * DecimalStep / 10, 2);
      if (hits(ToneValue(t))) return t;
    }
  return std::nullopt;
}

// The lowest tone text of one, then two decimals around the nominal tone that passes the test.
std::optional<std::string> LowestTone(double nominal, const ToneTest& hits) {
  for (int decimals : {1, 2}) {
    const double step = decimals == 1 ? DecimalStep : DecimalStep / 10;
    const int steps = decimals == 1 ? DecimalSteps : FineSteps;
    const double base = std::round(nominal / step) * step;
    for (int k = -steps; k <= steps; ++k) {
      const std::string t = ToneText(base + k * step, decimals);
      if (hits(ToneValue(t))) return t;
    }
  }
  return std::nullopt;
}

// The free tones of one list, position by position until the first empty one. The list is
// sorted and holds each tone once: a position's tone lies above the one before it, so that two
// tones with the same bytes (67.3 and 67.4 Hz) stay two. A tone of 0 Hz sorts first and has no
// bytes: an empty first position before others, or named by a channel, is the tone "0".
std::vector<std::string> FreeTones(DecodeWork& w, std::size_t first, bool encoder, double r,
                                   const std::vector<std::string>& preferred) {
  std::vector<std::string> tones;
  double below = 0;
  for (int p = 0; p < ToneListSize; ++p) {
    const std::size_t at = first + 2 * p;
    const ToneBytes b = BytesAt(w, at);
    if (b == ToneBytes{0xFF, 0xFF}) {
      if (p > 0) break;
      tones.push_back("0");
      continue;
    }
    double nominal = 0;
    ToneTest hits;
    if (encoder) {
      nominal = ((b[0] << 8) | b[1]) * r / (65.536 * 1.024);
      hits = [&, b](double f) { return HoldsTone(f) && f > below && EncoderBytes(f, r) == b; };
    } else {
      nominal = b[0] * b[1] == 0 ? 0 : r * 1000000 / (97.92 * b[0] * b[1]);
      hits = [&, b](double f) { return HoldsTone(f) && f > below && DecoderBytes(f, r) == b; };
    }
    // A tone whose next one has the same bytes takes the lowest text that gives them, so that
    // the next finds one above it.
    const bool shared = p + 1 < ToneListSize && BytesAt(w, at + 2) == b;
    auto tone = shared ? LowestTone(nominal, hits) : FindTone(nominal, preferred, hits);
    if (!tone) {
      w.Finding(at, at + 1, std::string(encoder ? "encoder" : "decoder") + " tone " + Whole(p + 1) + ": no tone gives these bytes");
      tone = ToneText(nominal, 1);
    }
    below = ToneValue(*tone);
    tones.push_back(*tone);
  }
  return tones;
}

// A channel's tone text from its code: a list position, "N" for no tone.
std::string ToneOfCode(DecodeWork& w, int c, unsigned code, const std::vector<std::string>& list, const char* side) {
  if (code == NoToneCode) return "N";
  if (code < list.size()) return list[code];
  const std::size_t at = img::chan::Entry(c) + img::chan::EntryTones;
  w.Finding(at, at, "channel " + Whole(c) + ": " + side + " tone code " + HexDigit(code) + " names no tone of the list");
  return "N";
}

// "CS" goes to the first channel without a tone of that side.
void PlaceCs(DecodeWork& w, std::size_t at, std::uint8_t marker, bool encoder) {
  const std::uint8_t b = w.at(at);
  if (b == NoCsMark) return;
  if (b != marker) {
    w.Finding(at, at, "CS byte " + HexText(b) + " is neither FFH nor " + HexText(marker));
    return;
  }
  for (int c = 1; c <= ChannelsInUse(w.order); ++c) {
    auto& tone = encoder ? w.order.Channel(c).CGE : w.order.Channel(c).CGD;
    if (tone == "N") {
      tone = "CS";
      return;
    }
  }
  w.Finding(at, at, "CS is set, but every channel has a tone");
}

}  // namespace

void DecodeChannelGuard(DecodeWork& w) {
  OrderRecord& o = w.order;
  const double r = w.out.setup.crystal == 'A' ? AltCrystal : StdCrystal;
  const int n = ChannelsInUse(o);
  std::optional<char> group;
  for (char g : {'A', 'B', 'C'})
    if (!group && HoldsGroup(w, g, r)) group = g;

  std::vector<std::string> enc, dec;
  if (group) {
    o.CGG = std::string(1, *group);
    for (int p = 0; p < ToneListSize; ++p) enc.push_back(std::string(1, HexDigit(static_cast<unsigned>(p))));
    dec = enc;
  } else {
    enc = FreeTones(w, img::cg::EncoderValues, true, r, {});
    dec = FreeTones(w, img::cg::DecoderPairs, false, r, enc);
  }
  for (int c = 1; c <= n; ++c) {
    const ToneMarks marks = DecodeToneCodes(w.at(img::chan::Entry(c) + img::chan::EntryTones));
    o.Channel(c).CGE = ToneOfCode(w, c, HexValue(marks.encoder), enc, "encoder");
    o.Channel(c).CGD = ToneOfCode(w, c, HexValue(marks.decoder), dec, "decoder");
  }
  PlaceCs(w, img::cg::EncoderCs, EncodeCs(true, true), true);
  PlaceCs(w, img::cg::DecoderCs, EncodeCs(false, true), false);
  // The audio flag "a channel has channel guard" (00A0H bit 0) counts every CGE or CGD that is
  // not "N". Under a group letter an empty CGE is no tone, yet counts: the one order that sets
  // the flag without a tone.
  const auto guarded = [&] {
    for (int c = 1; c <= n; ++c)
      if (o.Channel(c).CGE != "N" || o.Channel(c).CGD != "N") return true;
    return false;
  };
  if (group && n > 0 && (w.at(img::audio::Flags) & 0x01) && !guarded()) o.Channel(1).CGE = "";
}

}  // namespace fp::dec
