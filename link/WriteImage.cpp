// The image as 128 write records, each answered by ">".
#include "link/LinkRun.h"

namespace loadlink {

Outcome LinkRun::writeImage() {
  message("^b%s^b", text::Busy);
  for (int k = 0; k < box::Records; ++k) {
    c_.vdspls(MsgRow, RecordCol, "% 4d", k);
    if (!sendText(WriteRecord(ll_.image, k))) return Outcome::CommFailed;
    switch (waitFor(box::Ready, RecordBound, true)) {
      case WaitEnd::GotIt: break;
      case WaitEnd::Failed:
        failWith(timedOut_ ? "The box sent no \">\" after record " + std::to_string(k) + " within 100 seconds."
                           : "The box refused record " + std::to_string(k) + " with " +
                                 (lastChar_ == box::BEL ? "BEL" : "\"Q\"") + ".");
        return Outcome::CommFailed;
      default:
        failWith("The box asked a question instead of taking record " + std::to_string(k) + ".");
        return Outcome::CommFailed;
    }
    ll_.recordsDone = k + 1;
    c_.machine().sleepMs(RecordPauseMs);
  }
  return Outcome::Ok;
}

}  // namespace loadlink
