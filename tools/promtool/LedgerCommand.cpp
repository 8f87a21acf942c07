// promtool ledger check: the database's own check and every stored image against its digest.
#include <filesystem>
#include <iostream>

#include "Commands.h"
#include "LedgerAccess.h"
#include "text/TerminalText.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool ledger check [--ledger PATH|URL]\n"
    "       promtool ledger where\n"
    "\n"
    "check: runs the database's own check (SQLite's integrity check) and reads every image the\n"
    "service ledger holds against its SHA-256 digest. Exit code 0 when all is whole, 3 when an\n"
    "image or the database is damaged (each named), 1 when the ledger cannot be opened.\n"
    "where: the ledger this machine uses now (RZN_LEDGER, or the default file).\n";

}  // namespace

std::unique_ptr<fp::ledger::Ledger> OpenForReading(const std::string& setting, const std::string& command,
                                                   bool* damaged) {
  if (fp::ledger::IsOff(setting)) {
    std::cerr << "promtool " << command << ": the ledger is off (RZN_LEDGER=off); --ledger names one\n";
    return nullptr;
  }
  std::error_code ec;
  if (!fp::ledger::IsPostgres(setting) && !std::filesystem::exists(setting, ec)) {
    std::cerr << "promtool " << command << ": no ledger at " << fp::ledger::ShownSetting(setting)
              << " (no transfer was recorded there)\n";
    return nullptr;
  }
  try {
    return fp::ledger::OpenLedger(setting);
  } catch (const fp::ledger::Error& e) {
    std::cerr << "promtool " << command << ": " << fp::ledger::WithoutSecrets(e.what(), setting) << "\n";
    if (damaged) *damaged = e.damaged;
    return nullptr;
  }
}

int LedgerTool(const Args& args) {
  if (WantsHelp(args) || args.empty()) {
    std::cout << fp::FitHelp(kHelp);
    return args.empty() ? 1 : 0;
  }
  std::string setting = fp::ledger::LedgerSetting();
  for (std::size_t i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "--ledger") setting = args[i + 1];
  if (args[0] == "where") {
    std::cout << (fp::ledger::IsOff(setting) ? "off (RZN_LEDGER=off)" : fp::ledger::ShownSetting(setting)) << "\n";
    return 0;
  }
  if (args[0] != "check") {
    std::cerr << "promtool ledger: unknown command " << args[0] << "\n\n" << fp::FitHelp(kHelp);
    return 1;
  }
  bool damaged = false;
  std::unique_ptr<fp::ledger::Ledger> ledger = OpenForReading(setting, "ledger check", &damaged);
  if (!ledger) return damaged ? 3 : 1;
  try {
    int bad = 0;
    const std::string integrity = ledger->integrity();
    if (integrity != "ok") {
      std::cout << ledger->where() << ": the database's check found: " << fp::ForTerminal(integrity) << "\n";
      ++bad;
    }
    const auto images = ledger->checkImages();
    for (const fp::ledger::ImageCheck& c : images)
      if (!c.ok) {
        std::cout << "image " << c.digest << " (" << c.size << " bytes) does not match its digest\n";
        ++bad;
      }
    std::cout << ledger->where() << ": schema " << ledger->schemaVersion() << ", " << images.size() << " images, "
              << (bad ? std::to_string(bad) + " damaged" : std::string("all whole")) << "\n";
    return bad ? 3 : 0;
  } catch (const fp::ledger::Error& e) {
    std::cerr << "promtool ledger check: " << fp::ledger::WithoutSecrets(e.what(), setting) << "\n";
    return e.damaged ? 3 : 1;
  }
}

}  // namespace promtool
