// Signals the programs hold or ignore.
//
// - A broken pipe is a write error, not an end: every program ignores SIGPIPE from the top of
//   its main, so that a printer, trace or output whose reader went away fails the write with
//   EPIPE and the program says so and goes on (or ends in order, the terminal given back).
// - The end signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) can be held back for a short piece of
//   work that must not stop halfway, such as writing a file and renaming it into place; a
//   signal that came meanwhile takes effect when the hold ends.
#pragma once

#include <signal.h>

#include <csignal>

namespace plat {

// The signals that ask a program to end.
inline constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Makes a write to a pipe or socket without a reader fail with EPIPE instead of ending the
// program. Called first thing in every main.
void IgnoreBrokenPipe();

// Catches the end signals for a program that stops in order at its next look (a transfer
// program between two exchanges): the first one sets the flag returned, a second one (the
// program waits where it does not look, say) ends the program at once.
const volatile std::sig_atomic_t& CatchEndSignals();
// True once an end signal came after CatchEndSignals (never without it). The keyboards look at
// it in every wait for a key and then give key::EndSignal.
bool EndSignalCaught();
// What a second end signal does before it ends the program: give the terminal back. One
// function, async-signal-safe; null for none.
void SetLastWordsOnSignal(void (*fn)());

// Holds the end signals of the calling thread back for its lifetime, or until end().
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld() { end(); }
  // Lets the signals through again now; a signal held back takes effect here. Async-signal-
  // safe (also used in a child between fork and exec).
  void end();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t before_;
  bool holding_ = true;
};

}  // namespace plat
