// A console for run tests: text onto a plat::Screen ("^r" toggles reverse video, "^^" and
// "%%" print one character), and keys that a test schedules on the clock: a key is waiting
// once the clock has reached its time. A wait for a key that is not there yet sleeps until
// the key's time (no time at all on the fake clock), as if the user pressed it then. A key
// at AtTheEnd is never seen waiting by kbrdy but taken at once by a wait: the key for the
// last message.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>

#include "burn/RunConsole.h"
#include "platform/Clock.h"
#include "platform/Screen.h"

namespace burntest {

struct NoKeyLeft : std::runtime_error {
  NoKeyLeft() : std::runtime_error("the run waited for a key the test did not give") {}
};

constexpr std::uint64_t AtTheEnd = ~std::uint64_t{0};

class FakeConsole : public burn::RunConsole {
 public:
  explicit FakeConsole(plat::Clock& clock) : clock_(clock) {}

  plat::Screen screen;
  std::vector<std::string> shownBeforeClear;  // the rows of the screen at every vidclr
  int keysRead = 0;

  FakeConsole& key(int code, std::uint64_t atMs = 0) {
    keys_.push_back({code, atMs});
    return *this;
  }

  void vdspls(int row, int col, std::string_view text) override {
    screen.gotoRC(row, col);
    vdsps(text);
  }
  void vdsps(std::string_view text) override {
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if ((c == '^' || c == '%') && i + 1 < text.size() && text[i + 1] == c) {
        ++i;
      } else if (c == '^') {
        if (++i < text.size() && (text[i] == 'r' || text[i] == 'R')) screen.setAttr(screen.attr() ^ 0x77);
        continue;
      }
      screen.write(std::string(1, c));
    }
  }
  void vdspc(std::uint8_t ch) override {
    if (ch < 14 && ch >= 7)
      screen.write(std::string(1, static_cast<char>(ch)));
    else
      screen.put(ch);
  }
  void vdspnc(int count, std::uint8_t ch) override {
    for (int i = 0; i < count; ++i) vdspc(ch);
  }
  void vidclr() override {
    std::string all;
    for (int r = 0; r < plat::Screen::Rows; ++r) {
      const std::string row = screen.rowTrimmed(r);
      if (!row.empty()) all += std::to_string(r) + ": " + row + "\n";
    }
    shownBeforeClear.push_back(all);
    screen.clear();
  }
  void vidclreol() override { screen.clearToEol(); }
  void vidsetloc(int row, int col) override {
    screen.gotoRC(row < 0 ? screen.row() : row, col < 0 ? screen.col() : col);
  }

  int kbnec() override {
    for (;;) {
      if (keys_.empty()) throw NoKeyLeft{};
      const Key k = keys_.front();
      keys_.pop_front();
      if (k.atMs != AtTheEnd && k.atMs > clock_.nowMs()) clock_.sleepMs(k.atMs - clock_.nowMs());
      ++keysRead;
      const int code = hook_ ? hook_(k.code) : k.code;
      if (code != 0) return code;
    }
  }
  bool kbrdy() override { return !keys_.empty() && keys_.front().atMs <= clock_.nowMs(); }
  Hook kbpreprc(Hook hook) override {
    Hook old = std::move(hook_);
    hook_ = std::move(hook);
    return old;
  }
  bool hooked() const { return static_cast<bool>(hook_); }
  char fldyn(char preset) override {
    const int k = kbnec();
    if (k == 'y' || k == 'Y') return 'Y';
    if (k == 'n' || k == 'N') return 'N';
    return preset;
  }

 private:
  struct Key {
    int code;
    std::uint64_t atMs;
  };
  plat::Clock& clock_;
  std::deque<Key> keys_;
  Hook hook_;
};

}  // namespace burntest
