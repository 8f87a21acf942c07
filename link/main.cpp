// loadlink [image file]: writes the image into the radio through the PONTO II or PONTO III
// interface box on COM1 (RZN_SERIAL names it: a device, or unix:PATH for a simulator).
// Without an argument it reads TEMP.OBJ from the current directory. The exit codes are those of
// loadlink::ExitCode (0 done, 1 command line or file, 2 line or box, 3 the radio differs,
// 4 refused, 5 Esc); what went wrong also goes to standard error. The other
// forms of the command line (--read, --backup, --ports, --help, --version) are in
// link/Invocation.h.
//
// The screen is the terminal; with RZN_HEADLESS=1 there is none (see console/Headless.h): the
// keys come from RZN_KEYS and every screen is written to standard output as text before it
// is cleared. A used-up script answers Esc, since the questions take only y, n and Esc: a
// script that stops short ends the run instead of leaving it waiting.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/ComPorts.h"
#include "console/Console.h"
#include "console/Headless.h"
#include "link/CheckProtocol.h"
#include "link/FleetStation.h"
#include "link/Invocation.h"
#include "link/LinkRun.h"
#include "serial/SerialPorts.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "text/Revision.h"
#include "text/TerminalText.h"
#include "text/TextFit.h"

namespace {

// loadlink --fleet DIR: the fleet station.
bool IsFleet(const std::vector<std::string>& args) { return args.size() == 3 && args[1] == "--fleet"; }

int Run(plat::Machine& m, const std::vector<std::string>& args, loadlink::LoadLink& ll, std::FILE* transcript) {
  con::Console console(m);
  console.setTranscript(transcript);
  con::ComPorts com(console);
  if (IsFleet(args)) return loadlink::RunFleetStation(args[2], console, com, ll);
  loadlink::LinkRun run(ll, console, com);
  return run.main(args);
}

// The backup would replace the image it is to be followed by.
bool BackupOverImage(const loadlink::Invocation& inv) {
  std::error_code ec;
  return inv.mode == loadlink::Mode::Backup &&
         (inv.readFile == inv.image || std::filesystem::equivalent(inv.readFile, inv.image, ec));
}

// The forms of the command line that need neither screen nor port; -1 for a run.
int WithoutRun(const loadlink::Invocation& inv) {
  using loadlink::Invocation;
  switch (inv.kind) {
    case Invocation::Help: std::fputs(fp::FitHelp(loadlink::UsageText()).c_str(), stdout); return 0;
    case Invocation::Version: std::printf("loadlink %s\n", std::string(fp::Revision).c_str()); return 0;
    case Invocation::Ports: {
      const char* serial = std::getenv("RZN_SERIAL");
      std::fputs(plat::SerialPortsReport(serial ? serial : "").c_str(), stdout);
      return 0;
    }
    case Invocation::Bad:
      std::fprintf(stderr, "loadlink: %s\n%s", fp::ForTerminal(inv.error).c_str(), fp::FitHelp(loadlink::UsageText()).c_str());
      return loadlink::ExitCode(loadlink::Outcome::FileFault);
    case Invocation::Run: break;
  }
  if (BackupOverImage(inv)) {
    std::fprintf(stderr, "loadlink: the backup %s would replace the image %s; give the backup another name\n",
                 fp::ForTerminal(inv.readFile).c_str(), fp::ForTerminal(inv.image).c_str());
    return loadlink::ExitCode(loadlink::Outcome::FileFault);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  plat::IgnoreBrokenPipe();
  loadlink::LoadLink ll;
  const std::vector<std::string> args = ll.ledger.takeOptions({argv, argv + argc}, con::HeadlessWanted());
  if (args.size() > 1 && args[1] == "--check") return fp::check::RunCheckCommand(loadlink::CheckProtocol(), args);
  if (!IsFleet(args))
    if (const int code = WithoutRun(loadlink::ParseInvocation(args)); code >= 0) return code;
  ll.endSignal = &plat::CatchEndSignals();  // the waits look at it on every pass, as for Esc
  int code = 1;
  if (con::HeadlessWanted()) {
    ll.headless = true;  // no one to ask whether another radio is to be written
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
  for (const std::string* text : {&ll.doneText, &ll.identityText, &ll.endText, &ll.imageNote, &ll.readText, &ll.traceText})
    if (!text->empty()) std::fprintf(stderr, "loadlink: %s\n", fp::ForTerminal(*text).c_str());
  for (const std::string& d : ll.differences) std::fprintf(stderr, "loadlink: %s\n", fp::ForTerminal(d).c_str());
  return code;
}
