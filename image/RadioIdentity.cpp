// A radio's identity from its PROM bytes, and how it stands to an image's.
#include "image/RadioIdentity.h"

#include <cstdio>

namespace fp::xfer {

namespace {

std::uint8_t At(std::span<const std::uint8_t> prom, std::size_t offset) {
  return offset < prom.size() ? prom[offset] : 0xFF;
}

// Two hex digits and the closing zero need three of the four bytes.
std::string Hex2(std::uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// A text of the radio's bytes fit for a screen: printable ASCII as it is, anything else as <xxH>.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // DEL (7FH) counts as unprintable too, so "A" followed by 7FH is shown as A<7FH>.
    if (b >= 0x20 && b < 0x7F) out += c;
    else out += "<" + Hex2(b) + "H>";
  }
  return out;
}

std::string TypeText(const RadioIdentity& id) { return Hex2(id.type1) + " " + Hex2(id.type2); }

}  // namespace

RadioIdentity IdentityOf(std::span<const std::uint8_t> prom) { return IdentityOf(prom, IdentityRanges); }

RadioIdentity IdentityOf(std::span<const std::uint8_t> prom, std::span<const IdentityRange> read) {
  // True when some range in `read` covers offset i. The end is exclusive: first 07CCH with size 20
  // covers 07CCH to 07DFH.
  auto known = [&](std::size_t i) {
    for (const IdentityRange& r : read)
      if (i >= r.first && i < r.first + r.size) return true;
    return false;
  };
  RadioIdentity id;
  // Starts true and can only fall to false. Bytes outside `read` are skipped, so blank is judged
  // on the bytes that were read.
  bool allFF = true;
  // The type byte is the radio's own (its PROM type), also in a radio never programmed.
  for (const IdentityRange& r : IdentityRanges)
    for (std::size_t i = r.first; i < r.first + r.size; ++i)
      if (i != img::gen::Option && known(i)) allFF = allFF && At(prom, i) == 0xFF;
  id.blank = allFF;
  id.typeByte = At(prom, img::gen::Option);
  // High byte first: 12H at 0003H and 34H at 0004H give 1234H.
  id.codeplug = static_cast<std::uint16_t>(At(prom, img::gen::CodeplugNumber) << 8 |
                                           At(prom, img::gen::CodeplugNumber + 1));
  // The defaults of the struct mark all twelve characters as known, so the mask is emptied here
  // and built up bit by bit below.
  id.serial.clear();
  id.serialKnown = 0;
  for (std::size_t i = 0; i < img::mfg::SerialNoSize; ++i) {
    const bool k = known(img::mfg::SerialNo + i);
    // The "?" holds the place of an unread character, so that character i still belongs to bit i
    // and the text is 12 long in either case.
    id.serial += k ? static_cast<char>(At(prom, img::mfg::SerialNo + i)) : '?';
    if (k) id.serialKnown = static_cast<std::uint16_t>(id.serialKnown | 1u << i);
  }
  id.type1 = At(prom, img::mfg::Type1);
  id.type2 = At(prom, img::mfg::Type2);
  return id;
}

std::string DescribeIdentity(const RadioIdentity& id) {
  if (id.blank) return "blank (never programmed)";
  char codeplug[8];
  std::snprintf(codeplug, sizeof codeplug, "%04X", id.codeplug);
  return "type " + TypeText(id) + ", F-Nr " + Printable(id.serial) + ", codeplug " + codeplug;
}

// Tests run from the widest difference to the narrowest, and the first one found is the verdict.
// With 66 64 against 68 64 the series digit 6 agrees and the transmit digit differs, so the result
// is OtherBand whatever the serial numbers say. Only the radio's blank flag counts; a blank image
// is compared like any other.
IdentityMatch MatchIdentity(const RadioIdentity& radio, const RadioIdentity& image) {
  if (radio.blank) return IdentityMatch::Blank;
  if (radio.series() != image.series()) return IdentityMatch::OtherSeries;
  if (radio.type1 != image.type1 || radio.type2 != image.type2) return IdentityMatch::OtherBand;
  // A position takes part only when its bit is set in both masks, so a partly read serial number
  // still ends in Same if no character known on both sides differs.
  for (std::size_t i = 0; i < radio.serial.size() && i < image.serial.size(); ++i)
    if ((radio.serialKnown & image.serialKnown & 1u << i) && radio.serial[i] != image.serial[i])
      return IdentityMatch::OtherSerial;
  if (radio.serial.size() != image.serial.size()) return IdentityMatch::OtherSerial;
  return IdentityMatch::Same;
}

std::string MismatchReason(IdentityMatch match, const RadioIdentity& radio, const RadioIdentity& image) {
  switch (match) {
    case IdentityMatch::Blank:
    case IdentityMatch::Same: return "";
    case IdentityMatch::OtherSeries:
      return "another series: the radio is " + TypeText(radio) + ", the image " + TypeText(image);
    case IdentityMatch::OtherBand:
      return "another band: the radio is " + TypeText(radio) + ", the image " + TypeText(image);
    case IdentityMatch::OtherSerial:
      return "another serial number: the radio is " + Printable(radio.serial) + ", the image " +
             Printable(image.serial);
  }
  // The switch handles every enumerator; this return serves a value outside the enum.
  return "";
}

}  // namespace fp::xfer
