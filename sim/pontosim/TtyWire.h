// The box on a terminal device instead of the virtual serial line: one end of a
// pseudo-terminal pair (the PC side opens the other end as its COM1 device), or a serial port
// wired to the PC's. It gives the same events as the virtual line's device side, so the box's
// loop serves either.
//
// PATH is opened by name, except /dev/fd/N, which is the descriptor N the program was started
// with (the controlling end of a pseudo-terminal pair cannot be opened again by a name: that
// makes a new pair).
//
// The line: on the controlling end of a pseudo-terminal the settings are those the PC side
// made on its end, read before every byte taken, so the box hears noise on a line set up for
// the other model, as it does on the virtual line. On any other device the box sets its own
// end up for its model and reports that line once.
//
// The end: the PC side closed its end (the controlling end of a pseudo-terminal reads EIO or
// sees a hang-up), or the device is gone.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "serial/VirtualLine.h"

namespace pontosim {

class TtyWire {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  TtyWire() = default;
  ~TtyWire();
  TtyWire(const TtyWire&) = delete;
  TtyWire& operator=(const TtyWire&) = delete;

  // Opens the device; ownLine is the line parameter byte the box sets on a device that is no
  // pseudo-terminal's controlling end. False with error().
  bool open(const std::string& path, std::uint8_t ownLine);
  // The next thing the PC did, or Timeout at the deadline.
  plat::VirtualLineEvent nextBefore(TimePoint deadline);
  bool send(std::uint8_t byte);
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what);
  int lineNow() const;  // the PC's line parameter byte as the device shows it, -1 unknown

  int fd_ = -1;
  bool owned_ = false;     // opened by name (closed at the end)
  bool ptyMaster_ = false;
  int line_ = -2;          // last reported line parameter byte
  bool closed_ = false;
  std::deque<std::uint8_t> rx_;
  std::string error_;
};

// The line parameter byte that a termios setting runs (bit rate, word length, parity, stop
// bits); -1 for a bit rate the byte cannot name.
int LineParamsOf(const termios& t);

}  // namespace pontosim
