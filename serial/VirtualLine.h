// The virtual serial line: a Unix-domain stream socket carrying messages of two bytes,
// kind then value, in both directions.
//
//   'D' value   one byte on the line (both sides)
//   'M' value   the sender's output lines, all at once: from the PC side DTR (bit 0) and
//               RTS (bit 1); from the device side CTS (bit 4), DSR (5), RI (6), DCD (7)
//   'L' value   the line parameter byte (PC side only), sent every time the line is set up
//
// Each side sends its lines once right after the connection is made and again on every
// change; until the first modem message a side sees the other's lines down. A message of
// an unknown kind is skipped. The PC side is in SerialLine.h (OpenVirtualLine); the device
// side, for simulators, is VirtualLineDevice below.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "serial/SerialLine.h"

namespace plat {

namespace vline {
constexpr std::uint8_t Data = 'D', Modem = 'M', Line = 'L';
// How long the PC side waits for the device's first modem message before it gives up.
constexpr int FirstModemTimeoutMs = 1000;
}  // namespace vline

// What the device side received from the PC.
struct VirtualLineEvent {
  enum Kind { Data, Modem, Line, Closed, Timeout };
  Kind kind = Timeout;
  std::uint8_t value = 0;
  bool operator==(const VirtualLineEvent&) const = default;
};

// The device side of the virtual line: listens on a socket path, serves one connection at a
// time. A simulator typically does
//
//   VirtualLineDevice dev;
//   if (!dev.listen(path)) fail(dev.error());
//   dev.accept(-1);
//   dev.setModemStatus(modem::DSR);
//   for (;;) { auto ev = dev.next(100); ... dev.send(0x21); }
//
// Pacing: with setPacing(true) send() holds each data byte back so that bytes leave at the
// bit rate of the last line message (11 bit times per byte at 9600 8E1: about 1.15 ms).
class VirtualLineDevice {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  VirtualLineDevice() = default;
  ~VirtualLineDevice();
  VirtualLineDevice(const VirtualLineDevice&) = delete;
  VirtualLineDevice& operator=(const VirtualLineDevice&) = delete;

  // Binds and listens on path (an old socket file there is removed first). False with
  // error() when that fails.
  bool listen(const std::string& path);
  // Waits at most timeoutMs (-1: no limit) for the PC side to connect; then sends the
  // device's present modem status as its first modem message. Ends an earlier connection.
  bool accept(int timeoutMs);
  bool connected() const { return conn_ >= 0; }
  // Ends the connection (the PC side sees end of file); listening goes on.
  void hangUp();

  // Data bytes to the PC. False when the connection is gone.
  bool send(std::uint8_t byte);
  bool send(const std::vector<std::uint8_t>& bytes);
  // The device's output lines (modem::CTS | DSR | RI | DCD); a modem message is sent when
  // they change (and at accept).
  bool setModemStatus(std::uint8_t msr);
  std::uint8_t modemStatus() const { return msr_; }
  // Sends any two bytes, for tests of the PC side's handling of odd messages.
  bool sendRaw(std::uint8_t kind, std::uint8_t value);

  void setPacing(bool on) { pacing_ = on; }

  // The next message from the PC, waiting at most timeoutMs (0: only what is there, -1: no
  // limit) or until the deadline. Timeout when nothing came, Closed when the PC side ended
  // the connection (or none is made).
  VirtualLineEvent next(int timeoutMs);
  VirtualLineEvent nextBefore(TimePoint deadline);

  // What the PC side has said so far: its output lines (DTR, RTS) and its last line
  // parameter byte (-1 before the first line message).
  std::uint8_t pcModemControl() const { return mcr_; }
  int lineParams() const { return line_; }
  LineFormat lineFormat() const { return DecodeLineParams(line_ < 0 ? 0xE3 : static_cast<std::uint8_t>(line_)); }

  std::string error() const { return error_; }

 private:
  bool sendMessage(std::uint8_t kind, std::uint8_t value);
  bool fill(int timeoutMs);  // reads what the socket has into in_, waiting at most timeoutMs
  void closeConn();

  int listen_ = -1;
  int conn_ = -1;
  std::string path_;
  std::deque<std::uint8_t> in_;
  bool eof_ = false;
  std::uint8_t msr_ = 0;
  std::uint8_t mcr_ = 0;
  int line_ = -1;
  bool pacing_ = false;
  TimePoint nextSendAt_{};
  std::string error_;
};

}  // namespace plat
