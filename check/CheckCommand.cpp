// `PROGRAM --check [--json] [--loopback]` on COM1 as RZN_SERIAL names it.
#include <cstdio>
#include <cstdlib>

#include "check/BenchCheck.h"

namespace fp::check {

std::string DetailsHint(const std::string& program) { return "Run " + program + " --check for details."; }

int RunCheckCommand(const Protocol& protocol, const std::vector<std::string>& args) {
  Options options;
  bool json = false;
  // The first two words are the program and "--check", so options begin at index 2.
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--loopback") {
      options.loopback = true;
    } else {
      // An unknown word returns before any port is touched, with the protocol's own exit code and
      // not a step number.
      std::fprintf(stderr, "%s: --check takes --json and --loopback, not %s (%s --help tells the command line)\n",
                   protocol.program.c_str(), args[i].c_str(), protocol.program.c_str());
      return protocol.usageExit;
    }
  }
  const char* serial = std::getenv("RZN_SERIAL");
  // An unset variable and an empty one both become "", which RunBenchCheck turns into the default
  // port.
  options.port = serial ? serial : "";
  System system;
  if (!json) {
    std::printf("%s --check: COM1 is %s (%s)\n", protocol.program.c_str(),
                options.port.empty() ? "/dev/ttyS0" : options.port.c_str(),
                serial ? ("RZN_SERIAL=" + options.port).c_str() : "RZN_SERIAL is not set");
    // Flushed at once, so the text is seen before a step that waits, also when the output is a
    // pipe.
    std::fflush(stdout);
  }
  const CheckResult result = RunBenchCheck(protocol, options, system, [&](const StepResult& step) {
    // With --json the output must hold nothing but the document, so steps and notes are not
    // printed as they come.
    if (json) return;
    std::printf("%s\n", StepLine(step).c_str());
    std::fflush(stdout);
  });
  if (json) {
    std::fputs(CheckJson(result).c_str(), stdout);
  } else {
    // For code 1 no earlier step exists, so the shorter format is used; printf ignores its two
    // spare arguments. Code 3 prints "steps 1 to 2 passed".
    const int code = result.exitCode();
    if (code == 0)
      std::printf("All steps passed: the line to %s is ready for a transfer.\n", protocol.box.c_str());
    else
      std::printf(code == 1 ? "Step %d failed (exit code %d).\n" : "Step %d failed (exit code %d); steps 1 to %d passed.\n",
                  code, code, code - 1);
  }
  return result.exitCode();
}

}  // namespace fp::check
