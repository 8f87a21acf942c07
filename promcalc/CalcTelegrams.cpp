// Step 6 of the calculation: the telegram page (0500H on) and the telegram-list page (0600H
// on). Every telegram in use of every personality is encoded; the personalities in use get a
// list entry for each of their sent and recognised telegrams in use, naming the up to three
// tone sequences it is made of with their timing.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "promcalc/Steps.h"
#include "codec/ActionBlock.h"
#include "codec/ListTiming.h"
#include "codec/TelegramCoding.h"

namespace fp {

namespace {

// Neither page is written past the end of the list page: the BAK table follows at 06C0H, the
// identity section behind it is never written by the calculation and must stay FFH.
constexpr std::uint16_t PagesEnd = img::BakTable;
constexpr int PageLimit = 255;                         // usable bytes of a page
constexpr int ListRoom = img::BakTable - img::tel::ListPage;  // 192 bytes before the BAK table

// A byte of either page; nothing is written from the BAK table on.
void Put(CalcContext& ctx, int at, std::uint8_t v) {
  if (at >= 0 && at < PagesEnd) ctx.prom.set8(static_cast<std::size_t>(at), v);
}

// Every digit a of the telegram becomes toA, every digit b becomes toB.
void ReplaceDigits(Telegram& t, std::string_view a, std::string_view toA, std::string_view b,
                   std::string_view toB) {
  for (auto& d : t.Dig) {
    if (d == a) d = toA;
    else if (d == b) d = toB;
  }
}

// BYE, then DTM, in plain-digit mode; BYE's "*" and "#" read "E" and "F" meanwhile.
template <class Step>
void InPlainDigitMode(CalcContext& ctx, SpsSlot& sps, Step step) {
  ctx.tel.plainDigits = true;
  // A BYE digit entered as "*" or "#" is sent as the DTM digit "E" or "F", and "E" or "F"
  // read "*" or "#" afterwards.
  ReplaceDigits(sps.Tel[Tg::BYE], "*", "E", "#", "F");
  step(Tg::BYE);
  ReplaceDigits(sps.Tel[Tg::BYE], "E", "*", "F", "#");
  step(Tg::DTM);
  ctx.tel.plainDigits = false;
}

void EncodeTelegram(CalcContext& ctx, int j, int k, TelegramSide side) {
  SpsSlot& sps = ctx.order.Sps[j];
  const Telegram& tel = sps.Tel[k];
  std::uint16_t& address = ctx.tel.telAddr[j][k];
  if (!tel.InUse()) {
    address = 0;
    return;
  }
  const WorkingAt here(ctx, AtPersonality(j, k));
  ctx.out.write(".");
  TelegramCode code = EncodeTelegramBytes(
      Resolved(tel, sps), sps, side, ZCode(k, sps), ctx.tel.plainDigits, [&](std::string_view d) {
        std::string msg = "ERROR:  wrong Plug-Digit: <";
        msg += d;
        msg += ">";
        ctx.Error(msg);
      });
  address = static_cast<std::uint16_t>(img::tel::Page + ctx.tel.pageFill);
  for (int i = 0; i < code.length; ++i)
    Put(ctx, address + i, code.bytes[i]);
  ctx.tel.pageFill += code.length;
  if (ctx.tel.pageFill > PageLimit && !ctx.tel.pageFullAt) ctx.tel.pageFullAt = ctx.where;
}

// Action codes 1 to 4 of a personality, for DEC, PDE, CLD and ADE.
void ComputeActionCodes(CalcContext& ctx, int j) {
  const SpsSlot& sps = ctx.order.Sps[j];
  auto hasZ = [&](int k) {
    for (const auto& d : Resolved(sps.Tel[k], sps).Dig)
      if (d == "Z") return true;
    return false;
  };
  ActionFacts facts;
  facts.bzv = sps.TON == "BZV";
  for (int k = 0; k < TelegramCount; ++k) facts.inUse[k] = sps.Tel[k].InUse();
  facts.decHasZ = facts.bzv && facts.inUse[Tg::DEC] && hasZ(Tg::DEC);
  facts.pdeHasZ = facts.bzv && facts.inUse[Tg::PDE] && hasZ(Tg::PDE);
  facts.sil = sps.SIL.view();
  const ActionCodes codes = EncodeActionCodes(facts);
  if (codes.silWithoutAc2) {
    const WorkingAt here(ctx, AtPersonality(j, Tg::PDE));
    ctx.Error("INVALID COMBINATION:  PDE<>N SIL=Y AC2=N", "SIL");
  }
  ctx.tel.actionCode[j] = codes.code;
}

// A BZV personality recognises each telegram once: a decoder telegram equal to an earlier one
// is taken out of use (the order keeps the change). A reference compares as the telegram it
// names, so a PDE that names DEC is DEC's duplicate.
void DropBzvDuplicates(SpsSlot& sps) {
  auto& t = sps.Tel;
  const std::pair<int, int> pairs[] = {{Tg::DEC, Tg::PDE}, {Tg::DEC, Tg::CLD}, {Tg::PDE, Tg::CLD},
                                       {Tg::DEC, Tg::ADE}, {Tg::PDE, Tg::ADE}};
  for (auto [a, b] : pairs)
    if (TelegramsEqual(Resolved(t[a], sps), Resolved(t[b], sps)))
      t[b].Dig[0] = "N";
}

void EncodePersonality(CalcContext& ctx, int j) {
  SpsSlot& sps = ctx.order.Sps[j];
  for (int k : {Tg::ENC, Tg::SNC, Tg::TOF, Tg::TOE, Tg::TNC, Tg::AC1, Tg::AC2, Tg::AC3, Tg::HUT})
    EncodeTelegram(ctx, j, k, TelegramSide::Encoder);

  InPlainDigitMode(ctx, sps, [&](int k) { EncodeTelegram(ctx, j, k, TelegramSide::Encoder); });
  for (int k : {Tg::STF, Tg::TTF, Tg::FTF}) EncodeTelegram(ctx, j, k, TelegramSide::Encoder);

  if (sps.TON == "BZV") DropBzvDuplicates(sps);
  ComputeActionCodes(ctx, j);

  for (int k : {Tg::DEC, Tg::PDE, Tg::CLD, Tg::ADE, Tg::SDE, Tg::TDE, Tg::FDE})
    EncodeTelegram(ctx, j, k, TelegramSide::Decoder);
}

// B0, B1, B2 of one tone sequence of a list: the timing of the sequence's telegram u.
SequenceTiming TimingOf(CalcContext& ctx, const Telegram& u, const SpsSlot& sps, TelegramSide side) {
  if (side == TelegramSide::Decoder)
    return EncodeDecoderTiming(ToneSystemOf(u, sps, ctx.tel.plainDigits), sps.GRP.view(), sps.POS.view(),
                               !ctx.tel.noPosition);
  return EncodeEncoderTiming(u, sps, ctx.tel.plainDigits,
                             [&](std::string_view text, std::string_view field) { return ctx.Value(text, field); });
}

void BuildTelegramList(CalcContext& ctx, int j, int k, TelegramSide side) {
  SpsSlot& sps = ctx.order.Sps[j];
  const auto& addresses = ctx.tel.telAddr[j];
  std::uint16_t& list =
      ctx.tel.listAddr[j][k];
  const Telegram& tel = sps.Tel[k];
  if (!tel.InUse()) {
    list = 0;
    return;
  }
  const WorkingAt here(ctx, AtPersonality(j, k));
  ctx.out.write(",");
  const Telegram& t = Resolved(tel, sps);
  const int n = !t.HasFol1() ? 1 : !t.HasFol2() ? 2 : 3;
  const int entry = img::tel::ListPage + ctx.tel.pageFill;
  Put(ctx, entry, static_cast<std::uint8_t>(n));
  for (int p = 1; p <= n; ++p) {
    // The first sequence is the telegram itself (at its own address, with the parts of the
    // telegram it names); a follow-on is the telegram its name gives, in this personality.
    const Telegram* u = &t;
    std::uint16_t address = addresses[k];
    if (p > 1) {
      auto named = NamedTelegram(p == 2 ? t.Fol1.view() : t.Fol2.view());
      u = named ? &Resolved(sps.Tel[*named], sps) : nullptr;
      address = named ? addresses[*named] : 0;
    }
    if (address == 0) {
      ctx.Error("ERROR:  Telegram not defined!", "FOL");
      continue;
    }
    const SequenceTiming timing = TimingOf(ctx, *u, sps, side);
    const int at = entry + 4 * (p - 1) + 1;
    Put(ctx, at, static_cast<std::uint8_t>(address & 0xFF));
    for (int b = 0; b < 3; ++b) Put(ctx, at + 1 + b, timing[b]);
  }
  list = static_cast<std::uint16_t>(entry);
  ctx.tel.pageFill += 1 + 4 * n;
  if ((ctx.tel.pageFill > PageLimit || ctx.tel.pageFill > ListRoom) && !ctx.tel.pageFullAt)
    ctx.tel.pageFullAt = ctx.where;
}

void ListPersonality(CalcContext& ctx, int j) {
  SpsSlot& sps = ctx.order.Sps[j];
  for (int k : {Tg::ENC, Tg::SNC, Tg::TNC, Tg::TOF, Tg::TOE, Tg::AC1, Tg::AC2, Tg::AC3, Tg::HUT})
    BuildTelegramList(ctx, j, k, TelegramSide::Encoder);
  InPlainDigitMode(ctx, sps, [&](int k) { BuildTelegramList(ctx, j, k, TelegramSide::Encoder); });
  BuildTelegramList(ctx, j, Tg::DEC, TelegramSide::Decoder);
  BuildTelegramList(ctx, j, Tg::PDE, TelegramSide::Decoder);
  ctx.tel.noPosition = true;
  BuildTelegramList(ctx, j, Tg::CLD, TelegramSide::Decoder);
  BuildTelegramList(ctx, j, Tg::ADE, TelegramSide::Decoder);
  ctx.tel.noPosition = false;
}

// A full page is reported at the telegram that first did not fit.
void ReportAtFirstOverflow(CalcContext& ctx, std::string_view message) {
  const WorkingAt here(ctx, ctx.tel.pageFullAt.value_or(Where{}));
  ctx.Error(message);
}

}  // namespace

void CalcTelegrams(CalcContext& ctx) {
  ctx.tel = TelegramWork{};

  ctx.out.line("- TELEGRAMS");
  for (int j = 0; j < SpsCount; ++j) EncodePersonality(ctx, j);
  if (ctx.tel.pageFill > PageLimit) ReportAtFirstOverflow(ctx, "ERROR:  Telegramm-Page full !");
  ctx.out.line("");

  ctx.out.line("- TELEGRAM-LIST");
  Put(ctx, img::tel::ListPage, 0x00);
  ctx.tel.pageFill = 1;
  ctx.tel.pageFullAt.reset();
  for (int j = 0; j < SpsCount; ++j)
    if (ctx.order.Sps[j].InUse()) ListPersonality(ctx, j);
  // Lists past 06BFH would lie under the BAK table: the page is full then too.
  if (ctx.tel.pageFill > PageLimit || ctx.tel.pageFill > ListRoom)
    ReportAtFirstOverflow(ctx, "ERROR:  Telegram-Lists-Page full !");
  ctx.out.status("");
}

}  // namespace fp
