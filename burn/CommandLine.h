// burnunit's command line:
//
//   burnunit [IMAGE.obj]                   write the image (TEMP.OBJ without an argument)
//   burnunit --read FILE.obj               read the radio's PROM into FILE.obj
//   burnunit --backup FILE.obj IMAGE.obj   read into FILE.obj, then write IMAGE.obj
//   burnunit --ports | --help | --version
//
// The one optional argument of a write stays as fieldprg passes it: anything that is not one
// of the options above is the image file's name, and only the first argument counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace burn {

enum class Task : std::uint8_t { Write, Read, Backup, Ports, Help, Version, Bad };

struct Command {
  Task task = Task::Write;
  std::string image = "TEMP.OBJ";  // the image to write (Write, Backup)
  std::string readFile;            // where the radio's PROM goes (Read, Backup)
  std::string error;               // Bad: what is wrong with the command line
};

// args[0] is the program's name.
Command ParseCommand(const std::vector<std::string>& args);

// The usage text for --help, lines ended by "\n".
std::string UsageText();

}  // namespace burn
