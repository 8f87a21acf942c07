// The command line of loadlink.
#include "link/Invocation.h"

namespace loadlink {

Invocation ParseInvocation(const std::vector<std::string>& args) {
  Invocation inv;
  if (args.size() < 2) return inv;
  const std::string& first = args[1];
  auto operands = [&](std::size_t n) { return args.size() == 2 + n; };
  if (first == "--help" || first == "-h") {
    inv.kind = Invocation::Help;
  } else if (first == "--version") {
    inv.kind = Invocation::Version;
  } else if (first == "--ports") {
    inv.kind = Invocation::Ports;
  } else if (first == "--read" && operands(1)) {
    inv.mode = Mode::Read;
    inv.readFile = args[2];
    inv.image.clear();
  } else if (first == "--backup" && operands(2)) {
    inv.mode = Mode::Backup;
    inv.readFile = args[2];
    inv.image = args[3];
  } else if (first == "--read" || first == "--backup") {
    inv.kind = Invocation::Bad;
    inv.error = first == "--read" ? "--read takes one file: loadlink --read FILE.obj"
                                  : "--backup takes two files: loadlink --backup FILE.obj IMAGE.obj";
  } else if (first.rfind("--", 0) == 0 && first.find_first_of("/.") == std::string::npos) {
    // An option this program does not know; a name with a "/" or "." is an image file (a
    // data path may start with "-").
    inv.kind = Invocation::Bad;
    inv.error = "unknown option " + first;
  } else {
    inv.image = first;
  }
  return inv;
}

std::string_view UsageText() {
  return "usage: loadlink [IMAGE.obj]            write the image (default TEMP.OBJ) into the radio\n"
         "       loadlink --read FILE.obj         read the radio's PROM (C000H-C7FFH) into FILE.obj\n"
         "       loadlink --backup FILE.obj IMAGE.obj\n"
         "                                        read the PROM into FILE.obj, then write IMAGE.obj\n"
         "       loadlink --ports                 list the serial devices of this machine\n"
         "       loadlink --help | --version\n"
         "\n"
         "The radio is reached through the PONTO II or PONTO III box on COM1. COM1 is the device\n"
         "named by RZN_SERIAL (default /dev/ttyS0), or unix:PATH for the simulated box (pontosim).\n"
         "RZN_TRACE names a file that every byte on the line is appended to. Exit code 0 when the\n"
         "image was written or the whole PROM read, 1 otherwise; Esc stops at any question or wait.\n"
         "Each run is recorded in the service ledger (RZN_LEDGER, see promtool history); --no-ledger-ok\n"
         "goes on without the record when the ledger cannot be used, where no one can be asked.\n";
}

}  // namespace loadlink
