// A transfer program without a terminal (RZN_HEADLESS set to anything but "" or "0"): the
// screen lives in memory, the keys come from the script in RZN_KEYS (see ScriptKeys.h), the
// clock is the real one and the speaker only records. The program's console writes every
// screen to standard output as text before it clears it (Console::setTranscript), so a
// script sees each screen the user would have seen.
#pragma once

#include "console/ScriptKeys.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/Speaker.h"

namespace con {

// RZN_HEADLESS asks for a run without a terminal.
bool HeadlessWanted();

struct ScriptMachine {
  // lastKey: what a wait for a key gets when the script is used up.
  explicit ScriptMachine(plat::Key lastKey = plat::key::Return);
  ScriptMachine(const ScriptMachine&) = delete;
  ScriptMachine& operator=(const ScriptMachine&) = delete;

  plat::RealClock clock;
  ScriptKeys keys;
  plat::RecordingSpeaker speaker;
  plat::Machine machine{keys, clock, speaker};
};

}  // namespace con
