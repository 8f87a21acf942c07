// The system calls a serial device is driven with, behind a small interface so that the
// termios backend can be run against a fake device in tests. Each call behaves as its POSIX
// namesake: -1 with errno set on failure.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/SerialLine.h"

namespace plat {

class SerialCalls {
 public:
  virtual ~SerialCalls() = default;

  // Milliseconds on a monotonic clock; every wait of the backend is measured with it.
  virtual std::uint64_t nowMs() = 0;

  virtual int open(const std::string& path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual int isatty(int fd) = 0;
  virtual int flock(int fd, int operation) = 0;
  // TIOCEXCL, TIOCNXCL (arg unused), TIOCMGET, TIOCMSET, TIOCMBIS, TIOCMBIC, TIOCOUTQ,
  // TIOCSERGETLSR (arg points to an int).
  virtual int ioctl(int fd, unsigned long request, int* arg) = 0;
  // TIOCMIWAIT: blocks until one of the input lines in `lines` changes; EINTR when woken by
  // wakeModemWait, another errno when the driver does not offer it.
  virtual int waitModemChange(int fd, int lines) = 0;
  // Ends a waitModemChange that `waiter` is blocked in.
  virtual void wakeModemWait(std::thread& waiter) = 0;
  virtual int tcgetattr(int fd, termios* t) = 0;
  virtual int tcsetattr(int fd, int when, const termios* t) = 0;
  virtual int tcflush(int fd, int queue) = 0;
  // A descriptor that becomes readable when written to (eventfd), for waking a poll.
  virtual int wakeDescriptor() = 0;
  virtual int poll(pollfd* fds, nfds_t n, int timeoutMs) = 0;
  virtual ssize_t read(int fd, void* buf, std::size_t n) = 0;
  virtual ssize_t write(int fd, const void* buf, std::size_t n) = 0;
};

// The real system calls.
SerialCalls& SystemSerialCalls();

// The termios backend on the given calls (OpenTermiosLine in SerialLine.h uses the real ones).
OpenResult OpenTermiosLine(const std::string& devicePath, SerialCalls& io);

// How the bound of a write counts: the whole write within it (a serial line, whose wire time is
// known), or from the last bytes the other side took (a printer or a pipe that may be slow but
// keeps taking).
enum class WriteBound { Total, Stall };

// Writes all n bytes to the descriptor fd (non-blocking, or blocking), waiting for room (poll)
// within timeoutMs as `bound` counts it. 0 when every byte was written; otherwise the errno of
// the failure, EAGAIN when the other side took nothing within the bound.
int WriteAllWithin(SerialCalls& io, int fd, const void* data, std::size_t n, int timeoutMs,
                   WriteBound bound = WriteBound::Total);

}  // namespace plat
