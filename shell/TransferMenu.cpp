#include <array>

#include "fleet/Fleet.h"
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

}  // namespace

std::string TransferArgument(const FieldPrg& s) { return DataFilePath(s, s.FileName.view(), ".obj"); }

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
    // A fleet folder of the current name (promtool fleet make ... -o NAME) starts the station.
    if (const std::string fleet = DataFilePath(s, s.FileName.view(), ""); fleet::HoldsFleet(fleet))
      argv = {*program, "--fleet", fleet};
    // The child has the terminal while it runs; the screen is drawn again when it ends. Its
    // exit code is not looked at.
    started = s.machine().withTerminalReleased([&] { return plat::RunProgram(*program, argv); }).started;
  }
  if (!started) s.in.AskKey(p->missing);
}

}  // namespace fp
