// The real terminal: draws the PC text screen with ncursesw and reads the keyboard.
//
// - Characters: code page 437 shown as UTF-8 when the terminal's locale is UTF-8 (plain ASCII
//   stand-ins otherwise). Colours: the 16 PC colours where the terminal has 16 (high intensity
//   as bold where it has 8), blink as the terminal's blink.
// - Keys: raw mode, so Ctrl-C is the character 3 and no signal; Esc is told from the start of
//   a key sequence within a few milliseconds; see KeyDecoder for the rest.
// - Size: a terminal smaller than 80 x 25 shows a plain request to make it larger instead of a
//   cut screen, and waits for that (keys other than Ctrl-C and F10 are dropped meanwhile).
// - Every way out gives the terminal back as it was: the destructor, a signal (SIGTERM, SIGHUP,
//   SIGINT, SIGQUIT, and crashes where no other handler watches them), and std::terminate.
//   While a child program has the terminal (suspend() to resume()), giving it back is the
//   child's: a signal then writes nothing to it.
// - A terminal type that is not known, or that cannot place the cursor (TERM=dumb), is
//   refused with a TerminalError that names what is missing.
//
// One Terminal exists at a time. A program's main makes a TerminalSession.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/Screen.h"
#include "platform/Speaker.h"

namespace plat {

// There is no terminal to take over (standard input or output is not one, or a second
// Terminal was asked for); what() says so in a sentence for the user.
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Terminal : public Display, public Keyboard {
 public:
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Display
  void present(const Screen& screen) override;
  void suspend() override;
  void resume() override;
  void bell() override;

  // Keyboard
  Key read() override;
  bool ready() override;
  bool waitReady(int timeoutMs) override;

  // Gives the terminal back now (also done by the destructor); safe to call twice.
  void restore();

  bool tooSmall() const;
  bool unicode() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The speaker of a terminal machine: the terminal's bell, and the tone's time passes.
class TerminalSpeaker : public Speaker {
 public:
  TerminalSpeaker(Display& display, Clock& clock) : display_(display), clock_(clock) {}
  void tone(int hz, int ms) override;

 private:
  Display& display_;
  Clock& clock_;
};

// Everything a program's main needs to run on the real terminal:
//
//   int main() {
//     try {
//       plat::TerminalSession session;
//       return RunProgram(session.machine());
//     } catch (const plat::ProgramExit& e) {
//       return e.code;                      // the terminal is already given back here
//     } catch (const plat::TerminalError& e) {
//       std::fprintf(stderr, "%s\n", e.what());
//       return 1;
//     }
//   }
class TerminalSession {
 public:
  TerminalSession();
  Machine& machine() { return machine_; }
  Terminal& terminal() { return terminal_; }

 private:
  Terminal terminal_;
  RealClock clock_;
  TerminalSpeaker speaker_{terminal_, clock_};
  Machine machine_{terminal_, clock_, speaker_, &terminal_};
};

}  // namespace plat
