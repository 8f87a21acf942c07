// COM1 as the transfer programs see it: bytes, line parameters and modem lines.
//
// Two backends: a termios serial device, and the virtual serial line (a Unix-domain socket to
// a simulator, messages of two bytes: kind and value). OpenSerialLine chooses by RZN_SERIAL:
// unset or empty means /dev/ttyS0, "unix:PATH" the virtual line, anything else a device path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Modem status bits as in the high half of the UART's modem status register.
namespace modem {
constexpr std::uint8_t CTS = 0x10, DSR = 0x20, RI = 0x40, DCD = 0x80;
// Modem control bits as in the UART's modem control register.
constexpr std::uint8_t DTR = 0x01, RTS = 0x02;
}  // namespace modem

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Line parameters as the BIOS serial-initialisation byte: bits 7-5 bit rate (110 .. 9600),
  // bits 4-0 the UART line control bits (word length, stop bits, parity on, even parity).
  virtual bool setLine(std::uint8_t params) = 0;

  // Writes bytes; false when the line is gone.
  virtual bool write(const std::uint8_t* data, std::size_t n) = 0;
  bool write(std::uint8_t b) { return write(&b, 1); }

  // Reads one byte, waiting at most timeoutMs (0: only what is there). -1 when none came
  // in time, -2 when the line is gone.
  virtual int read(int timeoutMs) = 0;
  // True when a received byte is waiting.
  virtual bool dataReady() = 0;

  // Output lines (modem::DTR | modem::RTS), set all at once.
  virtual bool setModemControl(std::uint8_t mcr) = 0;
  // Input lines (modem::CTS | DSR | RI | DCD) as they are now.
  virtual std::uint8_t modemStatus() = 0;
  // Blocks until an input line changes or a byte arrives, at most timeoutMs; true when
  // something changed. Never spins.
  virtual bool waitEvent(int timeoutMs) = 0;

  // What went wrong last, for a message.
  virtual std::string error() const = 0;
};

struct OpenResult {
  std::unique_ptr<SerialLine> line;
  std::string error;  // when line is null: which port and why (missing, busy, permission ...)
};

// Opens COM1 as RZN_SERIAL names it (or `name` when given). Traces to RZN_TRACE when set.
OpenResult OpenSerialLine(const std::string& name = {});

}  // namespace plat
