/*
 * Writes the rows of the screen that are not blank to the transcript, if there is one, before the
 * clear wipes them, and flushes them at once.
 */
#include "burn/ConsoleBridge.h"

#include "platform/Cp437.h"

namespace burn {

void ConsoleBridge::vidclr() {
  if (transcript_) {
    const plat::Screen& s = c_.machine().screen;
    bool any = false;
    for (int r = 0; r < plat::Screen::Rows; ++r) {
      const std::string row = s.rowTrimmed(r);
      if (row.empty()) continue;
      std::fprintf(transcript_, "%2d| %s\n", r, plat::Cp437ToUtf8(row).c_str());
      any = true;
    }
    if (any) std::fprintf(transcript_, "--\n");
    std::fflush(transcript_);
  }
  c_.vidclr();
}

}  // namespace burn
