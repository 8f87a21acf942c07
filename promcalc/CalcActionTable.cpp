// Step 7 of the calculation: the action table (0700H-07BFH). Pointers to the channel guard,
// BAK and identity sections, and one 40-byte block for each personality in use that ties its
// settings to its telegram lists and action codes.
#include <array>
#include <cstddef>
#include <string_view>

#include "promcalc/Steps.h"
#include "codec/ActionBlock.h"
#include "codec/TelegramCoding.h"

namespace fp {

namespace {

// Offsets within the block of a personality: the image map's.
namespace blk = img::action::blk;

void WriteBlock(CalcContext& ctx, int j) {
  const WorkingAt here(ctx, AtPersonality(j));
  const SpsSlot& s = ctx.order.Sps[j];
  const auto& lists = ctx.tel.listAddr[j];
  const auto& codes = ctx.tel.actionCode[j];
  const std::size_t base = img::action::Block(j);
  auto put = [&](std::size_t at, std::uint8_t v) { ctx.prom.set8(base + at, v); };
  auto inUse = [&](int k) { return s.Tel[k].InUse(); };
  auto listOf = [&](int k) { return static_cast<std::uint8_t>(lists[k] & 0xFF); };
  auto rounded = [&](std::string_view t, std::string_view field) { return Low8(ctx.Rounded(t, field)); };
  // "N": the byte for none; otherwise the rounded value.
  auto orNone = [&](std::string_view t, std::string_view field, std::uint8_t none) {
    return t == "N" ? none : rounded(t, field);
  };
  // An admission digit with its codeplug flag.
  auto admission = [&](std::string_view t, std::string_view field, std::string_view plg) {
    return EncodeAdmission(orNone(t, field, NoAdmission), plg);
  };

  put(blk::Flags, EncodeBlockFlags(j, s.DtmMode.view()));
  put(blk::AddressDigits, rounded(s.ADI.view(), "ADI"));
  put(blk::StatusDigits, rounded(s.SDI.view(), "SDI"));
  put(blk::Const06, 0xFF);

  const bool decoding = inUse(Tg::DEC) || inUse(Tg::PDE);
  put(blk::Decoding, EncodeDecoding(decoding, s.PRI.view(), s.MAT.view(), s.MAC.view(), inUse(Tg::HUT)));
  if (decoding) {
    if (s.PriBDT != "N") put(blk::PrivacyBdt, rounded(s.PriBDT.view(), "PRI BDT"));
    if (s.GrpBDT != "N") put(blk::GroupBdt, rounded(s.GrpBDT.view(), "GRP BDT"));
  }

  put(blk::Pta, admission(s.PTA.view(), "PTA", s.PtaPLG.view()));
  put(blk::Cct, orNone(s.CCT.view(), "CCT", NoBlockValue));
  put(blk::Idt, orNone(s.IDT.view(), "IDT", NoBlockValue));
  put(blk::Tka, admission(s.TKA.view(), "TKA", s.TkaPLG.view()));
  put(blk::Ska, admission(s.SKA.view(), "SKA", s.SkaPLG.view()));
  put(blk::Rti, s.RTI == "N" ? NoBlockValue : EncodeRti(ctx.Value(s.RTI.view(), "RTI")));
  put(blk::Rep, orNone(s.REP.view(), "REP", NoBlockValue));
  put(blk::Act, s.ACT == "N" ? NoBlockValue : EncodeAct(ctx.Value(s.ACT.view(), "ACT")));
  put(blk::Ace, AceDigitMask(s.ACE.view()));

  const bool tofList = lists[Tg::TOF] != 0;
  put(blk::ListTof, tofList ? listOf(Tg::TOF) : 0x00);
  put(blk::ListToe, tofList ? 0x00 : listOf(Tg::TOE));
  for (const ListByte& b : ListBytes)
    if (b.telegram != Tg::TOF && b.telegram != Tg::TOE) put(b.at, listOf(b.telegram));
  for (std::size_t n = 0; n < ActionCodeBytes.size(); ++n) put(ActionCodeBytes[n], codes[n]);
  put(blk::Zero24, 0x00);
}

}  // namespace

void CalcActionTable(CalcContext& ctx) {
  ctx.out.line("");
  ctx.out.line("- ACTION TABLE");
  ctx.prom.setPointer(img::action::PtrBak5, img::action::Bak5);
  ctx.prom.setPointer(img::action::PtrChanGuard, img::ChanGuard);
  ctx.prom.setPointer(img::action::PtrBak, img::BakTable);
  ctx.prom.setPointer(img::action::PtrIdentity, img::Identity);
  for (int j = 0; j < SpsCount; ++j) {
    if (!ctx.order.Sps[j].InUse()) continue;
    ctx.prom.setPointer(img::action::PtrBlock(j), img::action::Block(j));
    WriteBlock(ctx, j);
  }
}

}  // namespace fp
