/*
 * Plays a written script as keyboard input. The constructor turns the whole script into a queue of
 * keys with absolute due times; afterwards reading and polling look only at the front of that
 * queue and the clock, and only read removes a key. A caught end signal takes precedence over
 * whatever is still queued.
 */
#include "console/ScriptKeys.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/Signals.h"

namespace con {

ScriptKeys::ScriptKeys(std::string_view script, plat::Clock& clock, plat::Key lastKey)
    : clock_(clock), lastKey_(lastKey) {
  const std::uint64_t start = clock.nowMs();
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
    // The number after the first character of the word, when all the rest is digits.
    std::uint64_t number = 0;
    const auto [end2, ec] = std::from_chars(word.data() + 1, word.data() + word.size(), number);
    // The number must fill the rest of the word, so "F12x" or a lone "F" is typed as characters;
    // so is "F12", which fails the range test below.
    const bool numbered = word.size() > 1 && ec == std::errc{} && end2 == word.data() + word.size();
    if (numbered && word[0] == '@') {
      // Counted from the start, not from the previous "@": after "@500 CR @200 ESC" the ESC is due
      // at 200 but still waits behind CR until 500.
      at = start + number;
    } else if (numbered && word[0] == 'F' && number >= 1 && number <= 10) {
      keys_.push_back({plat::Key::Ext(static_cast<std::uint8_t>(plat::scan::F1 + number - 1)), at});
    } else if (word == "CR") {
      keys_.push_back({plat::key::Return, at});
    } else if (word == "ESC") {
      keys_.push_back({plat::key::Esc, at});
    } else if (word == "SPACE") {
      keys_.push_back({plat::Key::Char(' '), at});
    } else {
      for (char c : word) keys_.push_back({plat::Key::Char(static_cast<std::uint8_t>(c)), at});
    }
  }
}

plat::Key ScriptKeys::read() {
  // A key of the script that comes later is waited for in short steps, so that an end signal
  // ends the wait at once.
  constexpr std::uint64_t Step = 50;
  for (;;) {
    if (plat::EndSignalCaught()) return plat::key::EndSignal;
    if (keys_.empty()) return lastKey_;
    const std::uint64_t now = clock_.nowMs();
    if (keys_.front().atMs <= now) break;
    // A key 120 ms away is reached in sleeps of 50, 50 and 20.
    clock_.sleepMs(std::min(Step, keys_.front().atMs - now));
  }
  const Timed k = keys_.front();
  keys_.pop_front();
  return k.key;
}

// False once the script is used up, although read would then return lastKey_ without waiting.
bool ScriptKeys::ready() {
  return plat::EndSignalCaught() || (!keys_.empty() && keys_.front().atMs <= clock_.nowMs());
}

bool ScriptKeys::waitReady(int timeoutMs) {
  if (ready()) return true;
  // A negative timeout counts as 0.
  std::uint64_t wait = static_cast<std::uint64_t>(std::max(timeoutMs, 0));
  if (!keys_.empty()) wait = std::min(wait, keys_.front().atMs - clock_.nowMs());
  clock_.sleepMs(wait);
  return ready();
}

}  // namespace con
