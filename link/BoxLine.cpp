// The line to the box: one character sent under a half-second bound, and the wait for a
// character with its time-out, the Esc test on every pass and the rules of OnWaitChar.
#include "link/LinkRun.h"

namespace loadlink {

void LinkRun::escTest() {
  if (c_.kbhitesc()) exitRoutine();
}

void LinkRun::pass() { c_.machine().sleepMs(PassMs); }

bool LinkRun::sendChar(std::uint8_t ch) {
  con::Timer t = c_.tmrist(SendBound);
  bool ready = false;
  for (;;) {
    if ((ready = com_.comtxrdy(Port))) break;
    if (c_.tmrleft(t) == 0) break;
    escTest();
    pass();
  }
  c_.tmrrls(t);
  const bool sent = ready && com_.computc(Port, ch);
  c_.machine().sleepMs(CharPauseMs);
  if (!sent) {
    std::string why = "COM1 took no character within half a second";
    if (!com_.comerror(Port).empty()) why += " (" + com_.comerror(Port) + ")";
    failWith(why + ".");
  }
  return sent;
}

bool LinkRun::sendText(std::string_view text) {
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
      end = OnWaitChar(static_cast<std::uint8_t>(com_.comgetc(Port)), expected, strict);
      idle = false;
    }
    timedOut_ = end == WaitEnd::None && c_.tmrleft(t) == 0;
    if (timedOut_) end = WaitEnd::Failed;
    if (c_.kbhitesc()) {
      c_.tmrrls(t);
      exitRoutine();
    }
    if (end == WaitEnd::None && idle) pass();
  }
  c_.tmrrls(t);
  return end;
}

}  // namespace loadlink
