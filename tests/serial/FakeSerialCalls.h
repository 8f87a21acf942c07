// A serial device in memory behind the termios backend's system calls, on a clock of its own:
// time moves only while the backend waits in poll() with nothing to see, up to the next
// scripted event, so a one-second wait costs nothing and every poll is counted.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "serial/SerialCalls.h"

namespace test {

class FakeSerialCalls : public plat::SerialCalls {
 public:
  // Fixed numbers by which poll(), read() and write() tell the device from the wake descriptor. No
  // real descriptor is opened.
  static constexpr int DeviceFd = 10, WakeFd = 11;

  // What the device is like (set before opening).
  int openErrno = 0;             // open() fails with this
  bool isTty = true;
  bool lockedByOther = false;    // flock() finds another program's lock
  bool hasModemLines = true;     // TIOCMGET and friends work
  bool offersModemWait = false;  // TIOCMIWAIT works
  bool dropsParity = false;      // tcsetattr() takes the call but keeps parity off (as a pty does)

  // What happened (read by the test).
  int openFlags = 0;
  bool exclusive = false;
  int lockOperation = 0;
  termios settings{};
  int outputBits = TIOCM_DTR | TIOCM_RTS;  // Linux raises both on open
  std::vector<int> outputHistory;          // outputBits after every change
  std::vector<std::uint8_t> sent;
  int polls = 0;
  bool closed = false;
  std::atomic<int> modemWaitsRefused{0};  // TIOCMIWAIT calls refused (the backend then looks instead)

  // Scripts an event at a time on the device's clock.
  void at(std::uint64_t ms, std::function<void(FakeSerialCalls&)> event) {
    // Events run inside poll() with this mutex held, and the mutex is not recursive. An event must
    // therefore not call at(), nowMs() or a system call that locks; receive(), setInputLines() and
    // vanish() take no lock and are meant for it.
    std::lock_guard<std::mutex> lock(m_);
    events_.push_back({ms, std::move(event)});
    // The sort is stable, so events scripted for the same millisecond run in the order they were
    // added.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  }
  // For events: the device's side of the wire.
  void receive(std::vector<std::uint8_t> bytes) { rx_.insert(rx_.end(), bytes.begin(), bytes.end()); }
  void setInputLines(int bits) {
    inputBits_ = bits;
    // Wakes a thread blocked in waitModemChange(), which then compares the lines with those it
    // started from.
    changed_.notify_all();
  }
  void vanish() {
    vanished_ = true;
    changed_.notify_all();
  }

  std::uint64_t nowMs() override {
    std::lock_guard<std::mutex> lock(m_);
    return now_;
  }
  int open(const std::string&, int flags) override {
    openFlags = flags;
    if (openErrno) return failWith(openErrno);
    return DeviceFd;
  }
  int close(int fd) override {
    if (fd == DeviceFd) closed = true;
    return 0;
  }
  int isatty(int) override { return isTty ? 1 : (errno = ENOTTY, 0); }
  int flock(int, int operation) override {
    lockOperation = operation;
    return lockedByOther ? failWith(EWOULDBLOCK) : 0;
  }
  int ioctl(int, unsigned long request, int* arg) override {
    std::lock_guard<std::mutex> lock(m_);
    if (vanished_) return failWith(EIO);
    switch (request) {
      case TIOCEXCL: exclusive = true; return 0;
      case TIOCNXCL: exclusive = false; return 0;
      // Written bytes land in sent at once, so the output queue is empty and the transmitter idle
      // whenever the backend asks.
      case TIOCOUTQ: *arg = 0; return 0;
      case TIOCSERGETLSR: *arg = TIOCSER_TEMT; return 0;
      default: break;
    }
    // The requests above are answered before this test, so a device without modem lines can still
    // be claimed, released and asked whether it has finished sending.
    if (!hasModemLines) return failWith(EINVAL);
    switch (request) {
      case TIOCMGET: *arg = inputBits_ | outputBits; return 0;
      // TIOCMSET replaces both outputs, while TIOCMBIS and TIOCMBIC raise or drop just the given
      // bits: with DTR and RTS up, TIOCMBIC with DTR leaves RTS.
      case TIOCMSET: return setOutputs(*arg & (TIOCM_DTR | TIOCM_RTS));
      case TIOCMBIS: return setOutputs(outputBits | *arg);
      case TIOCMBIC: return setOutputs(outputBits & ~*arg);
      default: return failWith(EINVAL);
    }
  }
  // Blocks in real time on the condition variable, not on the device's clock. The wait gives up
  // the mutex, so poll() can meanwhile run the event that changes a line.
  int waitModemChange(int, int lines) override {
    std::unique_lock<std::mutex> lock(m_);
    if (!offersModemWait) {
      ++modemWaitsRefused;
      return failWith(EINVAL);
    }
    // The comparison covers just the lines asked for; a change on another input leaves the caller
    // asleep.
    const int before = inputBits_ & lines;
    woken_ = false;
    changed_.wait(lock, [&] { return woken_ || vanished_ || (inputBits_ & lines) != before; });
    // A wake is tested first and reported as EINTR, as if a signal had interrupted the call, so
    // the caller can tell it from a line change (0) and a lost device (EIO).
    if (woken_) return failWith(EINTR);
    return vanished_ ? failWith(EIO) : 0;
  }
  void wakeModemWait(std::thread&) override {
    std::lock_guard<std::mutex> lock(m_);
    woken_ = true;
    changed_.notify_all();
  }
  int tcgetattr(int, termios* t) override {
    std::lock_guard<std::mutex> lock(m_);
    if (vanished_) return failWith(EIO);
    *t = settings;
    return 0;
  }
  int tcsetattr(int, int, const termios* t) override {
    std::lock_guard<std::mutex> lock(m_);
    if (vanished_) return failWith(EIO);
    settings = *t;
    // The call still returns 0, so the caller can find the missing parity only by reading the
    // settings back with tcgetattr().
    if (dropsParity) settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    return 0;
  }
  int tcflush(int, int) override { return 0; }
  int wakeDescriptor() override { return WakeFd; }

  // Worked example: at 0 ms with a timeout of 1000 and an event at 30, the first round finds
  // nothing ready and moves the clock to 30. The second round runs the event; if it brought a
  // byte, the call returns 1 at 30 ms, otherwise the clock moves to 1000 and the call returns 0.
  int poll(pollfd* fds, nfds_t n, int timeoutMs) override {
    std::unique_lock<std::mutex> lock(m_);
    ++polls;
    // A negative timeout counts as zero here, unlike the endless wait of the real poll().
    const std::uint64_t until = now_ + static_cast<std::uint64_t>(std::max(timeoutMs, 0));
    for (;;) {
      runDueEvents(lock);
      const int ready = readiness(fds, n);
      // Readiness is worked out before the deadline is tested, so an event due exactly at the
      // deadline still counts.
      if (ready > 0 || now_ >= until) return ready;
      // The due events have just been run, so the front one lies in the future. Each round thus
      // moves the clock forward and the loop ends.
      now_ = events_.empty() ? until : std::min(until, events_.front().at);
    }
  }
  ssize_t read(int fd, void* buf, std::size_t n) override {
    std::lock_guard<std::mutex> lock(m_);
    // Behaves like a non-blocking eventfd: one read returns the whole count of wakes and clears
    // it, and with no wakes pending it fails with EAGAIN.
    if (fd == WakeFd) {
      if (wakes_ == 0) return failWith(EAGAIN);
      std::memcpy(buf, &wakes_, std::min(n, sizeof wakes_));
      wakes_ = 0;
      return static_cast<ssize_t>(sizeof wakes_);
    }
    // Tested before the buffer, so bytes not yet read are out of reach once the device has
    // vanished.
    if (vanished_) return failWith(EIO);
    // An empty buffer gives EAGAIN, as on a descriptor opened with O_NONBLOCK; a return of 0 would
    // mean end of file.
    if (rx_.empty()) return failWith(EAGAIN);
    std::size_t k = std::min(n, rx_.size());
    std::copy_n(rx_.begin(), k, static_cast<std::uint8_t*>(buf));
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<long>(k));
    return static_cast<ssize_t>(k);
  }
  ssize_t write(int fd, const void* buf, std::size_t n) override {
    std::lock_guard<std::mutex> lock(m_);
    if (fd == WakeFd) {
      ++wakes_;
      return static_cast<ssize_t>(n);
    }
    if (vanished_) return failWith(EIO);
    const auto* p = static_cast<const std::uint8_t*>(buf);
    sent.insert(sent.end(), p, p + n);
    return static_cast<ssize_t>(n);
  }

 private:
  struct Event {
    std::uint64_t at;
    std::function<void(FakeSerialCalls&)> run;
  };

  static int failWith(int err) {
    errno = err;
    return -1;
  }
  int setOutputs(int bits) {
    // Repeating the current state adds no entry. Both outputs start raised, so dropping them at
    // opening records a 0 as the first entry.
    if (bits != outputBits) outputHistory.push_back(bits);
    outputBits = bits;
    return 0;
  }
  void runDueEvents(std::unique_lock<std::mutex>& lock) {
    while (!events_.empty() && events_.front().at <= now_) {
      // Taken off the list before it runs, so each event happens once and the loop goes on to the
      // next one that is due. The caller must hold the mutex.
      Event e = std::move(events_.front());
      events_.erase(events_.begin());
      e.run(*this);
    }
    (void)lock;
  }
  int readiness(pollfd* fds, nfds_t n) {
    int ready = 0;
    for (nfds_t i = 0; i < n; ++i) {
      short r = 0;
      if (fds[i].fd == DeviceFd) {
        // A vanished device reports a hang-up and an error. A present one is writable at any time
        // and readable once bytes have arrived.
        if (vanished_) r = POLLHUP | POLLERR;
        else r = static_cast<short>((rx_.empty() ? 0 : POLLIN) | POLLOUT);
      } else if (fds[i].fd == WakeFd && wakes_ > 0) {
        r = POLLIN;
      }
      // As in the real poll(), POLLHUP and POLLERR are reported even when not requested, other
      // bits just on request. With an empty buffer and POLLIN alone requested, POLLOUT is masked
      // away and the device does not count as ready.
      fds[i].revents = static_cast<short>(r & (fds[i].events | POLLHUP | POLLERR));
      if (fds[i].revents) ++ready;
    }
    return ready;
  }

  // Shared between the test's thread, which moves the clock through poll(), and the backend's
  // helper thread waiting in waitModemChange().
  std::mutex m_;
  std::condition_variable changed_;
  std::uint64_t now_ = 0;
  // Kept sorted by time; poll() and runDueEvents() rely on the front being the earliest.
  std::vector<Event> events_;
  std::deque<std::uint8_t> rx_;
  int inputBits_ = 0;
  bool vanished_ = false;
  bool woken_ = false;
  // Eight bytes wide because read() copies it out whole, in the form an eventfd delivers.
  std::uint64_t wakes_ = 0;
};

}  // namespace test
