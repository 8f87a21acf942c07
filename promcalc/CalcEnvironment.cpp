// Step 2: the radio environment 0020H-0039H (ON/OFF key, timers, I/O lines, alarm).
#include <array>

#include "promcalc/Steps.h"

namespace fp {

namespace {
constexpr std::array<std::uint8_t, img::env::IoLinesSize> IoLines1 = {0x00, 0x01, 0x06, 0x03, 0x04};
constexpr std::array<std::uint8_t, img::env::IoLinesSize> IoLines2 = {0x00, 0x01, 0x05, 0x03, 0x04};

// The time-off timer byte: the order gives the time in seconds (10 to 2540); the radio counts
// it in units of 10 seconds, so the field's range fills the byte from 1 to 254 (FFH: none).
std::uint8_t TimeOffTimer(CalcContext& ctx) {
  if (ctx.order.TIO == "N") return 0xFF;
  return Low8(RoundHalfAway(ctx.Value(ctx.order.TIO, "TIO") / 10.0));
}
}  // namespace

void CalcEnvironment(CalcContext& ctx) {
  ctx.out.line("- RADIO ENVIRONMENT");
  PromImage& p = ctx.prom;
  const OrderRecord& o = ctx.order;
  namespace e = img::env;

  p.setPointer(e::PtrOnOff, e::OnOffBlock);
  p.setPointer(e::PtrAlarm, e::AlarmBlock);
  p.set8(e::Const24, 0x0F);
  p.set8(e::Const25, 0x0A);
  p.set8(e::RefCrystal, 0x00);

  std::uint8_t oda = 0x01;
  if (o.ODA == "1") oda = 0x07;
  if (o.ODA == "2") oda = 0x0B;
  p.set8(e::OnOffDisable, oda);

  p.set8(e::TimeOffTimer, TimeOffTimer(ctx));

  switch (o.IOL[0]) {
    case '1': p.copy(e::IoLines, IoLines1); break;
    case '2': p.copy(e::IoLines, IoLines2); break;
    default: ctx.Error("ERROR:  IOL not in [1..2]", "IOL"); break;
  }

  p.set8(e::AlarmZero, 0x00);
  p.set8(e::AlarmTime, o.ALT == "N" ? 0xFF : Low8(ctx.Rounded(o.ALT, "ALT")));
  p.set8(e::Const32, 0x01);
  p.set8(e::Const33, 0x05);
}

}  // namespace fp
