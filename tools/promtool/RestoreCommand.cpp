// promtool restore ID -o FILE.OBJ: an image the ledger holds, back in a file, to be written with
// burnunit or loadlink.
#include <iostream>

#include "Commands.h"
#include "LedgerAccess.h"
#include "ledger/Sha256.h"
#include "platform/Files.h"
#include "text/TerminalText.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

// Printed through fp::FitHelp both when help is asked for and after a usage error. The exit codes
// it promises are the return values of Restore below, so the two must change together.
const char* const kHelp =
    "usage: promtool restore ID -o FILE.OBJ [--written|--read] [--ledger PATH|URL]\n"
    "       promtool restore DIGEST -o FILE.OBJ [--ledger PATH|URL]\n"
    "\n"
    "Writes an image the service ledger holds into FILE.OBJ (under a temporary name, renamed\n"
    "into place), to be written into a radio again with burnunit or loadlink. ID is a record of\n"
    "promtool history: by default the image read from the radio when the record holds one (a\n"
    "read, or the backup of a backup: what the radio held before), else the image written;\n"
    "--written and --read choose. A DIGEST (at least 8 hex digits of the SHA-256) names an image\n"
    "directly. The bytes are checked against their SHA-256 digest first: an image the ledger\n"
    "holds damaged is refused and nothing is written. Exit code 0 when the file was written,\n"
    "3 when the image or the database is damaged (as promtool ledger check names it), 1 for\n"
    "any other reason.\n";

}  // namespace

// Works in three steps: the arguments give an ID, the ID is resolved to one full digest, and the
// bytes stored under that digest are checked and written out. Each failure returns before the
// write, so the output file is touched only once the image has proved good.
int Restore(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return 0;
  }
  // LedgerSetting supplies the default, which --ledger replaces in the loop below.
  std::string id, out, setting = fp::ledger::LedgerSetting();
  int which = 0;  // 0 the read where there is one, 1 the written, 2 the read
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that takes a value uses it up here with ++i. As the last argument, -o has no
    // value, fails this test and ends in the branch for unexpected arguments. So does a second ID,
    // since only the first one fills id.
    if (a == "-o" && i + 1 < args.size()) out = args[++i];
    else if (a == "--ledger" && i + 1 < args.size()) setting = args[++i];
    else if (a == "--written") which = 1;
    else if (a == "--read") which = 2;
    else if (id.empty() && a.rfind("-", 0) != 0) id = a;
    else {
      std::cerr << "promtool restore: unexpected " << a << "\n\n" << fp::FitHelp(kHelp);
      return 1;
    }
  }
  if (id.empty() || out.empty()) {
    std::cerr << fp::FitHelp(kHelp);
    return 1;
  }
  // Tells apart the two reasons for a null ledger: exit code 3 for a damaged database, 1 for any
  // other failure to open it.
  bool damaged = false;
  std::unique_ptr<fp::ledger::Ledger> ledger = OpenForReading(setting, "restore", &damaged);
  if (!ledger) return damaged ? 3 : 1;
  try {
    std::string digest;
    // Up to seven decimal digits are a record number, and anything else is the start of a digest:
    // 1234567 is looked up as a record, 12345678 as a digest. The length limit also keeps
    // std::stoll below from overflowing, and the check for an empty id above keeps it from getting
    // no digits.
    const bool number = id.find_first_not_of("0123456789") == std::string::npos && id.size() < 8;
    if (number) {
      fp::ledger::Filter f;
      f.id = std::stoll(id);
      const auto found = ledger->history(f);
      if (found.empty()) {
        std::cerr << "promtool restore: the ledger holds no record " << fp::ForTerminal(id) << "\n";
        return 1;
      }
      const fp::ledger::Record& r = found[0];
      // An explicit choice does not fall back: --read on a record that holds just a written image
      // ends in the message below. Without a choice, the read image wins and the written one
      // stands in when there is none.
      digest = which == 1 ? r.writtenDigest : which == 2 ? r.readDigest
                                                           : (r.readDigest.empty() ? r.writtenDigest : r.readDigest);
      if (digest.empty()) {
        std::cerr << "promtool restore: record " << fp::ForTerminal(id) << " holds no "
                  << (which == 1 ? "written " : which == 2 ? "read " : "") << "image\n";
        return 1;
      }
    } else {
      // The result replaces the typed prefix, because the check below compares it with a complete
      // SHA-256.
      digest = ledger->findDigest(id);
      if (digest.empty()) {
        std::cerr << "promtool restore: the ledger holds no image whose digest starts " << fp::ForTerminal(id)
                  << " (or more than one does)\n";
        return 1;
      }
    }
    const auto bytes = ledger->image(digest);
    if (!bytes) {
      std::cerr << "promtool restore: image " << digest << " is missing from the ledger\n";
      return 1;
    }
    // Only bytes that give their digest leave the ledger: a damaged image written into a radio
    // would be believed to be what the ledger recorded.
    if (fp::ledger::Sha256Hex(*bytes) != digest) {
      std::cerr << "promtool restore: image " << digest << " (" << bytes->size()
                << " bytes) does not match its digest: the ledger holds it damaged (promtool ledger check names"
                   " every damaged image); nothing was written to "
                << fp::ForTerminal(out) << "\n";
      return 3;
    }
    // The vector is rebuilt from iterators to give the platform layer its own byte type; the
    // contents stay the same.
    const plat::FileResult w = plat::WriteFileAtomic(out, plat::Bytes(bytes->begin(), bytes->end()));
    if (!w.ok) {
      std::cerr << "promtool restore: " << fp::ForTerminal(out) << " cannot be written: " << w.error << "\n";
      return 1;
    }
    std::cout << fp::ForTerminal(out) << ": " << bytes->size() << " bytes, image " << digest << "\n";
  } catch (const fp::ledger::Error& e) {
    // The ledger setting may be a URL, so the error text goes through WithoutSecrets before it
    // reaches the terminal.
    std::cerr << "promtool restore: " << fp::ledger::WithoutSecrets(e.what(), setting) << "\n";
    return e.damaged ? 3 : 1;
  }
  return 0;
}

}  // namespace promtool
