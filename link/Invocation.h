// The command line of loadlink:
//
//   loadlink [IMAGE]                 writes IMAGE (default TEMP.OBJ) into the radio
//   loadlink --verify IMAGE          writes IMAGE, reads it back, writes again what differs
//   loadlink --read FILE [--compare IMAGE]
//                                    reads the radio's PROM (C000H-C7FFH) into FILE, and
//                                    compares it with IMAGE
//   loadlink --backup FILE IMAGE     reads the PROM into FILE, then writes IMAGE
//   loadlink --ports                 lists the serial devices of this machine
//   loadlink --help | --version
//
// --other-radio, with any form that writes, writes into a radio whose identity is another
// than the image's without asking. The first argument that is no option is the image, and every
// other such argument is ignored, as fieldprg's TRANSFER menu passes exactly one; a name with a
// "/" or a "." in it is always an image file, whatever it starts with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/LoadLink.h"

namespace loadlink {

struct Invocation {
  enum Kind : std::uint8_t { Run, Help, Version, Ports, Bad };
  Kind kind = Run;
  Mode mode = Mode::Write;
  std::string image = "TEMP.OBJ";
  std::string readFile;
  std::string compare;      // --read FILE --compare IMAGE
  bool otherRadio = false;
  std::string error;  // for Bad: what is wrong with the command line
};

Invocation ParseInvocation(const std::vector<std::string>& args);

// The text of --help, lines ended by "\n".
std::string_view UsageText();

}  // namespace loadlink
