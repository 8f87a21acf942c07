/*
 * Takes the headless switch and the key script from the environment, an unset variable reading as
 * empty.
 */
#include "console/Headless.h"

#include <cstdlib>
#include <string_view>

namespace con {
namespace {

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool HeadlessWanted() {
  const std::string_view h = Env("RZN_HEADLESS");
  return !h.empty() && h != "0";
}

// clock is declared before keys, whose constructor already reads it.
ScriptMachine::ScriptMachine(plat::Key lastKey) : keys(Env("RZN_KEYS"), clock, lastKey) {}

}  // namespace con
