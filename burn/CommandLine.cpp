#include "burn/CommandLine.h"

namespace burn {

Command ParseCommand(const std::vector<std::string>& args) {
  Command c;
  if (args.size() < 2) return c;
  const std::string& first = args[1];
  auto needs = [&](std::size_t n, const char* what) {
    if (args.size() >= 2 + n) return true;
    c.task = Task::Bad;
    c.error = first + " needs " + what;
    return false;
  };
  if (first == "--help" || first == "-h") {
    c.task = Task::Help;
  } else if (first == "--version") {
    c.task = Task::Version;
  } else if (first == "--ports") {
    c.task = Task::Ports;
  } else if (first == "--read") {
    if (needs(1, "the file to read the radio into (burnunit --read FILE.obj)")) {
      c.task = Task::Read;
      c.readFile = args[2];
    }
  } else if (first == "--backup") {
    if (needs(2, "the backup file and the image (burnunit --backup FILE.obj IMAGE.obj)")) {
      c.task = Task::Backup;
      c.readFile = args[2];
      c.image = args[3];
    }
  } else {
    c.image = first;
  }
  return c;
}

std::string UsageText() {
  return "usage: burnunit [IMAGE.obj]                  write the image into the radio (default TEMP.OBJ)\n"
         "       burnunit --read FILE.obj              read the radio's PROM (C000H-C7FFH) into FILE.obj\n"
         "       burnunit --backup FILE.obj IMAGE.obj  read the radio into FILE.obj, then write IMAGE.obj\n"
         "       burnunit --ports                      list the serial ports and the one COM1 is now\n"
         "       burnunit --help | --version\n"
         "\n"
         "The radio is reached over its service bus through the control box on COM1: the device that\n"
         "RZN_SERIAL names (default /dev/ttyS0), or unix:PATH for radiosim. RZN_TRACE names a file that\n"
         "every byte and modem-line change on the line is appended to. F7 stops a run, F10 ends it.\n"
         "Exit code 0 when the image was written and verified (--read: the whole PROM was read into the\n"
         "file), 1 otherwise.\n"
         "Each run is recorded in the service ledger (RZN_LEDGER, see promtool history); --no-ledger-ok\n"
         "goes on without the record when the ledger cannot be used, where no one can be asked.\n";
}

}  // namespace burn
