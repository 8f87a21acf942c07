// Timers in hundredths of a second on the machine's monotonic clock, waits, the beep, and
// the untrapped-error exit.
#include <algorithm>
#include <string>

#include "console/Console.h"

namespace con {
namespace {

constexpr std::int64_t MsPerHundredth = 10;
constexpr std::int64_t IdleSliceMs = 10;  // how often sywait lets the idle work run

}  // namespace

Timer Console::tmrist(std::int32_t hundredths) {
  return Timer{static_cast<std::int64_t>(m_.clock().nowMs()) + hundredths * MsPerHundredth, true};
}

std::int32_t Console::tmrleft(const Timer& timer) {
  if (!timer.live) untrapped(err::BadHandle);
  const std::int64_t leftMs = timer.expiryMs - static_cast<std::int64_t>(m_.clock().nowMs());
  if (leftMs <= 0) return 0;
  return static_cast<std::int32_t>((leftMs + MsPerHundredth - 1) / MsPerHundredth);  // expired only when due
}

void Console::tmrrls(Timer& timer) {
  if (!timer.live) untrapped(err::BadHandle);
  timer.live = false;
}

void Console::sywait(std::int32_t hundredths) {
  if (hundredths <= 0) return;
  Timer t = tmrist(hundredths);
  for (;;) {
    const std::int64_t leftMs = t.expiryMs - static_cast<std::int64_t>(m_.clock().nowMs());
    if (leftMs <= 0) break;
    if (idle_) idle_();
    m_.sleepMs(static_cast<std::uint64_t>(idle_ ? std::min(leftMs, IdleSliceMs) : leftMs));
  }
  tmrrls(t);
}

void Console::sybeep() { m_.tone(BeepHz, BeepHundredths * MsPerHundredth); }

void Console::untrapped(int errorNumber) {
  plat::Screen& s = m_.screen;
  s.gotoRC(row_, std::min(col_, Cols - 1));
  const std::uint8_t saved = s.attr();
  s.setAttr(VideoState{7, 0, 1, vflag::Reverse, 0}.attribute());
  s.write("Untrapped error : SyLongJmp (" + std::to_string(errorNumber) + ")");
  s.setAttr(saved);
  m_.present();
  throw plat::ProgramExit{errorNumber & 0xFF};
}

}  // namespace con
