// Choosing the backend of COM1, and the line parameter byte.
#include "serial/SerialLine.h"

#include <cstdlib>

#include "serial/SerialTrace.h"

namespace plat {

// Each field is masked to its range, so every byte decodes. For 0xE3 (1110 0011) the rate index is
// 7 (9600), the length 5 + 3 = 8, and bits 2 and 3 are clear: "9600 8N1".
LineFormat DecodeLineParams(std::uint8_t params) {
  static constexpr int Rates[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
  LineFormat f;
  f.bitRate = Rates[(params >> 5) & 7];
  f.dataBits = 5 + (params & 3);
  f.stopBits = (params & 0x04) ? 2 : 1;
  f.parity = (params & 0x08) != 0;
  // The even bit counts only with parity on, so two formats without parity compare equal whatever
  // bit 4 was.
  f.evenParity = f.parity && (params & 0x10) != 0;
  return f;
}

std::string LineFormat::text() const {
  return std::to_string(bitRate) + " " + std::to_string(dataBits) + (parity ? (evenParity ? "E" : "O") : "N") +
         std::to_string(stopBits);
}

std::string SerialLineName(const std::string& name) {
  if (!name.empty()) return name;
  const char* env = std::getenv("RZN_SERIAL");
  return env && *env ? env : "/dev/ttyS0";
}

OpenResult OpenSerialLine(const std::string& name) {
  const std::string which = SerialLineName(name);
  const std::string unixPrefix = "unix:";
  OpenResult r = which.rfind(unixPrefix, 0) == 0 ? OpenVirtualLine(which.substr(unixPrefix.size()))
                                                 : OpenTermiosLine(which);
  const char* trace = std::getenv("RZN_TRACE");
  if (r.line && trace && *trace) {
    // On failure this returns null with r.error filled in, and the opened line, already moved
    // away, is destroyed.
    r.line = TraceSerialLine(std::move(r.line), trace, which, r.error);
  }
  return r;
}

}  // namespace plat
