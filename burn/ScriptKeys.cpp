/*
 * Parses a script of space-separated words once, in the constructor, into a queue of keys with due
 * times, then plays it back by the clock. read() takes the front key, sleeping until it is due;
 * ready() and waitReady() leave it queued.
 */
#include "burn/ScriptKeys.h"

#include <algorithm>
#include <string>

namespace burn {

ScriptKeys::ScriptKeys(std::string_view script, plat::Clock& clock) : clock_(clock) {
  const std::uint64_t start = clock.nowMs();
  // An "@" word sets the due time of the keys after it, counted from construction: in "@500 F7 CR"
  // both fall due at 500 ms.
  std::uint64_t at = start;
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(script.find(' ', i), script.size());
    const std::string word(script.substr(i, end - i));
    i = end;
    if (word.size() > 1 && word[0] == '@' && word.find_first_not_of("0123456789", 1) == std::string::npos) {
      at = start + std::stoull(word.substr(1));
    } else if (word.size() >= 2 && word[0] == 'F' && word.find_first_not_of("0123456789", 1) == std::string::npos &&
               std::stoi(word.substr(1)) >= 1 && std::stoi(word.substr(1)) <= 10) {
      keys_.push_back({plat::Key::Ext(static_cast<std::uint8_t>(plat::scan::F1 + std::stoi(word.substr(1)) - 1)), at});
    } else if (word == "CR") {
      keys_.push_back({plat::key::Return, at});
    } else if (word == "ESC") {
      keys_.push_back({plat::key::Esc, at});
    } else if (word == "SPACE") {
      keys_.push_back({plat::Key::Char(' '), at});
    } else {
      // Words matching no form above are typed character by character, so "F11" gives three keys.
      for (char c : word) keys_.push_back({plat::Key::Char(static_cast<std::uint8_t>(c)), at});
    }
  }
}

plat::Key ScriptKeys::read() {
  // A used-up script answers Return at once, so read() does not block.
  if (keys_.empty()) return plat::key::Return;
  const Timed k = keys_.front();
  keys_.pop_front();
  const std::uint64_t now = clock_.nowMs();
  if (k.atMs > now) clock_.sleepMs(k.atMs - now);
  return k.key;
}

bool ScriptKeys::ready() { return !keys_.empty() && keys_.front().atMs <= clock_.nowMs(); }

bool ScriptKeys::waitReady(int timeoutMs) {
  if (ready()) return true;
  std::uint64_t wait = static_cast<std::uint64_t>(std::max(timeoutMs, 0));
  // Sleeps no longer than the front key needs.
  if (!keys_.empty()) wait = std::min(wait, keys_.front().atMs - clock_.nowMs());
  clock_.sleepMs(wait);
  return ready();
}

}  // namespace burn
