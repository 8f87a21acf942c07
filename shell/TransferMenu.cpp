#include <array>

#include "fleet/Fleet.h"
#include "input/DiskError.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "shell/Shell.h"

namespace fp {
namespace {

constexpr std::array<TransferProgram, 4> Programs = {{
    {'P', "loadlink", "loadlink.exe", "Can not find \"LOADLINK.EXE\". Hit any key."},
    {'D', "dataio", "dataio.exe", "Can not find \"DATAIO.EXE\". Hit any key."},
    {'R', "burnunit", "burnunit.exe", "Can not find \"BURNUNIT.EXE\". Hit any key."},
    {'C', "burnunit", "burnunit.exe", "Can not find \"BURNUNIT.EXE\". Hit any key.", "--changed"},
}};

// The file last read or written; before any, the transfer programs' own default, TEMP, in the
// data path (never a name of blanks).
std::string_view TransferName(const FieldPrg& s) {
  const std::string_view n = s.TransferName.view();
  return n.find_first_not_of(' ') == std::string_view::npos ? std::string_view("TEMP") : n;
}

// The last line of a text that is not empty, as code page 437 cells take it (UTF-8 left as bytes).
std::string LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return "";
  const std::size_t start = text.find_last_of('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

std::string TransferArgument(const FieldPrg& s) { return DataFilePath(s, TransferName(s), ".obj"); }

const TransferProgram* FindTransferEntry(char key) {
  for (const auto& p : Programs)
    if (p.key == key) return &p;
  return nullptr;
}

std::optional<std::string> LocateTransferProgram(const TransferProgram& p, const std::string& currentDir,
                                                 const std::string& programDir) {
  const std::vector<std::string> names = {std::string(p.binary), std::string(p.exeName)};
  if (auto found = plat::FindProgram(currentDir, names)) return found;
  return plat::FindProgram(programDir, names);
}

void TransferMenu(FieldPrg& s, const ShellOptions& options) {
  const TransferProgram* p = FindTransferEntry(s.in.AskKey("TRANSFER: (P)onto, (D)ataio, (R)exbox, (C)hanged only, (M)enu ?"));
  if (!p) return;  // M or any other key

  bool started = false;
  if (auto program = LocateTransferProgram(*p, plat::CurrentDirectory(), options.programDir)) {
    std::vector<std::string> argv = {*program, TransferArgument(s)};
    if (!p->option.empty()) argv.insert(argv.begin() + 1, std::string(p->option));
    // A fleet folder of the current name (promtool fleet make ... -o NAME), the file last read
    // or the name last given, starts the station.
    for (const std::string_view name : {TransferName(s), s.FileName.view()})
      if (const std::string fleet = DataFilePath(s, name, ""); fleet::HoldsFleet(fleet)) {
        argv = {*program, "--fleet", fleet};
        break;
      }
    // The child has the terminal while it runs; the screen is drawn again when it ends. Its
    // exit code is not looked at; its last line on standard error (how the transfer ended),
    // which the terminal shows only once fieldprg is gone, is shown here.
    std::string said;
    started = s.machine()
                  .withTerminalReleased([&] { return plat::RunProgram(*program, argv, plat::ChildStopLimitMs, &said); })
                  .started;
    if (const std::string last = LastLine(said); started && !last.empty()) {
      const std::size_t colon = last.find(": ");
      const bool named = colon != std::string::npos && colon < 12;
      AskDiskError(s.in, "- the transfer program ended so - press a key -", named ? last.substr(0, colon) : p->binary,
                   named ? last.substr(colon + 2) : last);
    }
  }
  if (!started) s.in.AskKey(p->missing);
}

}  // namespace fp
