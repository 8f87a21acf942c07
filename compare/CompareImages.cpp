// Two images compared as orders: each is decoded, the orders are compared field by field, and
// each field difference is given the image ranges it lies in. The decoder checks itself by
// computing its order again, so the two images differ outside the field differences only
// where a decoded order does not give its image back (a finding), in the values of the
// calculation's setup (production date, PROM text line, reference crystal); those bytes are
// listed by themselves.
#include <algorithm>

#include "compare/FieldPlace.h"
#include "decode/Decoder.h"
#include "image/PromImage.h"
#include "text/Convert.h"

namespace fp::cmp {
namespace {

using Kind = FieldPlace::Kind;
using Part = FieldPlace::ChannelPart;
using Range = std::pair<std::uint16_t, std::uint16_t>;

PromImage ImageOf(std::span<const std::uint8_t> bytes) {
  PromImage image;
  std::copy_n(bytes.begin(), std::min(bytes.size(), PromSize), image.bytes.begin());
  return image;
}

Range EntryRange(int channel) {
  const std::uint16_t first = img::chan::Entry(channel);
  return {first, static_cast<std::uint16_t>(first + img::chan::EntrySize - 1)};
}

// The synthesizer half of the channel's technical number in one image, when the channel
// table names one.
void AddSynthesizerHalf(const PromImage& image, int channel, std::size_t half, Ranges& out) {
  const int tno = image.get8(img::chan::Entry(channel) + img::chan::EntryTNo);
  if (tno >= ChannelCount) return;
  const std::uint16_t first = static_cast<std::uint16_t>(img::synth::Entry(tno) + half);
  out.push_back({first, static_cast<std::uint16_t>(first + 2)});
}

// Sorted, with overlapping and adjoining ranges joined.
Ranges Joined(Ranges r) {
  std::sort(r.begin(), r.end());
  Ranges out;
  for (const Range& x : r) {
    if (!out.empty() && x.first <= out.back().second + 1) out.back().second = std::max(out.back().second, x.second);
    else out.push_back(x);
  }
  return out;
}

Ranges OffsetsOf(const FieldPlace& place, const PromImage& a, const PromImage& b) {
  Ranges r = place.fixed;
  if (place.kind == Kind::Channel) {
    r.push_back(EntryRange(place.index));
    r.push_back({img::chan::Digits, img::chan::Count});
    for (const PromImage* image : {&a, &b}) {
      AddSynthesizerHalf(*image, place.index, img::synth::ReceiveHalf, r);
      AddSynthesizerHalf(*image, place.index, img::synth::TransmitHalf, r);
    }
  } else if (place.kind == Kind::ChannelField) {
    r.push_back(EntryRange(place.index));
    switch (place.part) {
      case Part::Number: r.push_back({img::chan::Digits, img::chan::Digits}); break;
      case Part::Transmit:
      case Part::Receive: {
        const std::size_t half = place.part == Part::Transmit ? img::synth::TransmitHalf : img::synth::ReceiveHalf;
        AddSynthesizerHalf(a, place.index, half, r);
        AddSynthesizerHalf(b, place.index, half, r);
        break;
      }
      case Part::Tones: r.push_back({img::ChanGuard, img::Channels - 1}); break;
      case Part::Flags: break;
    }
  }
  return Joined(std::move(r));
}

bool InFindings(const DecodedImage& d, std::size_t at) {
  return std::any_of(d.findings.begin(), d.findings.end(),
                     [&](const DecodeFinding& f) { return at >= f.first && at <= f.last; });
}

// The bytes of the setup the image was computed with, which no order field holds.
bool SetupByte(std::size_t at) {
  return at == img::mfg::Year || at == img::mfg::Week ||
         (at >= img::mfg::TextLine && at < img::mfg::TextLine + img::mfg::TextLineSize);
}

// The bytes that the other reference crystal changes: its byte, the channel guard dividers,
// the clock harmonic marks of the channels, the synthesizer dividers.
bool CrystalByte(std::size_t at) {
  return at == img::env::RefCrystal || (at >= img::ChanGuard && at < img::Telegrams);
}

std::string HexBytes(const PromImage& image, std::size_t first, std::size_t last) {
  std::string s;
  for (std::size_t i = first; i <= last; ++i) s += (s.empty() ? "" : " ") + HexByte(image.bytes[i]);
  return s;
}

// The runs of bytes that differ and that no field explains, each within one section.
std::vector<Difference> UnexplainedBytes(const PromImage& a, const PromImage& b, const DecodedImage& da,
                                         const DecodedImage& db) {
  const bool otherCrystal = da.setup.crystal != db.setup.crystal;
  // The check byte follows every other change: it is a difference of its own only where
  // nothing else differs (one of the two damaged there).
  bool othersDiffer = false;
  for (std::size_t i = 0; i < PromSize; ++i) othersDiffer = othersDiffer || (i != img::gen::Checksum && a.bytes[i] != b.bytes[i]);
  auto unexplained = [&](std::size_t i) {
    if (i == img::gen::Checksum && othersDiffer) return false;
    return a.bytes[i] != b.bytes[i] &&
           (i == img::gen::Checksum || InFindings(da, i) || InFindings(db, i) || SetupByte(i) ||
            (otherCrystal && CrystalByte(i)));
  };
  std::vector<Difference> out;
  for (std::size_t i = 0; i < PromSize;) {
    if (!unexplained(i)) {
      ++i;
      continue;
    }
    const std::size_t first = i;
    const std::size_t sectionLast = img::SectionOf(i)->last;
    while (i <= sectionLast && unexplained(i)) ++i;
    const std::size_t last = i - 1;
    Difference d{"", HexBytes(a, first, last), HexBytes(b, first, last),
                 {{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)}}};
    d.field = "bytes " + OffsetsText(d);
    out.push_back(std::move(d));
  }
  return out;
}

// An image keeps "CS" of the channel guard as one byte for each side (00DFH the encoder's, 00FEH
// the decoder's), not on a channel: the decoder puts it on a channel of its choice. Taken off
// the channels again, it is compared as what the image holds, used or not.
struct CsUse {
  bool encoder = false, decoder = false;
};
CsUse TakeCsOffChannels(OrderRecord& o) {
  CsUse cs;
  for (int c = 1; c <= ChannelsInUse(o); ++c) {
    ChannelSlot& ch = o.Channel(c);
    if (ch.CGE == "CS") ch.CGE = "N", cs.encoder = true;
    if (ch.CGD == "CS") ch.CGD = "N", cs.decoder = true;
  }
  return cs;
}

void CompareCs(const CsUse& a, const CsUse& b, std::vector<Difference>& out) {
  const auto used = [](bool u) { return std::string(u ? "used" : "not used"); };
  if (a.encoder != b.encoder)
    out.push_back({"channel guard encoder CS", used(a.encoder), used(b.encoder), {{img::cg::EncoderCs, img::cg::EncoderCs}}});
  if (a.decoder != b.decoder)
    out.push_back({"channel guard decoder CS", used(a.decoder), used(b.decoder), {{img::cg::DecoderCs, img::cg::DecoderCs}}});
}

}  // namespace

std::vector<Difference> CompareImages(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                      bool radioOwnBytes) {
  const PromImage ia = ImageOf(a), ib = ImageOf(b);
  // Left out, the radio's own bytes are neither decoded (option H is not read from the PROM
  // type byte) nor checked, so that no field and no finding comes from them.
  const ImageSource source = radioOwnBytes ? ImageSource::Calculation : ImageSource::Radio;
  DecodedImage da = DecodeImage(ia, source);
  DecodedImage db = DecodeImage(ib, source);
  const CsUse csA = TakeCsOffChannels(da.order), csB = TakeCsOffChannels(db.order);
  std::vector<Difference> out;
  for (FieldDifference& f : CompareOrderFields(da.order, db.order)) {
    f.difference.offsets = OffsetsOf(f.place, ia, ib);
    out.push_back(std::move(f.difference));
  }
  // A channel without a tone in an image whose side uses CS may be the channel CS was set on.
  for (Difference& d : out) {
    if (d.field.rfind("channel ", 0) != 0) continue;
    const bool enc = d.field.ends_with(" CGE"), dec = d.field.ends_with(" CGD");
    if (!enc && !dec) continue;
    if (d.a == "N" && (enc ? csA.encoder : csA.decoder)) d.a = "N or CS";
    if (d.b == "N" && (enc ? csB.encoder : csB.decoder)) d.b = "N or CS";
  }
  CompareCs(csA, csB, out);
  for (Difference& d : UnexplainedBytes(ia, ib, da, db)) out.push_back(std::move(d));
  return out;
}

}  // namespace fp::cmp
