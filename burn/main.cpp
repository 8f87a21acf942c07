// burnunit [image file]: writes the image into the radio over its service bus; --read and
// --backup read the radio's PROM into a file (see burn/CommandLine.h for the command line).
//
// COM1 is the line RZN_SERIAL names (a device, or unix:PATH for a simulator). The screen is
// the terminal; with RZN_HEADLESS=1 there is none (see console/Headless.h): the keys come
// from RZN_KEYS, a used-up script answers Return, and every screen is written to standard
// output as text before it is cleared. The last message also goes to standard error. Exit
// codes: see burn/BurnUnit.h (0 done, 1 usage or a file, 2 the line, 3 differs, 4 refused,
// 5 interrupted). An end signal stops the run between two exchanges, as F7 does.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "burn/BurnRun.h"
#include "burn/CheckProtocol.h"
#include "burn/ConsoleBridge.h"
#include "burn/FleetStation.h"
#include "burn/LineEdge.h"
#include "console/Console.h"
#include "console/Headless.h"
#include "serial/SerialPorts.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "text/Revision.h"
#include "text/TerminalText.h"
#include "text/TextFit.h"

namespace {

int Run(plat::Machine& m, const std::vector<std::string>& args, burn::BurnUnit& u, std::FILE* transcript) {
  con::Console console(m);
  console.setTranscript(transcript);
  burn::ConsoleBridge bridge(console);
  burn::LineEdge edge("", m.clock());
  burn::BusLink link(edge, m.clock());
  if (const burn::Command cmd = burn::ParseCommand(args); cmd.task == burn::Task::Fleet)
    return burn::RunFleetStation(cmd.image, bridge, link, m.clock(), u.headless, u.interrupted);
  burn::BurnRun run(u, bridge, link, m.clock());
  return run.main(args);
}

// --help, --version, --ports and a command line that is not complete: no screen, no port.
int Answered(const burn::Command& cmd) {
  switch (cmd.task) {
    case burn::Task::Help:
      std::fputs(fp::FitHelp(burn::UsageText()).c_str(), stdout);
      return 0;
    case burn::Task::Version:
      std::printf("burnunit %s (RZN6000 field programming)\n", std::string(fp::Revision).c_str());
      return 0;
    case burn::Task::Ports: {
      const char* setting = std::getenv("RZN_SERIAL");
      std::fputs(plat::SerialPortsReport(setting ? setting : "").c_str(), stdout);
      return 0;
    }
    case burn::Task::Bad:
      std::fprintf(stderr, "burnunit: %s\n%s", fp::ForTerminal(cmd.error).c_str(), fp::FitHelp(burn::UsageText()).c_str());
      return 1;
    default:
      return -1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  plat::IgnoreBrokenPipe();
  burn::BurnUnit u;
  const std::vector<std::string> args = u.ledger.takeOptions({argv, argv + argc}, con::HeadlessWanted());
  if (args.size() > 1 && args[1] == "--check") return fp::check::RunCheckCommand(burn::CheckProtocol(), args);
  if (const int code = Answered(burn::ParseCommand(args)); code >= 0) return code;
  u.headless = con::HeadlessWanted();
  u.interrupted = &plat::CatchEndSignals();
  int code = 1;
  if (u.headless) {
    con::ScriptMachine headless;
    code = Run(headless.machine, args, u, stdout);
  } else {
    try {
      plat::TerminalSession session;
      code = Run(session.machine(), args, u, nullptr);
    } catch (const plat::TerminalError& e) {
      std::fprintf(stderr, "burnunit: %s\n", e.what());
      return 1;
    }
  }
  // The outcome, a field that differs on a line of its own.
  for (std::size_t from = 0, n = 0; from < u.endText.size(); ++n) {
    const std::size_t nl = std::min(u.endText.find('\n', from), u.endText.size());
    std::fprintf(stderr, "%s%s\n", n == 0 ? "burnunit: " : "", fp::ForTerminal(u.endText.substr(from, nl - from)).c_str());
    from = nl + 1;
  }
  return code;
}
