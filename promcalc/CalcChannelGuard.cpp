// Step 8 of the calculation: the channel guard section (00C0H-00FFH) with the sub-audible
// tones the radio sends (generator values) and recognises (divider pairs), and the tone codes
// of every channel in byte 2 of its channel table entry.
#include "promcalc/Steps.h"
#include "codec/ChannelTones.h"
#include "codec/ToneLists.h"

#include "text/Convert.h"

namespace fp {

namespace {
// The first channel whose decoder tone is the frequency f given as a number (0 when the tone
// comes from a tone group, not from a channel).
int FirstChannelWithDecoderTone(const OrderRecord& order, double f) {
  const int n = ChannelsInUse(order);
  for (int c = 1; c <= n; ++c) {
    double v = 0;
    if (ValuErrConvert(order.Channel(c).CGD.view(), v) && v == f) return c;
  }
  return 0;
}
}  // namespace

void CalcChannelGuard(CalcContext& ctx) {
  OrderRecord& order = ctx.order;
  ctx.out.line("- CHANNEL GUARD DEFINITION");
  ctx.prom.set8(img::cg::Marker, 0x14);
  const double r = ctx.RefCrystal;
  if (ctx.AlternativeCrystal()) ctx.out.line("  Alternative Frequency, adjustment of C105 ! ");

  {
    const WorkingAt here(ctx, Where{});
    BuildToneLists(order, ToneListHooks{[&](std::string_view t) { return ctx.Value(t); },
                                        [&](std::string_view m) { ctx.Error(m); },
                                        [&](int c, std::string_view field) {
                                          ctx.where = AtChannel(c, std::nullopt, field);
                                        }});
  }

  for (std::size_t p = 0; p < order.EncTones.size(); ++p) {
    const double f = order.EncTones[p];
    if (!HoldsTone(f)) continue;
    ctx.prom.set16be(img::cg::EncoderValues + 2 * p,
                     static_cast<std::uint16_t>(EncoderValue(f, r) & 0xFFFF));
  }
  for (std::size_t p = 0; p < order.DecTones.size(); ++p) {
    const double f = order.DecTones[p];
    if (!HoldsTone(f)) continue;
    DividerPair d = DecoderDivider(f, r);
    if (!d.fits) {
      const WorkingAt here(ctx, AtChannel(FirstChannelWithDecoderTone(order, f), std::nullopt, "CGD"));
      ctx.Error("ERROR in CG, N*P does not fit !");
    }
    ctx.prom.set8(img::cg::DecoderPairs + 2 * p, static_cast<std::uint8_t>(d.p));
    ctx.prom.set8(img::cg::DecoderPairs + 2 * p + 1, d.n);
  }

  bool encoderCs = false, decoderCs = false;
  const int n = ChannelsInUse(order);
  for (int c = 1; c <= n; ++c) {
    const ChannelSlot& ch = order.Channel(c);
    encoderCs = encoderCs || ch.CGE == "CS";
    decoderCs = decoderCs || ch.CGD == "CS";
    ctx.prom.set8(img::chan::Entry(c) + img::chan::EntryTones, EncodeToneCodes(ch.CgeMark[0], ch.CgdMark[0]));
  }
  ctx.prom.set8(img::cg::EncoderCs, EncodeCs(true, encoderCs));
  ctx.prom.set8(img::cg::DecoderCs, EncodeCs(false, decoderCs));
}

}  // namespace fp
