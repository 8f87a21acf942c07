#include "platform/Signals.h"

#include <pthread.h>

namespace plat {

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
  if (!holding_) return;
  holding_ = false;
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace plat
