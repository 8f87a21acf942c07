// loadlink [image file]: writes the image into the radio through the PONTO II or PONTO III
// interface box on COM1 (RZN_SERIAL names it: a device, or unix:PATH for a simulator).
// Without an argument it reads TEMP.OBJ from the current directory. Exit code 0 when the box
// took the whole image, 1 otherwise; what went wrong also goes to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "console/ComPorts.h"
#include "console/Console.h"
#include "link/LinkRun.h"
#include "platform/Terminal.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  loadlink::LoadLink ll;
  int code = 1;
  try {
    plat::TerminalSession session;
    con::Console console(session.machine());
    con::ComPorts com(console);
    loadlink::LinkRun run(ll, console, com);
    code = run.main(args);
  } catch (const plat::TerminalError& e) {
    std::fprintf(stderr, "loadlink: %s\n", e.what());
    return 1;
  }
  if (!ll.endText.empty()) std::fprintf(stderr, "loadlink: %s\n", ll.endText.c_str());
  return code;
}
