// The serial port module of loadlink: two ports, each receiving into a ring buffer that the
// caller supplies, sending byte by byte, with XON/XOFF handling when switched on.
//
// Port 0 is COM1 (RZN_SERIAL, see serial/SerialLine.h); port 1 is COM2, named by
// RZN_SERIAL2 in the same forms (unset or empty: /dev/ttyS1).
//
// Receiving: a PC receives every byte by interrupt the moment it arrives. Here the bytes wait
// in the serial line (the system's driver or the socket keeps them in order) and the module's
// receive routine moves them into the ring, one by one with the same rules, at the start of
// every operation of the module and while the console's sywait sleeps. So a program that
// waits in a loop over comrdy, comtxrdy or sywait sees every byte, in order, and the XOFF of
// the flow check goes out as soon as the program looks. Doing it in the program's own thread
// keeps the ring and flags free of locks and the tests step by step.
//
// Ring: positions advance by one and wrap; empty when the read position equals the write
// position; a byte that makes the ring full drops the oldest byte and sets Overrun, so a ring
// of n bytes holds at most n - 1 unread bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "console/Console.h"
#include "serial/SerialLine.h"

namespace con {

// Flags of a port.
namespace comflag {
constexpr std::uint16_t Open = 0x0001;
constexpr std::uint16_t XonXoff = 0x0002;   // XON/XOFF handling on
constexpr std::uint16_t XoffSent = 0x0004;  // this side sent XOFF and owes an XON
constexpr std::uint16_t Overrun = 0x0008;   // a received byte was lost: the ring was full
constexpr std::uint16_t Held = 0x0010;      // the other side sent XOFF: sending is held
}  // namespace comflag

constexpr std::uint8_t XON = 0x11, XOFF = 0x13;

// Opens the line of port 0 or 1.
using LineOpener = std::function<plat::OpenResult(int port)>;
plat::OpenResult OpenComLine(int port);
// The name of the line of port 0 or 1 for messages: what RZN_SERIAL or RZN_SERIAL2 says, or
// the default device.
using LineNamer = std::function<std::string(int port)>;
std::string ComLineName(int port);

class ComPorts {
 public:
  static constexpr int PortCount = 2;
  // How long computc waits for an XON or for the transmitter before it gives the byte up.
  static constexpr int PutTimeoutMs = 30000;

  explicit ComPorts(Console& console, LineOpener opener = OpenComLine, LineNamer namer = ComLineName);
  ~ComPorts();  // closes the ports still open
  ComPorts(const ComPorts&) = delete;
  ComPorts& operator=(const ComPorts&) = delete;

  // 0; -1 when the port is open already; -2 when its line cannot be opened (comerror says
  // which and why). The ring must have at least 2 bytes and lives until comclose.
  int comopen(int port, std::span<std::uint8_t> buffer);
  // Line parameter byte (bits 7-5 bit rate, 4-0 line control). False when the line refused
  // them (comerror says why). Given before comopen, they are applied at the opening.
  bool comsetup(int port, std::uint8_t params);
  void comflow(int port, bool on);
  bool comrdy(int port);
  int comgetc(int port);  // 0 .. 255, or -1 when the ring is empty
  bool comtxrdy(int port);
  // Sends one byte once the port is not held by XOFF and the transmitter is empty. False
  // when that did not come within PutTimeoutMs, or the line is gone.
  bool computc(int port, std::uint8_t byte);
  // The same for several bytes in one write: the line puts them on the wire one after the
  // other at its bit rate.
  bool computs(int port, std::span<const std::uint8_t> bytes);
  void comflush(int port);
  int comstatus(int port);  // line status * 256 + modem status
  void comclose(int port);

  // Waits at most ms for a received byte, blocked on the line's read (no polling, and not
  // woken by the modem lines); true when one waits in the ring. The screen is brought up to
  // date before it blocks.
  bool comwait(int port, int ms);

  // True once the line of an open port is gone (the device vanished, the simulator ended the
  // connection); comerror says why.
  bool comlost(int port);
  // Empty unless the line is traced (RZN_TRACE) and the trace file could not be written:
  // then what went wrong.
  std::string comtracefailure(int port);
  // The message of the last failure of a port (opening, set-up, a lost line).
  const std::string& comerror(int port);
  // The line of a port as RZN_SERIAL names it ("/dev/ttyUSB0", "unix:/tmp/com1"); and
  // "COM1 (/dev/ttyUSB0)", the port and its line, for messages.
  std::string comdevice(int port);
  std::string comname(int port);
  std::uint16_t comflags(int port);
  // The divisor the UART would get for a line parameter byte.
  static int comdivisor(std::uint8_t params);

  // The receive routine for every open port: moves what the lines have received into the
  // rings. Called by every operation and by the console while it sleeps.
  void receive();

 private:
  struct Port {
    std::unique_ptr<plat::SerialLine> line;
    std::span<std::uint8_t> ring;
    std::size_t readPos = 0, writePos = 0;
    std::uint16_t flags = 0;
    int params = -1;  // the last comsetup, -1 none
    std::string error;
  };

  Port& port(int n);  // ends the program for a port number other than 0 or 1
  void receive(Port& p);
  void store(Port& p, std::uint8_t byte);
  void flowCheck(Port& p);
  void send(Port& p, std::uint8_t byte);  // the flow check's XON and XOFF, without the XOFF wait
  std::size_t advance(const Port& p, std::size_t pos) const { return pos + 1 == p.ring.size() ? 0 : pos + 1; }

  Console& console_;
  LineOpener opener_;
  LineNamer namer_;
  std::array<Port, PortCount> ports_;
};

}  // namespace con
