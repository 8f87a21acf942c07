// The manufacture section 07C0H-07FFH: the serial number, the radio type's model digits, and
// the setup values the calculation took from SETUP (production year and week, PROM text line).
#include <cstdio>

#include "codec/General.h"
#include "decode/DecodeWork.h"
#include "decode/ShownText.h"

namespace fp::dec {

namespace {

std::string BcdText(DecodeWork& w, std::size_t at, const char* what) {
  const std::uint8_t b = w.at(at);
  if (!IsBcd(b)) w.Finding(at, at, std::string(what) + " " + HexText(b) + " is not two BCD digits");
  return DecodeBcdPair(b);
}

// The characters of a text field; trailing blanks are the calculation's fill.
std::string TextAt(const DecodeWork& w, std::size_t at, std::size_t size, bool keepBlanks) {
  std::string s;
  for (std::size_t i = 0; i < size; ++i) s += static_cast<char>(w.at(at + i));
  if (!keepBlanks)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::string HexText(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02XH", v & 0xFF);
  return buf;
}

void DecodeManufacture(DecodeWork& w) {
  namespace m = img::mfg;
  OrderRecord& o = w.order;

  // The order file ends the serial number at a comma (and would read what follows as
  // sub-fields) and splits its line at a control character: the order takes the serial number
  // up to the first such byte, and the loss is named.
  const std::string fnr = TextAt(w, m::SerialNo, m::SerialNoSize, false);
  std::size_t kept = 0;
  while (kept < fnr.size() && OrderFileKeeps(fnr[kept])) ++kept;
  if (kept < fnr.size())
    w.Finding(m::SerialNo + kept, m::SerialNo + m::SerialNoSize - 1,
              "the serial number \"" + ShownText(fnr) + "\" holds a comma or a control character, which an order file "
              "cannot keep: the order has \"" + ShownText(fnr.substr(0, kept)) + "\"");
  o.Fnr = fnr.substr(0, kept);

  // TYP characters 4 to 7: the series digit, the two band digits and the spacing digit.
  BcdText(w, m::Type1, "type byte");
  BcdText(w, m::Type2, "type byte");
  const std::string model = DecodeTypeDigits(w.at(m::Type1), w.at(m::Type2));
  for (std::size_t i = 0; i < model.size(); ++i) o.TYP.set(3 + i, model[i]);
  w.NotInImage("type code and letter (TYP characters 9, 10 and 13)");

  ImageSetup& s = w.out.setup;
  s = SetupFromImage(w.image);
  BcdText(w, m::Year, "production year");
  BcdText(w, m::Week, "production week");
}

}  // namespace fp::dec

namespace fp {

ImageSetup SetupFromImage(const PromImage& image) {
  ImageSetup s;
  s.prod.ProdYear = DecodeBcdPair(image.get8(img::mfg::Year));
  s.prod.ProdWeek = DecodeBcdPair(image.get8(img::mfg::Week));
  std::string text;
  for (std::size_t i = 0; i < img::mfg::TextLineSize; ++i)
    text += static_cast<char>(image.get8(img::mfg::TextLine + i));
  s.prod.PromTextLine = text;
  s.crystal = DecodeRefCrystal(image.get8(img::env::RefCrystal));
  return s;
}

}  // namespace fp
