// burnunit's command line:
//
//   burnunit [IMAGE.obj] [--other-radio]           write the image (TEMP.OBJ without an argument)
//   burnunit --read FILE.obj [--compare IMAGE.obj] read the radio's PROM into FILE.obj
//   burnunit --backup FILE.obj IMAGE.obj            read into FILE.obj, then write IMAGE.obj
//   burnunit --changed IMAGE.obj [--backup FILE.obj] read the radio, write only the blocks that differ
//   burnunit --fleet DIR                             the fleet station: radio after radio, each its row's image
//   burnunit --ports | --help | --version
//
// The one optional argument of a write stays as fieldprg passes it: the first argument that
// is not an option is the image file's name, and only the first one counts. Options are one
// row each in the table of CommandLine.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace burn {

enum class Task : std::uint8_t { Write, Read, Backup, Changed, Fleet, Ports, Help, Version, Bad };

struct Command {
  Task task = Task::Write;
  std::string image = "TEMP.OBJ";  // the image to write (Write, Backup, Changed); Fleet: the folder
  std::string readFile;            // where the radio's PROM goes (Read, Backup, Changed with --backup)
  std::string compareImage;        // Read: the image the radio is compared with
  bool otherRadio = false;         // write into a radio of another type or serial number without asking
  std::string error;               // Bad: what is wrong with the command line
};

// args[0] is the program's name.
Command ParseCommand(const std::vector<std::string>& args);

// The usage text for --help, lines ended by "\n".
std::string UsageText();

}  // namespace burn
