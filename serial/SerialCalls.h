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

#include "platform/BoundedWrite.h"
#include "serial/SerialLine.h"

namespace plat {

// nowMs, poll and write come from WriteCalls: every wait of the backend is measured with nowMs.
class SerialCalls : public WriteCalls {
 public:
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
  virtual ssize_t read(int fd, void* buf, std::size_t n) = 0;
};

// The real system calls.
SerialCalls& SystemSerialCalls();

// The termios backend on the given calls (OpenTermiosLine in SerialLine.h uses the real ones).
OpenResult OpenTermiosLine(const std::string& devicePath, SerialCalls& io);

}  // namespace plat
