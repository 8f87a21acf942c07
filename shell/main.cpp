// fieldprg: the interactive field programmer on the real terminal.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "order/FieldPrg.h"
#include "order/PortSettings.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "shell/Shell.h"
#include "text/TextFit.h"

namespace {

constexpr std::string_view Usage =
    "usage: fieldprg\n"
    "       fieldprg --help | --version\n"
    "\n"
    "The field programmer of the RZN6000 radios: order entry, order files (.DTA), the PROM\n"
    "calculation and its image files (.OBJ), listings, the codeplug editor, and the transfer of an\n"
    "image into a radio (burnunit, loadlink). It needs a terminal of at least 80 x 25; the data\n"
    "path is asked for on the SETUP screen at every start. Settings: RZN_LPT1, RZN_PRINTER_PORT,\n"
    "RZN_PLUG_PORT, and for the transfer programs RZN_SERIAL, RZN_SERIAL2, RZN_TRACE (man fieldprg).\n";

// --help and --version answer without a terminal; any other argument is refused. -1: run.
int Answered(int argc, char** argv) {
  if (argc < 2) return -1;
  const std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    std::fputs(fp::FitHelp(Usage).c_str(), stdout);
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    std::printf("fieldprg %s (RZN6000 field programming)\n", std::string(fp::Revision).c_str());
    return 0;
  }
  std::fprintf(stderr, "fieldprg: %s is no option of fieldprg\n%s", std::string(arg).c_str(),
               fp::FitHelp(Usage).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  plat::IgnoreBrokenPipe();
  if (const int code = Answered(argc, argv); code >= 0) return code;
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
