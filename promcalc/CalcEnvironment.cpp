// Step 2: the radio environment 0020H-0039H (ON/OFF key, timers, I/O lines, alarm).
#include "codec/EnvironmentAudio.h"
#include "codec/General.h"
#include "promcalc/Steps.h"

namespace fp {

void CalcEnvironment(CalcContext& ctx) {
  ctx.out.line("- RADIO ENVIRONMENT");
  PromImage& p = ctx.prom;
  const OrderRecord& o = ctx.order;
  namespace e = img::env;

  p.setPointer(e::PtrOnOff, e::OnOffBlock);
  p.setPointer(e::PtrAlarm, e::AlarmBlock);
  p.set8(e::Const24, 0x0F);
  p.set8(e::Const25, 0x0A);
  p.set8(e::RefCrystal, EncodeRefCrystal(false));  // the step of the channels may set it

  p.set8(e::OnOffDisable, EncodeOnOffDisable(o.ODA.view()));
  // The time in seconds (10 to 2540), which the radio counts in units of 10 seconds.
  p.set8(e::TimeOffTimer, EncodeTimeOffTimer(o.TIO == "N" ? std::nullopt : std::optional(ctx.Value(o.TIO, "TIO"))));
  if (const auto io = EncodeIoLines(o.IOL[0])) p.copy(e::IoLines, *io);
  else ctx.Error("ERROR:  IOL not in [1..2]", "IOL");

  p.set8(e::AlarmZero, 0x00);
  p.set8(e::AlarmTime, EncodeAlarmTime(o.ALT == "N" ? std::nullopt : std::optional(ctx.Rounded(o.ALT, "ALT"))));
  p.set8(e::Const32, 0x01);
  p.set8(e::Const33, 0x05);
}

}  // namespace fp
