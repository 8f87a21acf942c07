/*
 * Turns the argument list into one Command in a single pass from left to right. Each option is
 * looked up in a table and its row's function changes the Command on the spot, so a later option
 * sees the task an earlier one set. Rules that join several options are checked after the pass,
 * when their order no longer matters. A refusal comes back as Task::Bad with its reason; nothing
 * is printed here.
 */
#include "burn/CommandLine.h"

#include <string_view>

namespace burn {

namespace {

// What an option sets; `value` names what it takes ("" for none).
struct Option {
  std::string_view name;
  // Doubles as the end of the refusal when the argument is missing, so it is worded to follow
  // "--read needs ".
  std::string_view value;
  // A plain function pointer is enough because the lambdas below capture nothing, which also lets
  // the table be constexpr.
  void (*apply)(Command& c, const std::string& value);
};

constexpr Option Options[] = {
    {"--help", "", [](Command& c, const std::string&) { c.task = Task::Help; }},
    {"-h", "", [](Command& c, const std::string&) { c.task = Task::Help; }},
    {"--version", "", [](Command& c, const std::string&) { c.task = Task::Version; }},
    {"--ports", "", [](Command& c, const std::string&) { c.task = Task::Ports; }},
    {"--read", "the file to read the radio into (burnunit --read FILE.obj)",
     [](Command& c, const std::string& v) {
       c.task = Task::Read;
       c.readFile = v;
     }},
    {"--backup", "the backup file (burnunit --backup FILE.obj IMAGE.obj)",
     [](Command& c, const std::string& v) {
       // --changed wins in either order: given first, it keeps its task here and just gains the
       // file; given second, it replaces Backup and leaves readFile as set.
       if (c.task != Task::Changed) c.task = Task::Backup;
       c.readFile = v;
     }},
    {"--changed", "the image (burnunit --changed IMAGE.obj)",
     [](Command& c, const std::string& v) {
       c.task = Task::Changed;
       c.image = v;
     }},
    {"--fleet", "the fleet's folder (burnunit --fleet DIR)",
     [](Command& c, const std::string& v) {
       c.task = Task::Fleet;
       c.image = v;
     }},
    {"--compare", "the image to compare the radio with (burnunit --read FILE.obj --compare IMAGE.obj)",
     [](Command& c, const std::string& v) { c.compareImage = v; }},
    {"--other-radio", "", [](Command& c, const std::string&) { c.otherRadio = true; }},
};

// Names must match whole, so "--read=F.obj" is not found and gives null.
const Option* Find(std::string_view name) {
  for (const Option& o : Options)
    if (o.name == name) return &o;
  return nullptr;
}

void Refuse(Command& c, std::string why) {
  c.task = Task::Bad;
  c.error = std::move(why);
}

}  // namespace

Command ParseCommand(const std::vector<std::string>& args) {
  Command c;
  bool imageGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // rfind at position 0 is a "starts with" test. A word such as "-x" is not looked up and counts
    // as a file name.
    const Option* o = a.rfind("--", 0) == 0 || a == "-h" ? Find(a) : nullptr;
    if (!o) {
      if (a.rfind("--", 0) == 0) {
        Refuse(c, "unknown option " + a);
        return c;
      }
      // After --changed the image is already set and a bare argument must not replace it. In the
      // other order --changed overwrites the name: "A.obj --changed B.obj" ends with B.obj.
      if (!imageGiven && c.task != Task::Changed) c.image = a;  // only the first counts
      // Set for an ignored name too, since the checks at the end ask whether a bare argument was
      // there at all.
      imageGiven = true;
      continue;
    }
    std::string value;
    if (!o->value.empty()) {
      if (i + 1 >= args.size()) {
        Refuse(c, std::string(a) + " needs " + std::string(o->value));
        return c;
      }
      // Stepping i past the value keeps the loop from taking it for the image name.
      value = args[++i];
    }
    o->apply(c, value);
    // What follows one of these is not looked at: "--help --bogus" gives the help, "--bogus
    // --help" the refusal.
    if (c.task == Task::Help || c.task == Task::Version || c.task == Task::Ports) return c;
  }
  // imageGiven is asked because c.image cannot tell: it starts as TEMP.OBJ, a default that
  // --backup does not accept. The else chain keeps the first reason found.
  if (c.task == Task::Backup && !imageGiven) Refuse(c, "--backup needs the backup file and the image (burnunit --backup FILE.obj IMAGE.obj)");
  else if (!c.compareImage.empty() && c.task != Task::Read) Refuse(c, "--compare goes with --read (burnunit --read FILE.obj --compare IMAGE.obj)");
  else if (c.task == Task::Read && (imageGiven || c.otherRadio)) Refuse(c, "--read writes nothing into the radio: it takes no image");
  return c;
}

// Written by hand, not built from the option table: a new row there needs its line here as well.
std::string UsageText() {
  return "usage: burnunit [IMAGE.obj]                  write the image into the radio (default TEMP.OBJ)\n"
         "       burnunit --read FILE.obj              read the radio's PROM (C000H-C7FFH) into FILE.obj\n"
         "                [--compare IMAGE.obj]        and say whether the radio holds IMAGE.obj\n"
         "       burnunit --backup FILE.obj IMAGE.obj  read the radio into FILE.obj, then write IMAGE.obj\n"
         "       burnunit --changed IMAGE.obj          read the radio, then write only the 8-byte blocks\n"
         "                [--backup FILE.obj]          that differ from IMAGE.obj (the read kept in FILE.obj)\n"
         "       burnunit --fleet DIR                  the fleet station (promtool fleet make): each radio\n"
         "                                             found by its serial number, --changed with its image\n"
         "       burnunit --ports                      list the serial ports and the one COM1 is now\n"
         "       burnunit --check [--loopback] [--json]\n"
         "                                             check port, permission, line, modem lines and the\n"
         "                                             first answer of box and radio, writing nothing\n"
         "       burnunit --help | --version\n"
         "Before it writes, burnunit reads who the radio is and shows it beside the image. Another series,\n"
         "band or serial number asks \"write anyway? (y/N)\"; without a terminal (RZN_HEADLESS=1) such a\n"
         "radio is refused unless --other-radio is given. A blank radio is written without asking.\n"
         "\n"
         "The radio is reached over its service bus through the control box on COM1: the device that\n"
         "RZN_SERIAL names (default /dev/ttyS0), or unix:PATH for radiosim. RZN_TRACE names a file that\n"
         "every byte and modem-line change on the line is appended to. F7 stops a run, F10 ends it.\n"
         "Exit codes: 0 done (the image written and verified; --read: the file written, and with --compare\n"
         "the radio holds the image), 1 usage or a file, 2 the line or the control box (port, no answer),\n"
         "3 the radio differs from the image or a block did not verify, 4 refused (another radio, an\n"
         "UV-EPROM), 5 interrupted (F7, F10, a signal). --check: 0 when every step passed, else the\n"
         "number of the first step that failed.\n"
         "Each run is recorded in the service ledger (RZN_LEDGER, see promtool history); --no-ledger-ok\n"
         "goes on without the record when the ledger cannot be used, where no one can be asked.\n"
         "--fleet runs until F10 or Esc between two radios (exit code 0 when every row is done, else 5).\n";
}

}  // namespace burn
