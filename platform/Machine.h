// The machine a program runs on: its text screen, keyboard, clock and speaker, and the
// display that shows the screen (a real terminal, or nothing in headless tests).
//
// Programs and their libraries take a Machine& and never reach for a terminal themselves,
// so a test builds a headless machine with scripted keys and a fake clock and reads the
// screen afterwards.
#pragma once

#include <memory>

#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Screen.h"
#include "platform/Speaker.h"

namespace plat {

// Shows a Screen somewhere. The terminal backend implements it; headless machines have none.
class Display {
 public:
  virtual ~Display() = default;
  virtual void present(const Screen& screen) = 0;
  // Hands the terminal to a child program and takes it back afterwards.
  virtual void suspend() {}
  virtual void resume() {}
  // Rings the terminal bell (the speaker of a terminal machine).
  virtual void bell() {}
};

// Ends the program in an orderly way (F10, Ctrl-C in a field, Q): thrown from deep inside a
// prompt and caught by the program's main, which restores the terminal and exits with the code.
struct ProgramExit {
  int code = 0;
};

class Machine {
 public:
  Machine(Keyboard& keyboard, Clock& clock, Speaker& speaker, Display* display = nullptr)
      : keyboard_(&keyboard), clock_(&clock), speaker_(&speaker), display_(display) {}

  Screen screen;

  Keyboard& keyboard() { return *keyboard_; }
  Clock& clock() { return *clock_; }
  Speaker& speaker() { return *speaker_; }
  Display* display() { return display_; }

  // Brings the display up to date with the screen.
  void present() {
    if (display_ && screen.version() != shown_) {
      display_->present(screen);
      shown_ = screen.version();
    }
  }
  // Reads a key, showing the screen first.
  Key readKey() { present(); return keyboard_->read(); }
  bool keyReady() { present(); return keyboard_->ready(); }
  bool waitKey(int timeoutMs) { present(); return keyboard_->waitReady(timeoutMs); }
  void sleepMs(std::uint64_t ms) { present(); clock_->sleepMs(ms); }
  void tone(int hz, int ms) { present(); speaker_->tone(hz, ms); }

  // Runs fn with the terminal handed over (for a child program), then redraws everything.
  template <class Fn>
  auto withTerminalReleased(Fn&& fn) {
    present();
    if (display_) display_->suspend();
    struct Back {
      Machine* m;
      ~Back() {
        if (m->display_) {
          m->display_->resume();
          m->display_->present(m->screen);
          m->shown_ = m->screen.version();
        }
      }
    } back{this};
    return fn();
  }

 private:
  Keyboard* keyboard_;
  Clock* clock_;
  Speaker* speaker_;
  Display* display_;
  std::uint64_t shown_ = ~std::uint64_t{0};
};

// A machine for tests: scripted keys, fake clock, recording speaker, no display.
struct HeadlessMachine {
  ScriptedKeyboard keys;
  FakeClock clock;
  RecordingSpeaker speaker;
  Machine machine{keys, clock, speaker};
};

}  // namespace plat
