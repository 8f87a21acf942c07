/*
 * Forwards the serial interface to the operating system through one object that holds no state and
 * is shared by all callers. The clock, poll and write go through SystemWriteCalls; the rest call
 * the system directly and leave errno as it was set. A blocked modem-line wait is ended by a
 * signal: the waiting side makes sure a handler is in place before it blocks, and the waking side
 * aims the same signal at that one thread.
 */
#include "serial/SerialCalls.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace plat {
namespace {

// The signal that interrupts a helper thread's TIOCMIWAIT; its handler does nothing, and it is
// installed without SA_RESTART so that the ioctl returns EINTR.
int WakeSignal() {
  // The lambda runs once even when the waiting and the waking thread get here together, because a
  // function-local static is initialised under a lock.
  static const int sig = [] {
    const int s = SIGRTMIN + 4;
    struct sigaction old{};
    // The default action of a real-time signal ends the process, so a handler must replace it; one
    // that is already installed is kept.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      struct sigaction sa{};
      sa.sa_handler = [](int) {};
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = 0;
      ::sigaction(s, &sa, nullptr);
    }
    return s;
  }();
  return sig;
}

class SystemCalls : public SerialCalls {
 public:
  std::uint64_t nowMs() override { return SystemWriteCalls().nowMs(); }
  int open(const std::string& path, int flags) override { return ::open(path.c_str(), flags); }
  int close(int fd) override { return ::close(fd); }
  int isatty(int fd) override { return ::isatty(fd); }
  int flock(int fd, int operation) override { return ::flock(fd, operation); }
  int ioctl(int fd, unsigned long request, int* arg) override { return ::ioctl(fd, request, arg); }
  int waitModemChange(int fd, int lines) override {
    WakeSignal();
    return ::ioctl(fd, TIOCMIWAIT, lines);
  }
  // A signal that lands just before the ioctl blocks wakes nothing, so the caller repeats this
  // until the thread reports that it is done.
  void wakeModemWait(std::thread& waiter) override { ::pthread_kill(waiter.native_handle(), WakeSignal()); }
  int tcgetattr(int fd, termios* t) override { return ::tcgetattr(fd, t); }
  int tcsetattr(int fd, int when, const termios* t) override { return ::tcsetattr(fd, when, t); }
  int tcflush(int fd, int queue) override { return ::tcflush(fd, queue); }
  int wakeDescriptor() override { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
  int poll(pollfd* fds, nfds_t n, int timeoutMs) override { return SystemWriteCalls().poll(fds, n, timeoutMs); }
  ssize_t read(int fd, void* buf, std::size_t n) override { return ::read(fd, buf, n); }
  ssize_t write(int fd, const void* buf, std::size_t n) override { return SystemWriteCalls().write(fd, buf, n); }
};

}  // namespace

SerialCalls& SystemSerialCalls() {
  static SystemCalls calls;
  return calls;
}

}  // namespace plat
