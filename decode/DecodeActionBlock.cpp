#include "decode/DecodeActionBlock.h"

#include <cmath>
#include <cstdio>

#include "codec/TelegramCoding.h"
#include "text/Convert.h"

namespace fp::dec {

namespace {

namespace b = img::action::blk;
constexpr std::uint8_t None = 0xFF;
constexpr std::uint8_t NoAdmission = 0x0F;
constexpr std::uint8_t NeedsPlug = 0x80;

struct BlockReader {
  DecodeWork& w;
  int j;
  std::size_t base;

  std::uint8_t at(std::size_t off) const { return w.at(base + off); }
  void finding(std::size_t off, const std::string& what) const {
    w.Finding(base + off, base + off, "personality " + Whole(j) + ": " + what);
  }
  // A one-character number field; values above 9 have no such text.
  std::string digit(std::size_t off, unsigned v, const char* field) const {
    if (v > 9) finding(off, std::string(field) + " " + Whole(v) + " has no one-digit value");
    return std::string(1, static_cast<char>('0' + v % 10));
  }
  // FFH: "N", otherwise the number.
  std::string orNone(std::size_t off) const { return at(off) == None ? std::string("N") : Whole(at(off)); }
  // An admission digit with its codeplug flag.
  void admission(std::size_t off, LString<1>& field, LString<1>& plg, const char* name) const {
    const std::uint8_t v = at(off);
    plg = (v & NeedsPlug) ? "Y" : "N";
    const unsigned digit = v & ~NeedsPlug;
    field = digit == NoAdmission ? std::string("N") : this->digit(off, digit, name);
  }
};

// The shortest decimal text of v / scale that the calculation's rounding gives back as v.
std::string Scaled(unsigned v, int scale, bool half) {
  for (int decimals = 0; decimals <= 2; ++decimals) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v) / scale);
    double back = 0;
    ValuErrConvert(buf, back);
    const double scaled = scale * back;
    const auto got = half ? static_cast<long>(std::trunc(scaled + 0.5)) : std::lround(scaled);
    if (got == static_cast<long>(v) && std::string(buf).size() <= 4) return buf;
  }
  return Whole(static_cast<long>(v) / scale);
}


void DecodeDecoding(const BlockReader& r, SpsSlot& s) {
  const bool decoding = s.Tel[Tg::DEC].InUse() || s.Tel[Tg::PDE].InUse();
  if (!decoding) {
    r.w.NotInImage("personality " + Whole(r.j) + ": privacy (PRI, BDT, MAT, MAC) and the group break-down time: no DEC or PDE");
    return;
  }
  const std::uint8_t v = r.at(b::Decoding);
  if (v & 0x01) {
    s.PRI = "N";  // C7H holds the MAT and MAC bits whatever they are
    r.w.NotInImage("personality " + Whole(r.j) + ": MAT and MAC (without privacy the byte holds both)");
  } else {
    s.PRI = "Y";
    s.MAT = (v & 0x40) ? "Y" : "N";
    s.MAC = (v & 0x80) ? "Y" : "N";
  }
  s.PriBDT = r.orNone(b::PrivacyBdt);
  s.GrpBDT = r.orNone(b::GroupBdt);
}

}  // namespace

void DecodeActionBlock(DecodeWork& w, int j) {
  SpsSlot& s = w.order.Sps[j];
  const BlockReader r{w, j, img::action::Block(j)};
  s.DtmMode = (r.at(b::Flags) & 0x80) ? "Y" : "N";
  s.ADI = r.digit(b::AddressDigits, r.at(b::AddressDigits), "address digits");
  s.SDI = r.digit(b::StatusDigits, r.at(b::StatusDigits), "status digits");
  DecodeDecoding(r, s);
  r.admission(b::Pta, s.PTA, s.PtaPLG, "PTA");
  r.admission(b::Tka, s.TKA, s.TkaPLG, "TKA");
  r.admission(b::Ska, s.SKA, s.SkaPLG, "SKA");
  s.CCT = r.orNone(b::Cct);
  s.IDT = r.orNone(b::Idt);
  s.RTI = r.at(b::Rti) == None ? std::string("N") : Scaled(r.at(b::Rti), 10, false);
  s.REP = r.orNone(b::Rep);
  if (r.at(b::Rep) != None && s.REP.size() < Whole(r.at(b::Rep)).size()) r.finding(b::Rep, "REP " + Whole(r.at(b::Rep)) + " has no two-digit value");
  s.ACT = r.at(b::Act) == None ? std::string("N") : Scaled(r.at(b::Act), 100, true);
  s.ACE = AceDigits(r.at(b::Ace));
  // SIL shows only in action code 2 (PDE): B9H with SIL "Y", AFH with "N".
  const std::uint8_t code2 = r.at(b::ActionCode2);
  if (code2 == 0xB9) s.SIL = "Y";
  else if (code2 != 0xAF && s.Tel[Tg::PDE].InUse())
    w.NotInImage("personality " + Whole(j) + ": SIL (PDE's action code does not show it)");
}

}  // namespace fp::dec
