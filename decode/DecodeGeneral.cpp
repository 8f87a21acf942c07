// The general definitions (0000H-001FH), the radio environment (0020H-0039H) and the audio
// definition (00A0H-00BFH) back to the general fields of the order. The keyboard tables and
// the constant bytes follow from these fields; the recomputation checks them.
#include <array>
#include <string_view>

#include "codec/General.h"
#include "orderdata/ControlBox.h"
#include "decode/DecodeWork.h"

namespace fp::dec {

namespace {

constexpr std::array<std::uint8_t, img::env::IoLinesSize> IoLines1 = {0x00, 0x01, 0x06, 0x03, 0x04};
constexpr std::array<std::uint8_t, img::env::IoLinesSize> IoLines2 = {0x00, 0x01, 0x05, 0x03, 0x04};
constexpr std::uint8_t Nibble = 0x0F;

bool BytesAre(const DecodeWork& w, std::size_t at, std::span<const std::uint8_t> want) {
  for (std::size_t i = 0; i < want.size(); ++i)
    if (w.at(at + i) != want[i]) return false;
  return true;
}

// A one-digit volume field from a nibble; a nibble above 9 has no one-character text.
std::string VolumeDigit(DecodeWork& w, std::size_t at, unsigned nibble, const char* field) {
  if (nibble > 9) w.Finding(at, at, std::string(field) + " " + Whole(nibble) + " has no one-digit value");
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
  switch (w.at(e::OnOffDisable)) {
    case 0x07: o.ODA = "1"; break;
    case 0x0B: o.ODA = "2"; break;
    case 0x01: o.ODA = "0"; break;
    default: w.Finding(e::OnOffDisable, e::OnOffDisable, "ON/OFF key byte " + HexText(w.at(e::OnOffDisable)) + " is not 01H, 07H or 0BH");
  }
  const std::uint8_t tio = w.at(e::TimeOffTimer);
  o.TIO = tio == 0xFF ? std::string("N") : Whole(10L * tio);  // units of 10 seconds

  if (BytesAre(w, e::IoLines, IoLines1)) o.IOL = "1";
  else if (BytesAre(w, e::IoLines, IoLines2)) o.IOL = "2";
  else {
    std::array<std::uint8_t, e::IoLinesSize> none;
    none.fill(0xFF);
    if (!BytesAre(w, e::IoLines, none))
      w.Finding(e::IoLines, e::IoLines + e::IoLinesSize - 1, "the I/O line bytes are neither of the two sets");
    o.IOL = "0";  // the calculation leaves the bytes FFH for an IOL outside 1..2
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

  const std::uint8_t fb1 = w.at(a::Feedback1), fb2 = w.at(a::Feedback2);
  if (fb1 == 0x00 && fb2 == 0x00) o.AFB = "N";
  else if (fb1 != 0xFF || fb2 != 0x02) w.Finding(a::Feedback1, a::Feedback2, "the acoustic feedback bytes are neither 00H 00H nor FFH 02H");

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
