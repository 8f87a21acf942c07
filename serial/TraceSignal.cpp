/*
 * Writes a closing line to the registered trace descriptors when an end signal arrives, then
 * passes the signal on. Registering stores the UTC offset, installs the handlers once for the
 * process and claims a slot. The handler empties the slots, writes the line, restores the earlier
 * action and raises the signal again. Handlers stay installed after a descriptor is unregistered
 * and then only pass the signal on. Unregister a descriptor before closing it, or the line could
 * go to another file that was given the same number.
 */
#include "serial/TraceSignal.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>

namespace plat {
namespace {

// What the handler reads: plain atomics only, since it may run at any moment.
constexpr int Slots = 4;
std::atomic<int> g_traceFds[Slots] = {-1, -1, -1, -1};
std::atomic<long> g_utcOffsetSec{0};

// `before` is filled ahead of installing the handler, so the handler always has an action to
// restore.
struct EndSignal {
  int sig;
  const char* name;
  struct sigaction before;
  bool installed;
};
EndSignal g_signals[] = {
    {SIGTERM, "SIGTERM", {}, false}, {SIGHUP, "SIGHUP", {}, false}, {SIGINT, "SIGINT", {}, false}, {SIGQUIT, "SIGQUIT", {}, false}};

constexpr long SecondsPerDay = 86400, SecondsPerHour = 3600, SecondsPerMinute = 60;
constexpr long NanosPerMilli = 1000000;

// Appends the decimal digits of value, at least `width` of them (no library calls: signal-safe).
std::size_t PutNumber(char* out, std::size_t at, long value, int width) {
  char digits[20];
  int n = 0;
  do {
    // Digits are collected lowest first and copied out in reverse: 7 with width 2 gives "07".
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 20);
  while (n < width) digits[n++] = '0';
  while (n > 0) out[at++] = digits[--n];
  return at;
}

std::size_t PutText(char* out, std::size_t at, const char* text) {
  while (*text) out[at++] = *text++;
  return at;
}

void OnEndSignal(int sig) {
  const int savedErrno = errno;
  EndSignal* which = nullptr;
  for (auto& s : g_signals)
    if (s.sig == sig) which = &s;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // At 23:00 UTC with an offset of 7200, 90000 % 86400 = 3600, which prints as 01:00:00.
  long secs = (now.tv_sec + g_utcOffsetSec.load()) % SecondsPerDay;
  if (secs < 0) secs += SecondsPerDay;
  char text[64];
  std::size_t n = 0;
  n = PutNumber(text, n, secs / SecondsPerHour, 2);
  text[n++] = ':';
  n = PutNumber(text, n, secs % SecondsPerHour / SecondsPerMinute, 2);
  text[n++] = ':';
  n = PutNumber(text, n, secs % SecondsPerMinute, 2);
  text[n++] = '.';
  n = PutNumber(text, n, now.tv_nsec / NanosPerMilli, 3);
  n = PutText(text, n, " close by ");
  n = PutText(text, n, which ? which->name : "a signal");
  n = PutText(text, n, "\r\n");
  for (auto& slot : g_traceFds) {
    // Taking the descriptor out keeps a second end signal from writing another closing line.
    int fd = slot.exchange(-1);
    if (fd >= 0) (void)!::write(fd, text, n);
  }
  if (which) ::sigaction(sig, &which->before, nullptr);
  errno = savedErrno;
  ::raise(sig);  // taken once this handler returns: the earlier handler, or the end of the program
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (auto& s : g_signals) {
      if (::sigaction(s.sig, nullptr, &s.before) != 0) continue;
      if (s.before.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: keep it so
      struct sigaction sa{};
      sa.sa_handler = OnEndSignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = 0;
      s.installed = ::sigaction(s.sig, &sa, nullptr) == 0;
    }
  });
}

// Worked out at registration because localtime_r may not be called in a signal handler.
long LocalUtcOffset() {
  time_t t = ::time(nullptr);
  struct tm local{};
  ::localtime_r(&t, &local);
  return local.tm_gmtoff;
}

}  // namespace

bool WatchTraceForSignals(int fd) {
  g_utcOffsetSec = LocalUtcOffset();
  InstallOnce();
  for (auto& slot : g_traceFds) {
    int expected = -1;
    // Claims the slot only while it still holds -1, so two threads cannot get the same one.
    if (slot.compare_exchange_strong(expected, fd)) return true;
  }
  return false;
}

void UnwatchTraceForSignals(int fd) {
  for (auto& slot : g_traceFds) {
    int expected = fd;
    slot.compare_exchange_strong(expected, -1);
  }
}

}  // namespace plat
