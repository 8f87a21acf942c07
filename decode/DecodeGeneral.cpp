// The general definitions (0000H-001FH), the radio environment (0020H-0039H) and the audio
// definition (00A0H-00BFH) back to the general fields of the order. The keyboard tables and
// the constant bytes follow from these fields; the recomputation checks them.
#include <array>
#include <string_view>

#include "codec/EnvironmentAudio.h"
#include "codec/General.h"
#include "orderdata/ControlBox.h"
#include "decode/DecodeWork.h"

namespace fp::dec {

namespace {

constexpr std::uint8_t Nibble = 0x0F;

// A one-digit volume field from a nibble; a nibble above 9 has no one-character text.
std::string VolumeDigit(DecodeWork& w, std::size_t at, unsigned nibble, const char* field) {
  if (const auto digit = DecodeVolumeDigit(nibble)) return *digit;
  w.Finding(at, at, std::string(field) + " " + Whole(nibble) + " has no one-digit value");
  return std::string(1, static_cast<char>('0' + nibble % 10));
}

void DecodeCodeplugAndBox(DecodeWork& w) {
  namespace g = img::gen;
  OrderRecord& o = w.order;
  const std::uint8_t option = w.at(g::Option);
  if (w.out.source == ImageSource::Radio) {
    w.NotInImage("option H (OptH): 0000H of a radio's read is the radio's own PROM type byte, so OptH keeps \"" +
                 o.OptH.str() + "\"; set it as the radio's order has it");
  } else {
    if (const auto h = DecodeOptionH(option)) {
      if (*h == "B") o.OptH = *h;
    } else {
      w.Finding(g::Option, g::Option, "option byte " + HexText(option) + " is neither 00H nor 10H");
    }
  }

  const unsigned cnu = w.image.get16be(g::CodeplugNumber);
  char text[8];
  std::snprintf(text, sizeof text, cnu <= 9999 ? "%04u" : "%u", cnu);
  o.CNU = text;

  const std::uint8_t bit = w.at(g::CbTypeBit);
  int type = DecodeCbTypeBit(bit);
  if (!ControlBoxByType(type)) {
    w.Finding(g::CbTypeBit, g::CbTypeBit, "control-box type byte " + HexText(bit) + " names none of the types 1 to 5");
    type = 1;
  }
  o.CbType = type;
  o.CBT = std::string(1, static_cast<char>('0' + type));
  o.CB = ControlBoxByType(type)->text;
  // The audio flag of a box text with '1' as its second character; an image may pair it with
  // another type: the box text then follows the flag.
  const bool flag = (w.at(img::audio::Flags) & AudioCbFlag) != 0;
  if (flag != CbSetsAudioFlag(o.CB.view())) {
    for (const ControlBox& box : ControlBoxes)
      if (CbSetsAudioFlag(box.text) == flag) {
        o.CB = box.text;
        break;
      }
  }

  const std::uint8_t gte = w.at(g::GroupToneEntry);
  if (const auto t = DecodeGroupToneEntry(gte)) o.GTE = *t;
  else w.Finding(g::GroupToneEntry, g::GroupToneEntry, "group tone entry byte " + HexText(gte) + " is neither 00H nor 01H");
  // GTE "N" takes the group tone key out of the keyboard; a key left with 00H at 0007H is a GTE
  // that is neither "Y" nor "N".
  if (o.GTE == "N") {
    for (std::size_t at = img::key::AdjustFirst; at <= img::key::AdjustLast; ++at)
      if (w.at(at) == img::key::GroupTone) o.GTE = "y";
  }
}

void DecodeEnvironment(DecodeWork& w) {
  namespace e = img::env;
  OrderRecord& o = w.order;
  if (const auto oda = DecodeOnOffDisable(w.at(e::OnOffDisable))) o.ODA = *oda;
  else w.Finding(e::OnOffDisable, e::OnOffDisable, "ON/OFF key byte " + HexText(w.at(e::OnOffDisable)) + " is not 01H, 07H or 0BH");
  o.TIO = DecodeTimeOffTimer(w.at(e::TimeOffTimer));

  std::array<std::uint8_t, e::IoLinesSize> io;
  for (std::size_t i = 0; i < io.size(); ++i) io[i] = w.at(e::IoLines + i);
  if (const auto iol = DecodeIoLines(io)) {
    o.IOL = *iol;  // "0": the calculation leaves the bytes FFH for an IOL outside 1..2
  } else {
    w.Finding(e::IoLines, e::IoLines + e::IoLinesSize - 1, "the I/O line bytes are neither of the two sets");
    o.IOL = "0";
  }

  // The alarm time stands in the environment and, ten times, in the audio section.
  const std::uint8_t alt = w.at(e::AlarmTime);
  if (alt == 0xFF && w.at(img::audio::AlarmTime1) == 0x00) o.ALT = "N";
  else if (alt != 1) o.ALT = Whole(alt);
}

void DecodeAudio(DecodeWork& w) {
  namespace a = img::audio;
  OrderRecord& o = w.order;
  const std::uint8_t volumes = w.at(a::Volumes);
  o.MAV = VolumeDigit(w, a::Volumes, volumes >> 4, "maximum volume");
  o.MIV = VolumeDigit(w, a::Volumes, volumes & Nibble, "minimum volume");

  const std::uint8_t defaults = w.at(a::DefaultVolumes);
  o.DEV = (defaults >> 4) == Nibble ? std::string("N") : VolumeDigit(w, a::DefaultVolumes, defaults >> 4, "default volume");
  o.GCV = (defaults & Nibble) == Nibble ? std::string("P") : VolumeDigit(w, a::DefaultVolumes, defaults & Nibble, "group call volume");

  const auto afb = DecodeFeedback(w.at(a::Feedback1), w.at(a::Feedback2));
  if (afb && *afb == "N") o.AFB = "N";
  else if (!afb) w.Finding(a::Feedback1, a::Feedback2, "the acoustic feedback bytes are neither 00H 00H nor FFH 02H");

  const std::uint8_t alert = w.at(a::Alert1);
  const unsigned aca = alert >> 4;
  if ((alert & Nibble) != 0x0B) w.Finding(a::Alert1, a::Alert1, "alert byte " + HexText(alert) + " does not end in BH");
  // Volume 0 and no alert give the same byte; the entry screen pairs "N" with alarm time 0.
  if (aca == 0) o.ACA = w.at(img::env::AlarmTime) == 0 ? "N" : "0";
  else o.ACA = VolumeDigit(w, a::Alert1, aca, "alert volume");
}

}  // namespace

void DecodeGeneral(DecodeWork& w) {
  DecodeCodeplugAndBox(w);
  DecodeEnvironment(w);
  DecodeAudio(w);
  w.NotInImage("comment lines (Txt)");
  w.NotInImage("options C, E and G");
  w.NotInImage("channel digits (CDI) and power reduction (RPL)");
}

}  // namespace fp::dec
