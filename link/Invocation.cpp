// The command line of loadlink: a table of options, each with its operands.
#include "link/Invocation.h"

#include <span>

namespace loadlink {
namespace {

using Operands = std::span<const std::string>;

// One row of the option table. ParseInvocation checks that enough operands follow, and that none
// looks like an option, before it calls apply; the functions may therefore index their span
// without a test.
struct Option {
  std::string_view name;
  std::size_t operands;
  std::string_view takes;  // what its operands are, and the option with them, for the
  std::string_view form;   // message when they are missing
  void (*apply)(Invocation&, Operands);
};

// A transfer mode; a second one on the same line is refused.
void SetMode(Invocation& inv, Mode m, std::string_view name) {
  // Mode::Write stands for "no mode option so far", so any other value means that one was given.
  // The same option twice is refused too, as in --read A.obj --read B.obj.
  if (inv.mode != Mode::Write && inv.kind != Invocation::Bad) {
    inv.kind = Invocation::Bad;
    inv.error = std::string(name) + " cannot be given with another of --read, --backup and --verify";
  }
  inv.mode = m;
}

// An option added here is parsed without further code, as long as its operand count matches what
// its function indexes.
constexpr Option Options[] = {
    {"--read", 1, "one file", "--read FILE.obj", [](Invocation& i, Operands o) {
       SetMode(i, Mode::Read, "--read");
       i.readFile = o[0];
     }},
    {"--compare", 1, "an image", "--read FILE.obj --compare IMAGE.obj", [](Invocation& i, Operands o) { i.compare = o[0]; }},
    {"--backup", 2, "two files", "--backup FILE.obj IMAGE.obj", [](Invocation& i, Operands o) {
       SetMode(i, Mode::Backup, "--backup");
       i.readFile = o[0];
       i.image = o[1];
     }},
    {"--verify", 1, "an image", "--verify IMAGE.obj", [](Invocation& i, Operands o) {
       SetMode(i, Mode::Verify, "--verify");
       i.image = o[0];
     }},
    {"--other-radio", 0, "", "--other-radio", [](Invocation& i, Operands) { i.otherRadio = true; }},
};

Invocation Bad(std::string why) {
  Invocation inv;
  inv.kind = Invocation::Bad;
  inv.error = std::move(why);
  return inv;
}

// A text that is an option of this program's form; a name with a "/" or "." is an image file
// (a data path may start with "-").
bool LooksLikeOption(const std::string& arg) {
  // "--fast" is taken for an option, and "--fast.obj" and "-x" for file names.
  return arg.rfind("--", 0) == 0 && arg.find_first_of("/.") == std::string::npos;
}

}  // namespace

Invocation ParseInvocation(const std::vector<std::string>& args) {
  Invocation inv;
  // The program name alone gives the default invocation.
  if (args.size() < 2) return inv;
  const std::string& first = args[1];
  // These are recognised only as the first argument, and what follows them is not looked at.
  // Further on, "--help" is an unknown option and "-h" a file name.
  if (first == "--help" || first == "-h") inv.kind = Invocation::Help;
  if (first == "--version") inv.kind = Invocation::Version;
  if (first == "--ports") inv.kind = Invocation::Ports;
  if (inv.kind != Invocation::Run) return inv;

  std::string named;  // the image named without an option
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!LooksLikeOption(arg)) {
      // The first name is the image; a name after it is not used (fieldprg passes one).
      if (named.empty() && inv.mode != Mode::Write) return Bad(arg + " is not used with " + args[1]);
      if (named.empty()) inv.image = named = arg;
      continue;
    }
    const Option* opt = nullptr;
    for (const Option& o : Options)
      if (o.name == arg) opt = &o;
    if (!opt) return Bad("unknown option " + arg);
    // The left side is the number of arguments after the option; i is below the size, so it cannot
    // wrap. For "loadlink --backup A.obj" it is 3 - 1 - 1 = 1, one short of the two needed.
    if (args.size() - i - 1 < opt->operands)
      return Bad(std::string(opt->name) + " takes " + std::string(opt->takes) + ": loadlink " + std::string(opt->form));
    // Without this test, "--read --compare X.obj" would take "--compare" as the file to write.
    for (std::size_t k = 1; k <= opt->operands; ++k)
      if (LooksLikeOption(args[i + k])) return Bad(std::string(opt->name) + " takes a file, not " + args[i + k]);
    opt->apply(inv, Operands(args).subspan(i + 1, opt->operands));
    // Made anew, so that a refused command line does not carry the mode and files gathered up to
    // here.
    if (inv.kind == Invocation::Bad) return Bad(inv.error);
    // Skips the operands; the loop's own step skips the option. With --backup at i = 1, i becomes
    // 3 and the next argument looked at is 4.
    i += opt->operands;
  }
  // Catches the name that came before the mode option, as in "A.obj --verify B.obj", where the
  // mode was still Write when the name was met. The opposite order is refused inside the loop.
  if (!named.empty() && inv.mode != Mode::Write) return Bad(named + " is not used with --read, --backup or --verify");
  // Tested after the loop, so --compare may stand before or after --read.
  if (!inv.compare.empty() && inv.mode != Mode::Read)
    return Bad("--compare goes with --read: loadlink --read FILE.obj --compare IMAGE.obj");
  if (inv.otherRadio && inv.mode == Mode::Read) return Bad("--other-radio goes with a write; --read writes nothing");
  // For a read, the image is the one to compare with, empty if none was given. Nothing is
  // overwritten: a plain name and the other modes have been refused by now.
  if (inv.mode == Mode::Read) inv.image = inv.compare;
  return inv;
}

// This text is kept apart from the option table, so a change there has to be repeated here by
// hand. The view points to a literal and stays valid for the whole run.
std::string_view UsageText() {
  return "usage: loadlink [IMAGE.obj]  write the image (default TEMP.OBJ) into the radio\n"
         "       loadlink --verify IMAGE.obj\n"
         "                        write it, read it back, write again what differs\n"
         "       loadlink --read FILE.obj [--compare IMAGE.obj]\n"
         "                        read the radio's PROM (C000H-C7FFH) into FILE.obj; with\n"
         "                        --compare, say whether the radio holds IMAGE.obj\n"
         "       loadlink --backup FILE.obj IMAGE.obj\n"
         "                        read the PROM into FILE.obj, then write IMAGE.obj\n"
         "       loadlink --fleet DIR   the fleet station (promtool fleet make): each radio\n"
         "                        found by its serial number, --verify with its row's image,\n"
         "                        until Esc or F10 between two radios (exit code 0 when\n"
         "                        every row is done, else 5)\n"
         "       loadlink --ports           list the serial devices of this machine\n"
         "       loadlink --check [--loopback] [--json]\n"
         "                        check port, permission, line, modem lines and the\n"
         "                        first answer of box and radio, writing nothing\n"
         "       loadlink --help | --version\n"
         "  --other-radio  with a write: write into a radio of another series, band or\n"
         "                 serial number than the image's without asking (without a\n"
         "                 terminal, such a write is refused)\n"
         "\n"
         "The radio is reached through the PONTO II or PONTO III box on COM1: the device\n"
         "named by RZN_SERIAL (default /dev/ttyS0), or unix:PATH for the simulated box\n"
         "(pontosim). RZN_TRACE names a file that every byte on the line is appended to.\n"
         "Esc stops at any question or wait.\n"
         "Exit codes: 0 done (verified with --verify; with --compare the radio holds the\n"
         "image), 1 the command line or a file, 2 the line or the box (port, no answer),\n"
         "3 the radio differs from the image or the verification failed, 4 refused\n"
         "(another radio, an UV-EPROM), 5 interrupted (Esc, a signal).\n"
         "--check: 0 when every step passed, else the number of the first failed step.\n"
         "Each run is recorded in the service ledger (RZN_LEDGER, see promtool history); --no-ledger-ok\n"
         "goes on without the record when the ledger cannot be used, where no one can be asked.\n";
}

}  // namespace loadlink
