// Which port? The serial devices of this machine, for `burnunit --ports` and `loadlink --ports`.
//
//   Serial devices of this machine:
//     /dev/ttyS0    you may not open it: it belongs to user root and group dialout, mode ...
//     /dev/ttyUSB0  you may open it
//   Names by adapter (/dev/serial/by-id):
//     usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 -> /dev/ttyUSB0
//   COM1 is /dev/ttyUSB0 (RZN_SERIAL=/dev/ttyUSB0).
//
// Listed are ttyUSB* and ttyACM* (USB adapters), and the ttyS* that have a UART behind them
// (the kernel makes dozens of ttyS for ports a PC might have; the others report type 0), each
// with whether the current user may open it and, if not, what to do about it.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Where the device and system folders are; tests point them at a folder of their own.
struct SerialPortRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

// The serial devices listed by the report, in its order ("/dev/ttyS0", "/dev/ttyUSB0" ...).
std::vector<std::string> SerialDevicePaths(const SerialPortRoots& roots = {});

// The report, lines ended by "\n". rznSerial is the value of RZN_SERIAL (empty when unset).
std::string SerialPortsReport(const std::string& rznSerial, const SerialPortRoots& roots = {});

}  // namespace plat
