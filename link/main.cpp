// loadlink [image file]: writes the image into the radio through the PONTO II or PONTO III
// interface box on COM1 (RZN_SERIAL names it: a device, or unix:PATH for a simulator).
// Without an argument it reads TEMP.OBJ from the current directory. Exit code 0 when the box
// took the whole image, 1 otherwise; what went wrong also goes to standard error.
//
// The screen is the terminal; with RZN_HEADLESS=1 there is none (see console/Headless.h): the
// keys come from RZN_KEYS and every screen is written to standard output as text before it
// is cleared. A used-up script answers Esc, since the questions take only y, n and Esc: a
// script that stops short ends the run instead of leaving it waiting.
#include <cstdio>
#include <string>
#include <vector>

#include "console/ComPorts.h"
#include "console/Console.h"
#include "console/Headless.h"
#include "link/LinkRun.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

namespace {

int Run(plat::Machine& m, const std::vector<std::string>& args, loadlink::LoadLink& ll, std::FILE* transcript) {
  con::Console console(m);
  console.setTranscript(transcript);
  con::ComPorts com(console);
  loadlink::LinkRun run(ll, console, com);
  return run.main(args);
}

}  // namespace

int main(int argc, char** argv) {
  plat::IgnoreBrokenPipe();
  const std::vector<std::string> args(argv, argv + argc);
  loadlink::LoadLink ll;
  int code = 1;
  if (con::HeadlessWanted()) {
    con::ScriptMachine headless(plat::key::Esc);
    code = Run(headless.machine, args, ll, stdout);
  } else {
    try {
      plat::TerminalSession session;
      code = Run(session.machine(), args, ll, nullptr);
    } catch (const plat::TerminalError& e) {
      std::fprintf(stderr, "loadlink: %s\n", e.what());
      return 1;
    }
  }
  if (!ll.endText.empty()) std::fprintf(stderr, "loadlink: %s\n", ll.endText.c_str());
  return code;
}
