// fieldprg: the interactive field programmer on the real terminal.
#include <cstdio>
#include <exception>

#include "order/FieldPrg.h"
#include "order/PortSettings.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "shell/Shell.h"

int main() {
  plat::IgnoreBrokenPipe();
  try {
    plat::TerminalSession session;
    fp::FieldPrg state{session.machine()};
    state.in.helpDataDir = RZN_DATA_DIR;
    fp::ShellOptions options;
    options.startNotes = fp::ReadPortSettings(state);
    const int code = fp::RunFieldPrg(state, options);
    // The terminal shows its own screen again once it is given back: the last line of the run
    // stays for the user below the command that started it.
    session.terminal().restore();
    std::printf("%.*s\n", static_cast<int>(fp::TerminatedText.size()), fp::TerminatedText.data());
    return code;
  } catch (const plat::ProgramExit& e) {
    return e.code;  // F10 or Ctrl-C: the terminal is already given back
  } catch (const plat::TerminalError& e) {
    std::fprintf(stderr, "fieldprg: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fieldprg: internal error: %s\n", e.what());
    return 1;
  }
}
