// promtool: computes, lists, checks and compares personality-PROM images in batch, with the
// same order reader, calculation and listings as fieldprg.
#include <iostream>
#include <string>

#include "Commands.h"
#include "platform/Signals.h"
#include "promcalc/PromCalculation.h"
#include "text/TextFit.h"

namespace {

// The summary of all commands, shown on request and after a missing or unknown command. A new
// command needs a line here as well as a branch in Main.
const char* const kUsage =
    "usage: promtool COMMAND [ARGS]\n"
    "\n"
    "  calc ORDER.DTA... [-o IMAGE.OBJ|DIR] [--year YY] [--week WW] [--text TEXT]\n"
    "                    [--crystal std|alt] [--setup-from IMAGE.OBJ]\n"
    "                    [--verbose|--quiet|--json] [--jobs N]\n"
    "                          compute the image of each order file\n"
    "  list order ORDER.DTA    the order listing, as printed\n"
    "  list image IMAGE.OBJ    the PROM listing, as printed\n"
    "  check [--json] IMAGE.OBJ...  size, checksum and the fixed section pointers\n"
    "  diff A B [--json] [--bytes] [--radio]\n"
    "                          the fields in which two orders or images differ\n"
    "  decode [--radio] IMAGE.OBJ [-o ORDER.DTA]\n"
    "                          an image back to an order file that computes it again\n"
    "  history [RADIO] [--fnr FNR] [--type TYPE] [--since DATE] [--outcome OUTCOME] [--json]\n"
    "                          the transfers of the service ledger, or one radio's life\n"
    "  restore ID -o IMAGE.OBJ an image the ledger holds, back in a file\n"
    "  ledger check            the ledger's images against their digests\n"
    "  fleet make TEMPLATE.DTA FLEET.csv -o DIR | fleet status DIR\n"
    "                          one order and image per row of a table; the fleet's state\n"
    "\n"
    "  promtool COMMAND --help shows the help of one command; --version the revision.\n";

}  // namespace

// Takes the first argument as the command and hands the rest to that command's function, whose
// return value becomes the result of Main. An exit code with a special meaning, such as the 3 of
// Restore for a damaged image, thus reaches the caller unchanged.
int promtool::Main(int argc, char** argv) {
  // Comes before any output, so that it holds for every command and for the usage text too.
  plat::IgnoreBrokenPipe();
  std::string cmd = argc > 1 ? argv[1] : "";
  // Skips the program name and the command: "promtool restore 12 -o A.OBJ" gives 12, -o and A.OBJ.
  // With the program name alone, the start is argv + 1, which equals the end, and the list is
  // empty.
  promtool::Args args(argv + (argc > 1 ? 2 : 1), argv + argc);
  if (cmd == "--version") {
    std::cout << "promtool (RZN6000 field programming package) " << fp::SoftwareRevision << "\n";
    return 0;
  }
  // Matches only in the command's place. After a command, --help is part of args and is left to
  // that command.
  if (cmd == "--help" || cmd == "-h") {
    std::cout << fp::FitHelp(kUsage);
    return 0;
  }
  // The names are compared exactly, so case matters and abbreviations are not accepted.
  if (cmd == "calc") return promtool::Calc(args);
  if (cmd == "list") return promtool::List(args);
  if (cmd == "check") return promtool::Check(args);
  if (cmd == "diff") return promtool::Diff(args);
  if (cmd == "decode") return promtool::Decode(args);
  if (cmd == "fleet") return promtool::Fleet(args);
  if (cmd == "history") return promtool::History(args);
  if (cmd == "restore") return promtool::Restore(args);
  if (cmd == "ledger") return promtool::LedgerTool(args);
  // Reached when no name matched. Usage goes to the error stream with exit code 1 here, while a
  // request for help prints it to standard output and returns 0.
  std::cerr << (cmd.empty() ? std::string("promtool: no command") : "promtool: unknown command " + cmd) << "\n\n"
            << fp::FitHelp(kUsage);
  return 1;
}
