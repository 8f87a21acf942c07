#include "burn/LedgerHook.h"

#include <algorithm>
#include <cstdio>

#include "serial/SerialLine.h"
#include "text/TextFit.h"

namespace burn {
namespace {

// Blocks verified and the image offset after the last of them, in one number.
std::int64_t Reached(const BurnUnit& u) { return std::int64_t{u.blocksVerified} << 32 | u.writtenEnd; }

std::string ReachedText(std::int64_t reached) {
  const int verified = static_cast<int>(reached >> 32), end = static_cast<int>(reached & 0xFFFFFFFF);
  if (verified == 0) return "none verified";
  char text[64];
  // Every block is 8 bytes but the first, the one byte 0001H.
  std::snprintf(text, sizeof text, "block %04XH (%d blocks verified)",
                fp::xfer::RadioAddress(static_cast<std::size_t>(end < 8 ? end - 1 : end - 8)), verified);
  return text;
}

}  // namespace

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
  if (u.task != Task::Read) s.progress = ReachedText;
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

void AdvanceLedger(BurnUnit& u) { u.ledger.advanced(Reached(u)); }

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
    e.lastBlock = ReachedText(Reached(u));
    if (end == RunEnd::BlockFailed) {
      char text[64];
      std::snprintf(text, sizeof text, "; block %04XH did not verify", u.lastAttempt.addr);
      e.lastBlock += text;
    }
  }
  // Kept also when the file could not be written: the ledger then holds what the radio held.
  if (u.readWhole) e.read = u.readData;
  if (u.identityRead) e.radio = u.readData;
  u.ledger.end(e);
}

}  // namespace burn
