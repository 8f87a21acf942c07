// The initialisation dialogue with the box: CAN, ESC, "6", "2", "1" or "0", CR, each answered
// by its prompt or echo; and the service-mode question when the box asks it.
#include "link/LinkRun.h"

namespace loadlink {
namespace {

struct Step {
  std::uint8_t send;
  std::uint8_t answer;  // 0: none awaited
  bool strict;
  int pauseBefore;      // hundredths
};

}  // namespace

bool LinkRun::initialise() {
  ll_.controlBox = ask(text::CbQuestion);
  message("^b%s^b", text::Busy);
  const std::uint8_t cb = ll_.controlBox ? '1' : '0';
  const Step steps[] = {
      {box::CAN, box::Prompt, false, 0},
      {box::ESC, 0, false, 0},
      {'6', box::Prompt, true, 0},
      {'2', '2', true, BeforeTwo},
      {cb, cb, true, 0},
      {box::CR, box::Ready, true, 0},
  };
  WaitEnd last = WaitEnd::GotIt;
  for (const Step& s : steps) {
    escTest();
    if (s.pauseBefore) c_.sywait(s.pauseBefore);
    if (!sendChar(s.send)) return false;
    if (!s.answer) continue;
    last = waitFor(s.answer, InitBound, s.strict);
    if (last == WaitEnd::Failed && s.send == box::CAN) {
      const plat::LineFormat f = plat::DecodeLineParams(fp::xfer::LineOf(ll_.model));
      failWith(WithCheckHint("The box does not answer on " + com_.comname(Port) + " at " + f.text() + ": is it connected and " +
               "switched on, and is it a " + std::string(fp::xfer::NameOf(ll_.model)) + "?"));
    }
    if (last != WaitEnd::GotIt) break;  // the run goes on with the read command all the same
  }
  if (last != WaitEnd::Question) return true;
  for (int i = 0; i < ServiceAsks; ++i) {
    const bool inService = ask(text::ServiceQuestion);
    if (!sendChar(inService ? 'y' : 'n')) return false;
    if (waitFor(box::Ready, ServiceBound, false) == WaitEnd::GotIt) break;
  }
  return true;
}

}  // namespace loadlink
