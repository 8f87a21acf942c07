/*
 * Reads one personality's action block from the image and fills its order slot field by field. A
 * BlockReader holds the work, the personality number and the start of the block; its helpers turn
 * block offsets into image addresses and bytes into setting texts. A value that has no text is
 * reported as a finding, a setting the image does not show is noted through NotInImage, and
 * decoding goes on after both.
 */
#include "decode/DecodeActionBlock.h"

#include "codec/ActionBlock.h"
#include "codec/TelegramCoding.h"
#include "text/Convert.h"

namespace fp::dec {

namespace {

namespace b = img::action::blk;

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
    // The finding does not stop the decoding: 12 is reported and its last digit, "2", is kept.
    if (v > 9) finding(off, std::string(field) + " " + Whole(v) + " has no one-digit value");
    return std::string(1, static_cast<char>('0' + v % 10));
  }
  // FFH: "N", otherwise the number.
  std::string orNone(std::size_t off) const { return at(off) == NoBlockValue ? std::string("N") : Whole(at(off)); }
  // An admission digit with its codeplug flag.
  void admission(std::size_t off, LString<1>& field, LString<1>& plg, const char* name) const {
    // The flag is stored even when there is no digit and the field becomes "N".
    const Admission a = DecodeAdmission(at(off));
    plg = a.plg;
    field = !a.digit ? std::string("N") : this->digit(off, *a.digit, name);
  }
};

void DecodePrivacy(const BlockReader& r, SpsSlot& s) {
  const bool decoding = s.Tel[Tg::DEC].InUse() || s.Tel[Tg::PDE].InUse();
  // Without DEC or PDE the privacy and break-down bytes are not interpreted, and the slot's fields
  // keep what they held.
  if (!decoding) {
    r.w.NotInImage("personality " + Whole(r.j) + ": privacy (PRI, BDT, MAT, MAC) and the group break-down time: no DEC or PDE");
    return;
  }
  const Privacy p = fp::DecodeDecoding(r.at(b::Decoding));
  s.PRI = p.pri;
  // MAT and MAC are set only where the byte yields them; otherwise the slot's values stay.
  if (p.mat) s.MAT = *p.mat;
  if (p.mac) s.MAC = *p.mac;
  if (!p.mat) r.w.NotInImage("personality " + Whole(r.j) + ": MAT and MAC (without privacy the byte holds both)");
  s.PriBDT = r.orNone(b::PrivacyBdt);
  s.GrpBDT = r.orNone(b::GroupBdt);
}

}  // namespace

void DecodeActionBlock(DecodeWork& w, int j) {
  SpsSlot& s = w.order.Sps[j];
  const BlockReader r{w, j, img::action::Block(j)};
  s.DtmMode = DecodeDtmMode(r.at(b::Flags));
  s.ADI = r.digit(b::AddressDigits, r.at(b::AddressDigits), "address digits");
  s.SDI = r.digit(b::StatusDigits, r.at(b::StatusDigits), "status digits");
  DecodePrivacy(r, s);
  r.admission(b::Pta, s.PTA, s.PtaPLG, "PTA");
  r.admission(b::Tka, s.TKA, s.TkaPLG, "TKA");
  r.admission(b::Ska, s.SKA, s.SkaPLG, "SKA");
  s.CCT = r.orNone(b::Cct);
  s.IDT = r.orNone(b::Idt);
  // NoBlockValue is tested before scaling, or it would be converted like a time.
  s.RTI = r.at(b::Rti) == NoBlockValue ? std::string("N") : ScaledText(r.at(b::Rti), 10, EncodeRti);
  s.REP = r.orNone(b::Rep);
  // The field can hold less than was assigned. Comparing lengths shows the loss: 123 kept as two
  // characters is shorter than its full text.
  if (r.at(b::Rep) != NoBlockValue && s.REP.size() < Whole(r.at(b::Rep)).size()) r.finding(b::Rep, "REP " + Whole(r.at(b::Rep)) + " has no two-digit value");
  s.ACT = r.at(b::Act) == NoBlockValue ? std::string("N") : ScaledText(r.at(b::Act), 100, EncodeAct);
  s.ACE = AceDigits(r.at(b::Ace));
  // SIL shows only in action code 2 (PDE).
  if (const auto sil = DecodeSil(r.at(b::ActionCode2))) s.SIL = *sil;
  else if (s.Tel[Tg::PDE].InUse())
    w.NotInImage("personality " + Whole(j) + ": SIL (PDE's action code does not show it)");
}

}  // namespace fp::dec
