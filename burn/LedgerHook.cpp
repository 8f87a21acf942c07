#include "burn/LedgerHook.h"

#include <algorithm>
#include <cstdio>

#include "serial/SerialLine.h"
#include "text/TextFit.h"

namespace burn {

bool BeginLedger(BurnUnit& u, RunConsole& con) {
  fp::ledger::Start s;
  // A write of the changed blocks with --backup keeps a backup file as a backup does.
  const bool backup = u.task == Task::Backup || (u.task == Task::Changed && !u.readFile.empty());
  s.kind = u.task == Task::Read ? fp::ledger::Kind::Read : backup ? fp::ledger::Kind::Backup : fp::ledger::Kind::Write;
  s.program = "burnunit";
  s.port = plat::SerialLineName();
  s.device = "control box";
  if (u.task != Task::Read) {
    s.imageFile = u.filename;
    s.image = std::span<const std::uint8_t>(u.promdata.data(), static_cast<std::size_t>(u.nbytes));
  }
  s.readFile = u.readFile;
  const auto ask = [&con](const std::string& problem, const std::string& question) {
    int row = 10;
    for (const std::string& line : fp::WrapWords(problem, 70)) {
      con.vdspls(row++, 5, Escaped(line));
      con.vidclreol();
    }
    con.vdspls(row + 1, 5, question + " ");
    con.vidclreol();
    const bool yes = con.fldyn('N') == 'Y';
    for (int r = 10; r <= row + 1; ++r) {
      con.vidsetloc(r, 0);
      con.vidclreol();
    }
    return yes;
  };
  if (u.ledger.begin(s, ask)) return true;
  u.endText = u.ledger.refusal();
  u.quitCode = exitcode::UsageOrFile;
  return false;
}

void EndLedger(BurnUnit& u, RunEnd end, const std::vector<std::string>& paragraphs) {
  using fp::ledger::Outcome;
  fp::ledger::End e;
  for (const std::string& p : paragraphs)
    if (!p.empty()) e.reason += (e.reason.empty() ? "" : " ") + p;
  // A read that found the radio other than the image (--compare) is a read done all the same.
  if (end == RunEnd::Verified) e.outcome = Outcome::Verified;
  else if (end == RunEnd::ReadDone || end == RunEnd::Differs) e.outcome = Outcome::Done;
  else if (u.writingBegan && end != RunEnd::BlockFailed) e.outcome = Outcome::Interrupted;
  else e.outcome = Outcome::Failed;
  if (u.writingBegan) {
    char text[64];
    if (u.blocksVerified > 0)
      std::snprintf(text, sizeof text, "block %04XH (%d blocks verified)", fp::xfer::RadioAddress(u.writtenEnd - 8),
                    u.blocksVerified);
    else
      std::snprintf(text, sizeof text, "none verified");
    e.lastBlock = text;
    if (end == RunEnd::BlockFailed) {
      std::snprintf(text, sizeof text, "; block %04XH did not verify", u.lastAttempt.addr);
      e.lastBlock += text;
    }
  }
  // Kept also when the file could not be written: the ledger then holds what the radio held.
  if (u.readWhole) e.read = u.readData;
  u.ledger.end(e);
}

}  // namespace burn
