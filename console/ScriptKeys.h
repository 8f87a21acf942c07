// Keys from a script, for running a transfer program without a terminal. The script is words
// split by blanks: F1 .. F10, CR (Return), ESC, SPACE, or characters typed one by one; "@N"
// makes the keys after it wait until N milliseconds after the start. When the script is used
// up, a wait for a key gets the program's last key (Return unless it says otherwise), so a run
// never hangs on a key.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Keyboard.h"

namespace con {

class ScriptKeys : public plat::Keyboard {
 public:
  ScriptKeys(std::string_view script, plat::Clock& clock, plat::Key lastKey = plat::key::Return);

  plat::Key read() override;
  bool ready() override;
  bool waitReady(int timeoutMs) override;
  bool usedUp() const override { return keys_.empty(); }

 private:
  struct Timed {
    plat::Key key;
    std::uint64_t atMs;
  };
  plat::Clock& clock_;
  plat::Key lastKey_;
  std::deque<Timed> keys_;
};

}  // namespace con
