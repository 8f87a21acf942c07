// Step 4: the audio definition 00A0H-00BFH (volumes, alert, acoustic feedback).
#include <array>

#include "codec/EnvironmentAudio.h"
#include "codec/General.h"
#include "promcalc/Steps.h"

namespace fp {

namespace {
constexpr std::array<std::uint8_t, 20> AudioTail = {0xF2, 0x02, 0xF4, 0x1E, 0xF8, 0x0A, 0xF6,
                                                    0x15, 0xF7, 0x19, 0xEE, 0xFF, 0xFA, 0x5A,
                                                    0xF9, 0x02, 0xFD, 0x14, 0x5F, 0x07};

// True when a channel in use has a channel guard encoder or decoder.
bool AnyChannelGuard(const OrderRecord& o) {
  // Anything other than "N" counts, so the text "CS" sets the flag just as a tone does.
  for (const ChannelSlot& c : o.Channels)
    if (c.InUse() && (c.CGE != "N" || c.CGD != "N")) return true;
  return false;
}
}  // namespace

void CalcAudio(CalcContext& ctx) {
  ctx.out.line("- AUDIO DEFINITION");
  PromImage& p = ctx.prom;
  const OrderRecord& o = ctx.order;
  namespace a = img::audio;

  std::uint8_t flags = 0;
  if (AnyChannelGuard(o)) flags += 1;
  if (CbSetsAudioFlag(o.CB.view())) flags += AudioCbFlag;
  p.set8(a::Flags, flags);

  const std::int64_t mav = ctx.Rounded(o.MAV, "MAV");
  const std::int64_t miv = ctx.Rounded(o.MIV, "MIV");
  p.set8(a::Volumes, EncodeVolumes(mav, miv));
  const std::optional<std::int64_t> dev = o.DEV == "N" ? std::nullopt : std::optional(ctx.Rounded(o.DEV, "DEV"));
  const std::optional<std::int64_t> gcv = o.GCV == "P" ? std::nullopt : std::optional(ctx.Rounded(o.GCV, "GCV"));
  p.set8(a::DefaultVolumes, EncodeDefaultVolumes(dev, gcv));
  p.set8(a::Const3, 0x34);
  p.set8(a::Const4, 0xF1);
  const auto [feedback1, feedback2] = EncodeFeedback(o.AFB.view());
  p.set8(a::Feedback1, feedback1);
  p.set8(a::Const6, 0xF3);
  p.set8(a::Feedback2, feedback2);

  const std::int64_t alert = o.ACA == "N" ? 0 : ctx.Rounded(o.ACA, "ACA");
  const std::optional<std::int64_t> alt = o.ALT == "N" ? std::nullopt : std::optional(ctx.Rounded(o.ALT, "ALT"));
  p.set8(a::Alert1, EncodeAlert(alert, 0x0B));
  p.set8(a::AlarmTime1, EncodeAudioAlarmTime(alt));
  p.set8(a::Alert2, EncodeAlert(alert, 0x0C));
  p.set8(a::AlarmTime2, EncodeAudioAlarmTime(alt));
  p.copy(a::Tail, AudioTail);
}

}  // namespace fp
