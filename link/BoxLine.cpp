// The line to the box: one character sent under a half-second bound, and the wait for a
// character with its time-out, the Esc test on every pass and the rules of OnWaitChar.
#include <algorithm>

#include "link/LinkRun.h"

namespace loadlink {
namespace {

constexpr int TxLookMs = 1;  // the transmitter gives no sign when it is empty: looked at this often
constexpr int MsPerHundredth = 10;
constexpr int HundredthsPerSecond = 100;

}  // namespace

void LinkRun::escTest() {
  if (signalled()) escape("a signal");
  if (c_.kbhitesc()) escape();
}

void LinkRun::pass(const con::Timer& t) {
  const std::int64_t now = static_cast<std::int64_t>(c_.machine().clock().nowMs());
  if (waitStartMs_ < 0) waitStartMs_ = now;
  const std::int32_t left = c_.tmrleft(t);
  if (now - waitStartMs_ >= LongWait * MsPerHundredth) {
    const std::int32_t seconds = (left + HundredthsPerSecond - 1) / HundredthsPerSecond;
    if (seconds != shownLeft_) {
      c_.vdspls(KeyRow, MsgCol, text::TimeLeft, seconds);
      c_.vidclreol();
      shownLeft_ = seconds;
    }
  }
  com_.comwait(Port, std::min(left * MsPerHundredth, EscLookMs));
}

void LinkRun::endWait() {
  waitStartMs_ = -1;
  if (shownLeft_ < 0) return;
  c_.vidsetloc(KeyRow, 0);
  c_.vidclreol();
  shownLeft_ = -1;
}

bool LinkRun::lineGone() {
  if (!com_.comlost(Port)) return false;
  failWith(WithCheckHint(
      Ended(com_.comname(Port) + " was lost during the run: " + Reason(com_.comerror(Port), com_.comdevice(Port))) +
      (ll_.recordsDone > 0 ? " The box took records 0 to " + std::to_string(ll_.recordsDone - 1) +
                                 "; the radio holds a partial image."
                           : "")));
  return true;
}

bool LinkRun::sendChar(std::uint8_t ch) { return sendBytes(std::string_view(reinterpret_cast<const char*>(&ch), 1)); }

bool LinkRun::sendBytes(std::string_view bytes) {
  con::Timer t = c_.tmrist(SendBound);
  bool ready = false;
  for (;;) {
    if ((ready = com_.comtxrdy(Port))) break;
    if (lineGone() || c_.tmrleft(t) == 0) break;
    escTest();
    c_.machine().sleepMs(TxLookMs);
  }
  c_.tmrrls(t);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const bool sent = ready && com_.computs(Port, std::span<const std::uint8_t>(data, bytes.size()));
  c_.machine().sleepMs(CharPauseMs);
  if (!sent) {
    std::string why = com_.comname(Port) + " took no character within half a second";
    if (!com_.comerror(Port).empty()) why += " (" + Reason(com_.comerror(Port), com_.comdevice(Port)) + ")";
    failWith(why + ".");
  }
  return sent;
}

bool LinkRun::sendText(std::string_view text) {
  // Where one character's wire time is longer than the pause after it (2400 bit/s: 4.58 ms
  // against 3 ms), the line itself spaces the characters as the pauses would: the text goes
  // out in one write, and the program wakes once for it instead of once per character.
  const long charUs = plat::DecodeLineParams(fp::xfer::LineOf(ll_.model)).charMicros();
  if (charUs >= CharPauseMs * 1000L) return sendBytes(text);
  for (char ch : text)
    if (!sendChar(static_cast<std::uint8_t>(ch))) return false;
  return true;
}

WaitEnd LinkRun::waitFor(std::uint8_t expected, int hundredths, bool strict) {
  con::Timer t = c_.tmrist(hundredths);
  WaitEnd end = WaitEnd::None;
  while (end == WaitEnd::None) {
    bool idle = true;
    if (com_.comrdy(Port)) {
      lastChar_ = static_cast<std::uint8_t>(com_.comgetc(Port));
      end = OnWaitChar(lastChar_, expected, strict);
      idle = false;
    }
    timedOut_ = end == WaitEnd::None && c_.tmrleft(t) == 0;
    if (timedOut_ || (end == WaitEnd::None && idle && lineGone())) end = WaitEnd::Failed;
    if (signalled() || c_.kbhitesc()) {
      c_.tmrrls(t);
      escape(signalled() ? "a signal" : "Esc");
    }
    if (end == WaitEnd::None && idle) pass(t);
  }
  c_.tmrrls(t);
  endWait();
  return end;
}

}  // namespace loadlink
