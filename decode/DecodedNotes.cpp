/*
 * Turns an image and the order decoded from it into one list of notes. Each step appends to a
 * shared Notes, taking most values from the order and the offsets from the image layout. The
 * telegram step maps the telegram pages again, because the decoded result does not carry the
 * places of encodings and lists. Findings go in last, and a stable sort then puts everything in
 * offset order, so the order of the steps decides only which of several notes at one offset comes
 * first.
 */
#include "decode/DecodedNotes.h"

#include <algorithm>
#include <cstdio>

#include "decode/ShownText.h"
#include "decode/TelegramMap.h"
#include "orderdata/OrderFile.h"
#include "codec/ToneLists.h"
#include "text/Convert.h"

namespace fp {

namespace {

// The characters of a text field of the image, trailing blanks removed.
std::string TextOf(const PromImage& image, std::size_t at, std::size_t size) {
  // Only blanks at the end go; leading and inner ones stay, and a field of nothing but blanks
  // gives an empty text.
  std::string s;
  for (std::size_t i = 0; i < size; ++i) s += static_cast<char>(image.get8(at + i));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

constexpr std::size_t NoteWidth = 76;

struct Notes {
  std::vector<DecodedNote> list;
  void add(std::size_t at, std::string text) {
    // A longer text is cut here without a mark, so the callers put no limit on what they join
    // together.
    if (text.size() > NoteWidth) text.resize(NoteWidth);
    list.push_back({static_cast<std::uint16_t>(at), std::move(text)});
  }
};

// Stored frequencies carry FrequencyOffset, so it comes off before the text is made. The text must
// hold a character other than a blank: with none, substr would get npos and throw.
std::string F(double mhz) {
  std::string t = FrequencyText(mhz - FrequencyOffset);
  return t.substr(t.find_first_not_of(' '));
}

void General(Notes& n, const DecodedImage& d) {
  const OrderRecord& o = d.order;
  n.add(img::gen::Option, "option H " + o.OptH.str() + "  CNU " + o.CNU.str() + "  CB " + o.CB.str() +
                              " (CBT " + o.CBT.str() + ")  GTE " + o.GTE.str());
  n.add(img::env::RefCrystal, std::string("reference crystal ") + (d.setup.crystal == 'A' ? "7.375 MHz" : "7.4 MHz") +
                                  "  ODA " + o.ODA.str() + "  TIO " + o.TIO.str() + "  IOL " + o.IOL.str() +
                                  "  ALT " + o.ALT.str());
  n.add(img::audio::Volumes, "MIV " + o.MIV.str() + "  MAV " + o.MAV.str() + "  DEV " + o.DEV.str() + "  GCV " +
                                 o.GCV.str() + "  AFB " + o.AFB.str() + "  ACA " + o.ACA.str());
}

void Tones(Notes& n, const DecodedImage& d) {
  // A copy, because building the tone lists fills EncTones and DecTones in the record while the
  // decoded order is const. The first hook turns a tone's text into its number; the second drops
  // the text it is handed.
  OrderRecord o = d.order;
  BuildToneLists(o, ToneListHooks{[](std::string_view t) {
                                    double v = 0;
                                    ValuErrConvert(t, v);
                                    return v;
                                  },
                                  [](std::string_view) {}});
  n.add(img::cg::Marker, "CGG " + o.CGG.str());
  char buf[48];
  for (int p = 0; p < ToneListSize; ++p) {
    if (HoldsTone(o.EncTones[p])) {
      std::snprintf(buf, sizeof buf, "encoder tone %X: %.1f Hz", p, o.EncTones[p]);
      // Two bytes per list position: tone A, position 10, stands 20 bytes after the start of the
      // values.
      n.add(img::cg::EncoderValues + 2 * p, buf);
    }
    if (HoldsTone(o.DecTones[p])) {
      std::snprintf(buf, sizeof buf, "decoder tone %X: %.1f Hz", p, o.DecTones[p]);
      n.add(img::cg::DecoderPairs + 2 * p, buf);
    }
  }
}

void Channels(Notes& n, const PromImage& image, const DecodedImage& d) {
  const OrderRecord& o = d.order;
  const int count = ChannelsInUse(o);
  n.add(img::chan::Digits, std::to_string(count) + " channels");
  for (int c = 1; c <= count; ++c) {
    const ChannelSlot& s = o.Channel(c);
    n.add(img::chan::Entry(c), "channel " + s.CHF.str() + ": TX " + F(s.TXF) + "  RX " + F(s.RXF) + "  CGE " +
                                   s.CGE.str() + "  CGD " + s.CGD.str() + "  SPS " + std::to_string(s.SPS) +
                                   (s.POW ? "  POW" : "") + (s.PLG ? "  PLG" : ""));
  }
  // Channels may share a technical number, and its divider entry then gets one note, with the
  // frequencies of the first such channel. If channels 1 and 4 both hold number 2, channel 4 adds
  // none.
  std::vector<bool> shown(ChannelCount, false);
  for (int c = 1; c <= count; ++c) {
    const int t = image.get8(img::chan::Entry(c) + img::chan::EntryTNo);
    // The number is a raw image byte, so it is tested against ChannelCount before it indexes
    // shown.
    if (t >= ChannelCount || shown[t]) continue;
    shown[t] = true;
    n.add(img::synth::Entry(t), "technical number " + std::to_string(t) + ": RX " + F(o.Channel(c).RXF) +
                                    "  TX " + F(o.Channel(c).TXF));
  }
}

std::string Digits(const Telegram& t) {
  std::string s;
  for (const auto& d : t.Dig) {
    // Unused places leave no gap: "1", "N", "5" comes out as "1 5".
    if (d.empty() || d == "N") continue;
    if (!s.empty()) s += ' ';
    s += d.view();
  }
  return s;
}

void Telegrams(Notes& n, const PromImage& image, const DecodedImage& d) {
  // The mapping reports findings into the result it works on. They go to this scratch result and
  // are dropped, since the findings listed are those of the decoded image.
  DecodedImage scratch;
  dec::DecodeWork w(image, scratch);
  const dec::TelegramMap m = dec::MapTelegrams(w);
  for (int j = 0; j < SpsCount; ++j) {
    if (!m.used[j]) continue;
    const SpsSlot& s = d.order.Sps[j];
    const std::string who = "SPS " + std::to_string(j) + " ";
    for (int k = 0; k < TelegramCount; ++k) {
      const Telegram& t = s.Tel[k];
      const std::string key(TelegramKeys[k]);
      // -1 means that no encoding was assigned. The list is tested separately below, because a
      // telegram can have a list entry whose address matches no encoding.
      if (m.encodingOf[j][k] >= 0) {
        std::string text = who + key + ": " + Digits(t) + "  TON " + t.TON.str();
        if (t.HasFol1()) text += "  FOL " + t.Fol1.str() + (t.HasFol2() ? " " + t.Fol2.str() : "");
        n.add(img::tel::Page + m.encodings[m.encodingOf[j][k]].offset, text);
      }
      if (m.listOf[j][k] >= 0)
        n.add(img::tel::ListPage + m.lists[m.listOf[j][k]].offset,
              who + key + " list: PRE " + t.PRE.str() + "  DUR " + t.DUR.str());
    }
    const std::size_t block = img::action::Block(j);
    n.add(block, "personality " + std::to_string(j) + ": TON " + s.TON.str() + "  GRP " + s.GRP.str() + "  POS " +
                     s.POS.str() + "  ADI " + s.ADI.str() + "  SDI " + s.SDI.str() + "  PRI " + s.PRI.str() +
                     "  DTM " + s.DtmMode.str());
    n.add(block + img::action::blk::Pta, "PTA " + s.PTA.str() + "  TKA " + s.TKA.str() + "  SKA " + s.SKA.str() +
                                             "  CCT " + s.CCT.str() + "  IDT " + s.IDT.str() + "  RTI " +
                                             s.RTI.str() + "  REP " + s.REP.str() + "  ACT " + s.ACT.str() +
                                             "  ACE " + s.ACE.str());
  }
}

void Manufacture(Notes& n, const PromImage& image, const DecodedImage& d) {
  // The serial number is read from the image bytes, whereas the type comes from the order and is
  // cut to seven characters.
  n.add(img::mfg::SerialNo, "serial number " + ShownText(TextOf(image, img::mfg::SerialNo, img::mfg::SerialNoSize)) + "  type " + d.order.TYP.str().substr(0, 7));
  n.add(img::mfg::Year, "production year " + d.setup.prod.ProdYear.str() + "  week " + d.setup.prod.ProdWeek.str());
  n.add(img::mfg::TextLine, "PROM text line \"" + ShownText(d.setup.prod.PromTextLine.view()) + "\"");
}

}  // namespace

std::vector<DecodedNote> DecodedNotes(const PromImage& image, const DecodedImage& decoded) {
  Notes n;
  General(n, decoded);
  Tones(n, decoded);
  Channels(n, image, decoded);
  Telegrams(n, image, decoded);
  Manufacture(n, image, decoded);
  // A finding is noted at the first byte of its range only; the end of the range is not shown.
  for (const auto& f : decoded.findings) n.add(f.first, "! " + f.what);
  // Stability matters: a finding at the same offset as a field's note stays behind it.
  std::stable_sort(n.list.begin(), n.list.end(), [](const DecodedNote& a, const DecodedNote& b) { return a.at < b.at; });
  return n.list;
}

}  // namespace fp
