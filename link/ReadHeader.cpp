// The read command and its answer: the radio's PROM bytes C000H to C00FH.
#include "link/LinkRun.h"

namespace loadlink {

bool LinkRun::readHeader() {
  if (sendText(ReadCommand())) {
    HeaderAnswer answer;
    con::Timer t = c_.tmrist(ReadAnswerBound);
    while (!answer.done()) {
      bool idle = true;
      while (!answer.done() && com_.comrdy(Port)) {
        answer.feed(static_cast<std::uint8_t>(com_.comgetc(Port)));
        idle = false;
      }
      if (answer.done()) break;
      if (lineGone() || c_.tmrleft(t) == 0) {
        c_.tmrrls(t);
        endWait();
        failWith(WithCheckHint("The box sent no complete answer to the read command within 10 seconds."));
        return false;
      }
      escTest();
      if (idle) pass(t);
    }
    c_.tmrrls(t);
    endWait();
    ll_.header = answer.bytes();
  }
  c_.vidsetloc(HeaderRow, HeaderCol);
  for (std::uint8_t b : ll_.header) c_.vdsps("%02x ", b);
  while (com_.comgetc(Port) >= 0) {
  }
  ll_.image[fp::xfer::RadioOwnByte] = ll_.header[fp::xfer::RadioOwnByte];
  com_.comflush(Port);
  c_.sywait(AfterHeader);
  // What the box sent after the 16 pairs (a line end and its ">") may have come during the
  // pause; a ">" left in the ring would be taken for the answer to record 0.
  com_.comflush(Port);
  return true;
}

}  // namespace loadlink
