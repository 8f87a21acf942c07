// The manufacture section 07C0H-07FFH: the serial number, the radio type's model digits, and
// the setup values the calculation took from SETUP (production year and week, PROM text line).
#include <cstdio>

#include "codec/General.h"
#include "decode/DecodeWork.h"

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

  // The serial number ends at the first comma or line end when the order file is read.
  const std::string fnr = TextAt(w, m::SerialNo, m::SerialNoSize, false);
  if (fnr.find_first_of(",\r\n") != std::string::npos)
    w.Finding(m::SerialNo, m::SerialNo + m::SerialNoSize - 1,
              "the serial number holds a comma or a line end, which an order file cannot keep");
  o.Fnr = fnr;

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
  s.crystal = image.get8(img::env::RefCrystal) == 0x01 ? 'A' : 'S';
  return s;
}

}  // namespace fp
