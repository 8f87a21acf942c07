// COM1 as the transfer programs see it: bytes, line parameters and modem lines.
//
// Two backends: a termios serial device, and the virtual serial line (a Unix-domain socket to
// a simulator, messages of two bytes: kind and value). OpenSerialLine chooses by RZN_SERIAL:
// unset or empty means /dev/ttyS0, "unix:PATH" the virtual line, anything else a device path.
// When RZN_TRACE names a file, every byte and every modem-line change is appended to it.
//
// Order of events: bytes and modem-line changes are seen in the order the other side made
// them. On the virtual line a change of the input lines that the device made after sending a
// byte shows in modemStatus() only once that byte has been read, so "raise CTS, then send the
// lead byte, then drop CTS" reads as CTS up, the byte, CTS down. A real device has no such
// order beyond what the wire gives.
//
// The line is used from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Modem status bits as in the high half of the UART's modem status register.
namespace modem {
constexpr std::uint8_t CTS = 0x10, DSR = 0x20, RI = 0x40, DCD = 0x80;
constexpr std::uint8_t InputLines = CTS | DSR | RI | DCD;
// Modem control bits as in the UART's modem control register.
constexpr std::uint8_t DTR = 0x01, RTS = 0x02;
constexpr std::uint8_t OutputLines = DTR | RTS;
}  // namespace modem

// The line parameter byte of the BIOS serial initialisation, taken apart:
// bits 7-5 bit rate 110, 150, 300, 600, 1200, 2400, 4800, 9600; bits 1-0 word length
// (00 = 5 .. 11 = 8 bits); bit 2 two stop bits; bit 3 parity on; bit 4 even parity.
struct LineFormat {
  int bitRate = 9600;
  int dataBits = 8;
  bool parity = false;
  bool evenParity = false;
  int stopBits = 1;

  // Bits on the wire for one character: start bit, data, parity, stop bits.
  int bitsPerChar() const { return 1 + dataBits + (parity ? 1 : 0) + stopBits; }
  // Microseconds one character takes on the wire.
  long charMicros() const { return (1000000L * bitsPerChar() + bitRate - 1) / bitRate; }
  // "2400 8N2", "9600 8E1", for messages and the trace.
  std::string text() const;
  bool operator==(const LineFormat&) const = default;
};
LineFormat DecodeLineParams(std::uint8_t params);

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Line parameters as the BIOS serial-initialisation byte (see LineFormat). False when the
  // device refused them (error() says what it did instead).
  virtual bool setLine(std::uint8_t params) = 0;

  // Writes bytes; false when the line is gone or the device took nothing for a long while.
  virtual bool write(const std::uint8_t* data, std::size_t n) = 0;
  bool write(std::uint8_t b) { return write(&b, 1); }

  // Reads one byte, waiting at most timeoutMs (0: only what is there); the wait blocks on the
  // device or socket, it does not spin. -1 when none came in time, -2 when the line is gone.
  virtual int read(int timeoutMs) = 0;
  // True when a received byte is waiting.
  virtual bool dataReady() = 0;
  // True when every byte written has left the line (the UART's transmitter is empty).
  virtual bool txEmpty() = 0;

  // Output lines (modem::DTR | modem::RTS), set all at once.
  virtual bool setModemControl(std::uint8_t mcr) = 0;
  // Input lines (modem::CTS | DSR | RI | DCD) as they are now; all down when the line is gone.
  virtual std::uint8_t modemStatus() = 0;
  // Waits at most timeoutMs for something to look at: true at once when a received byte is
  // waiting or the input lines differ from what modemStatus() last returned; otherwise blocks
  // (without spinning) until one of the two happens. False when nothing happened in time, and
  // at once when the line is gone. A caller that waits for a line change while bytes wait
  // unread should read them first, or it is woken at once every time.
  virtual bool waitEvent(int timeoutMs) = 0;

  // True once the line is gone: the simulator ended the connection, the device vanished (a USB
  // adapter pulled out); error() then says "the serial line is gone" or that the simulator
  // ended the connection, and every later call fails at once.
  virtual bool lost() const = 0;
  // What went wrong last, for a message.
  virtual std::string error() const = 0;
  // Empty unless the line is traced (RZN_TRACE) and the trace file could not be written: then
  // what went wrong, for the program to report at the end of its run.
  virtual std::string traceFailure() const { return {}; }
};

struct OpenResult {
  std::unique_ptr<SerialLine> line;
  std::string error;  // when line is null: which port and why (missing, busy, permission ...)
};

// For the backends: starts a line just made (its start() sets it up and returns false with
// error() when it cannot) and hands it out, or its error.
template <class Line>
OpenResult StartedLine(std::unique_ptr<Line> line) {
  OpenResult r;
  if (line->start())
    r.line = std::move(line);
  else
    r.error = line->error();
  return r;
}

// Opens COM1 as RZN_SERIAL names it, or `name` when given (same forms: a device path or
// "unix:PATH"). The output lines DTR and RTS are down after opening, as on a PC whose program
// has not yet written the modem control register; the program raises what it needs. Traces
// to the file named by RZN_TRACE when that is set; a trace file that cannot be used refuses
// the port with the reason (TraceSettingProblem in SerialTrace.h tells it before the run).
OpenResult OpenSerialLine(const std::string& name = {});

// The port OpenSerialLine(name) opens: `name`, else RZN_SERIAL, else /dev/ttyS0; for messages
// that say which device COM1 is ("COM1 (/dev/ttyUSB0) cannot be used: ...").
std::string SerialLineName(const std::string& name = {});

// The two backends, for callers and tests that pick one themselves (no trace).
OpenResult OpenTermiosLine(const std::string& devicePath);
OpenResult OpenVirtualLine(const std::string& socketPath);

}  // namespace plat
