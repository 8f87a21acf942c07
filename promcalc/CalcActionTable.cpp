// Step 7 of the calculation: the action table (0700H-07BFH). Pointers to the channel guard,
// BAK and identity sections, and one 40-byte block for each personality in use that ties its
// settings to its telegram lists and action codes.
#include <array>
#include <cstddef>
#include <string_view>

#include "promcalc/Steps.h"
#include "codec/TelegramCoding.h"

namespace fp {

namespace {

// Offsets within the block of a personality: the image map's.
namespace blk = img::action::blk;

// The list bytes of the block (the low byte of the telegram's list address, 00H without one)
// and the bytes of action codes 1 to 4; 24H is 00H.
struct ListByte {
  std::size_t at;
  int telegram;
};
constexpr std::array<ListByte, 13> ListBytes = {{
    {0x16, Tg::ENC}, {0x17, Tg::SNC}, {0x18, Tg::TNC}, {0x19, Tg::DEC}, {0x1B, Tg::AC1},
    {0x1C, Tg::PDE}, {0x1E, Tg::AC2}, {0x1F, Tg::CLD}, {0x21, Tg::AC3}, {0x22, Tg::ADE},
    {0x25, Tg::HUT}, {0x26, Tg::DTM}, {0x27, Tg::BYE},
}};
constexpr std::array<std::size_t, 4> ActionCodeBytes = {0x1A, 0x1D, 0x20, 0x23};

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
  // An admission digit ("N": 0FH) with 80H when a codeplug is needed.
  auto admission = [&](std::string_view t, std::string_view field, std::string_view plg) {
    return static_cast<std::uint8_t>(orNone(t, field, 0x0F) + (plg == "Y" ? 0x80 : 0x00));
  };

  put(blk::Flags,
      static_cast<std::uint8_t>((j == 0 ? 0x40 : 0x00) + (s.DtmMode == "Y" ? 0x80 : 0x00)));
  put(blk::AddressDigits, rounded(s.ADI.view(), "ADI"));
  put(blk::StatusDigits, rounded(s.SDI.view(), "SDI"));
  put(blk::Const06, 0xFF);

  const bool decoding = inUse(Tg::DEC) || inUse(Tg::PDE);
  if (!decoding) {
    put(blk::Decoding, 0xD5);
  } else {
    // MAT, MAC and HUT each own one bit. Without privacy (C7H) the MAT and MAC bits are
    // always on; with privacy (02H) they follow MAT and MAC. The bits are set, never added:
    // adding them to C7H would carry out of the byte and turn bit 7 off.
    std::uint8_t v = s.PRI == "N" ? 0xC7 : 0x02;
    if (s.MAT == "Y") v |= 0x40;
    if (s.MAC == "Y") v |= 0x80;
    if (inUse(Tg::HUT)) v |= 0x08;
    put(blk::Decoding, v);
    if (s.PriBDT != "N") put(blk::PrivacyBdt, rounded(s.PriBDT.view(), "PRI BDT"));
    if (s.GrpBDT != "N") put(blk::GroupBdt, rounded(s.GrpBDT.view(), "GRP BDT"));
  }

  put(blk::Pta, admission(s.PTA.view(), "PTA", s.PtaPLG.view()));
  put(blk::Cct, orNone(s.CCT.view(), "CCT", 0xFF));
  put(blk::Idt, orNone(s.IDT.view(), "IDT", 0xFF));
  put(blk::Tka, admission(s.TKA.view(), "TKA", s.TkaPLG.view()));
  put(blk::Ska, admission(s.SKA.view(), "SKA", s.SkaPLG.view()));
  put(blk::Rti, s.RTI == "N" ? 0xFF : Low8(RoundHalfAway(10 * ctx.Value(s.RTI.view(), "RTI"))));
  put(blk::Rep, orNone(s.REP.view(), "REP", 0xFF));
  put(blk::Act, s.ACT == "N" ? 0xFF : Low8(WholePart(100 * ctx.Value(s.ACT.view(), "ACT") + 0.5)));
  put(blk::Ace, AceDigitMask(s.ACE.view()));

  const bool tofList = lists[Tg::TOF] != 0;
  put(blk::ListTof, tofList ? listOf(Tg::TOF) : 0x00);
  put(blk::ListToe, tofList ? 0x00 : listOf(Tg::TOE));
  for (const ListByte& b : ListBytes) put(b.at, listOf(b.telegram));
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
