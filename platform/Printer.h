// LPT1: where the lines of a printed listing go.
//
// When RZN_LPT1 names a file or a device, every line is appended to it at once (CR LF ends), in
// code page 437 as a PC printer takes it. Otherwise the listing is collected and handed, when it
// ends, to the system's default printer as one job in UTF-8: `lp` started with an argument
// vector, the listing on its standard input.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plat {

class Printer {
 public:
  virtual ~Printer() = default;
  // One line, followed by CR LF. False when the printer cannot take it (see error()).
  virtual bool line(std::string_view text) = 0;
  // Ends the listing: flushes it, or hands it to the print spooler. False on failure.
  virtual bool finish() = 0;
  virtual std::string error() const = 0;
};

// The printer named by RZN_LPT1 (when set and not empty), else the system's default printer.
std::unique_ptr<Printer> OpenPrinter();
// A printer that appends to the given file or device. A device that takes nothing for
// stallLimitMs (a printer switched off or out of paper) fails the line with a message.
std::unique_ptr<Printer> OpenPrinterFile(const std::string& path, int stallLimitMs = 30000);
// A printer that hands the listing to `program` (normally "lp") on its standard input.
std::unique_ptr<Printer> OpenPrinterSpooler(const std::string& program);

}  // namespace plat
