// Step 5: the channel definition 0100H-029FH and the synthesizer section 02A0H-04FFH.
//
// Channels with the same pair of transmit and receive frequency share a technical number and
// one synthesizer entry. Each half of an entry holds the dividers of the loop N x P + A, which
// divides the synthesizer frequency down to the raster frequency.
#include <array>
#include <string>

#include "codec/General.h"
#include "promcalc/Steps.h"
#include "promcalc/Synthesizer.h"

namespace fp {

namespace {
constexpr std::array<std::uint8_t, 6> ChannelFixed = {0x02, 0x00, 0x02, 0x00, 0x02, 0x00};

void ShowChannel(CalcContext& ctx, int c) { ctx.out.status(std::to_string(c)); }

// 0100H-010BH: pointers, digits, channel count.
void WriteChannelHeader(CalcContext& ctx, int n) {
  PromImage& p = ctx.prom;
  namespace ch = img::chan;
  p.setPointer(ch::PtrTable, ch::Table);
  p.setPointer(ch::PtrSynth, img::Synthesizer);
  std::uint8_t digits = 0;
  if (n >= 2) {
    digits = 1;
    for (int c = 1; c <= n; ++c)
      if (ctx.order.Channel(c).CHF.size() == 2) digits = 2;
  }
  p.set8(ch::Digits, digits);
  p.set8(ch::Count, Low8(n));
  p.copy(ch::Fixed, ChannelFixed);
}

// Channel 1 gets 0; each later channel the number of the first earlier one with the same
// frequency pair, or the next unused number.
void NumberChannels(CalcContext& ctx, int n) {
  if (n < 1) return;
  ctx.order.Channel(1).TNo = 0;
  int next = 1;
  for (int c = 2; c <= n; ++c) {
    ShowChannel(ctx, c);
    ChannelSlot& ch = ctx.order.Channel(c);
    bool shared = false;
    for (int k = 1; k < c && !shared; ++k) {
      const ChannelSlot& earlier = ctx.order.Channel(k);
      if (earlier.TXF == ch.TXF && earlier.RXF == ch.RXF) {
        ch.TNo = earlier.TNo;
        shared = true;
      }
    }
    if (!shared) ch.TNo = next++;
  }
}

void WriteChannelTable(CalcContext& ctx, int n) {
  namespace ch = img::chan;
  for (int c = 1; c <= n; ++c) {
    ShowChannel(ctx, c);
    const WorkingAt here(ctx, AtChannel(c));
    const ChannelSlot& slot = ctx.order.Channel(c);
    const std::uint16_t at = ch::Entry(c);
    std::uint8_t flags = static_cast<std::uint8_t>(slot.SPS & ch::FlagSpsMask);
    if (ClockHarmonicOnChannel(ctx, c)) flags |= ch::FlagClockHarmonic;
    if (slot.PLG) flags |= ch::FlagPlg;
    if (slot.POW) flags |= ch::FlagPow;
    ctx.prom.set8(at + ch::EntryNumber, Low8(ctx.Rounded(slot.CHF, "CHF")));
    ctx.prom.set8(at + ch::EntryTNo, Low8(slot.TNo));
    ctx.prom.set8(at + ch::EntryTones, 0xFF);
    ctx.prom.set8(at + ch::EntryFlags, flags);
  }
}

// One half of a synthesizer entry (control byte, N byte, A byte) for the frequency of channel
// c on the side.
void WriteSynthHalf(CalcContext& ctx, int c, Side side, std::size_t at) {
  const WorkingAt here(ctx, AtChannel(c, side));
  const ChannelSlot& slot = ctx.order.Channel(c);
  SynthNotes notes;
  const SynthHalfBytes half = ctx.Synth().Encode(side == Side::Receive ? slot.RXF : slot.TXF, side, notes);
  ReportSynthNotes(ctx, notes);
  for (std::size_t i = 0; i < half.size(); ++i) ctx.prom.set8(at + i, half[i]);
}

void WriteSynthesizer(CalcContext& ctx, int n) {
  namespace sy = img::synth;
  const auto ref = ctx.Synth().ReferenceWords(ctx.AlternativeCrystal());
  ctx.prom.set16be(sy::RefRaster1, ref[0]);
  ctx.prom.set16be(sy::RefRaster2, ref[1]);

  for (int t = 0;; ++t) {
    int first = 0;
    for (int c = 1; c <= n && first == 0; ++c)
      if (ctx.order.Channel(c).TNo == t) first = c;
    if (first == 0) break;
    ShowChannel(ctx, first);
    WriteSynthHalf(ctx, first, Side::Receive, sy::Entry(t) + sy::ReceiveHalf);
    WriteSynthHalf(ctx, first, Side::Transmit, sy::Entry(t) + sy::TransmitHalf);
  }
}
}  // namespace

void CalcChannels(CalcContext& ctx) {
  ctx.out.line("- CHANNEL DEFINITION");
  const int n = ctx.ChannelsTaken();
  WriteChannelHeader(ctx, n);

  ctx.out.status(" preparing info-tables ...");
  SelfQuietingTest(ctx);
  if (ctx.AlternativeCrystal()) ctx.prom.set8(img::env::RefCrystal, EncodeRefCrystal(true));

  NumberChannels(ctx, n);
  WriteChannelTable(ctx, n);

  ctx.out.status(" synthesizer-calculations ...");
  WriteSynthesizer(ctx, n);
  ctx.out.status("");
}

}  // namespace fp
