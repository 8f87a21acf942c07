#include "platform/Signals.h"

#include <pthread.h>

namespace plat {
namespace {

// The one thing the handler touches.
volatile std::sig_atomic_t endSignal = 0;
void (*volatile lastWords)() = nullptr;

void OnEndSignal(int sig) {
  if (endSignal) {
    if (void (*fn)() = lastWords) fn();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }
  endSignal = 1;
}

}  // namespace

bool EndSignalCaught() { return endSignal != 0; }

void SetLastWordsOnSignal(void (*fn)()) { lastWords = fn; }

const volatile std::sig_atomic_t& CatchEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  for (const int sig : EndSignals) ::sigaction(sig, &sa, nullptr);
  return endSignal;
}

void IgnoreBrokenPipe() {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

EndSignalsHeld::EndSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : EndSignals) sigaddset(&held, sig);
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

void EndSignalsHeld::end() {
  // The mask is put back once only, so the destructor does nothing after an explicit end().
  if (!holding_) return;
  holding_ = false;
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace plat
