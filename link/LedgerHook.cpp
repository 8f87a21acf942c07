/*
 * Ties a transfer run to its ledger entry. BeginLedger opens the entry, AdvanceLedger passes on
 * the count of records taken, and EndLedger translates the run's outcome and closes it. All three
 * work on the ledger inside the same LoadLink, so begin must come first and end last.
 */
#include "link/LedgerHook.h"

#include "link/LinkRun.h"
#include "serial/SerialLine.h"
#include "text/TextFit.h"

namespace loadlink {
namespace {

// The count becomes a record number from zero: 5 gives "record 4 (5 of 128 taken)". Zero or less
// gives an empty text.
std::string TakenText(std::int64_t records) {
  if (records <= 0) return {};
  return "record " + std::to_string(records - 1) + " (" + std::to_string(records) + " of 128 taken)";
}

}  // namespace

bool BeginLedger(LoadLink& ll, con::Console& c) {
  fp::ledger::Start s;
  s.kind = ll.mode == Mode::Read ? fp::ledger::Kind::Read : ll.mode == Mode::Backup ? fp::ledger::Kind::Backup
                                                                                    : fp::ledger::Kind::Write;  // and Verify
  s.program = "loadlink";
  s.port = plat::SerialLineName();
  s.device = "PONTO box";
  if (ll.mode != Mode::Read) {
    s.imageFile = ll.filename;
    s.image = ll.image;
  }
  s.readFile = ll.readFile;
  if (ll.mode != Mode::Read) s.progress = TakenText;
  const auto ask = [&c](const std::string& problem, const std::string& question) {
    int row = 16;
    for (const std::string& line : fp::WrapWords(problem, 74)) {
      c.vdspls(row++, 5, "%s", line);
      c.vidclreol();
    }
    c.vdspls(20, 5, "%s", question);
    c.vidclreol();
    int key = 0;
    while (key != 'y' && key != 'Y' && key != 'n' && key != 'N' && key != c.escapeKey) key = c.kbnec();
    c.vidclr();
    // The escape key also ends the loop above, and counts as no here.
    return key == 'y' || key == 'Y';
  };
  if (ll.ledger.begin(s, ask)) return true;
  // The refusal goes into endText, where the caller finds the reason for the false.
  ll.endText = ll.ledger.refusal();
  return false;
}

void AdvanceLedger(LoadLink& ll) { ll.ledger.advanced(ll.recordsDone); }

void EndLedger(LoadLink& ll) {
  using fp::ledger::Outcome;
  fp::ledger::End e;
  for (const std::string* part : {&ll.endText, &ll.doneText, &ll.imageNote, &ll.readText})
    if (!part->empty()) e.reason += (e.reason.empty() ? "" : " ") + *part;
  // A read that found the radio other than the image (--compare) is a read done all the same.
  // Only --verify reads the records back: a plain write that the box took is done, not verified.
  const bool read = ll.mode == Mode::Read;
  // The order of the tests decides: a write stopped after 40 records is Interrupted, while one
  // that failed at 0 or at 128 is Failed. Differs outside a read is Failed whatever the count.
  if (ll.outcome == loadlink::Outcome::Ok) e.outcome = ll.mode == Mode::Verify ? Outcome::Verified : Outcome::Done;
  else if (read && ll.outcome == loadlink::Outcome::Differs) e.outcome = Outcome::Done;
  else if (ll.recordsDone > 0 && ll.recordsDone < 128 && ll.outcome != loadlink::Outcome::Differs) e.outcome = Outcome::Interrupted;
  else e.outcome = Outcome::Failed;
  e.lastBlock = TakenText(ll.recordsDone);
  // With no outcome and no record taken, the device is left unset here.
  if (ll.outcome != loadlink::Outcome::None || ll.recordsDone > 0) e.device = std::string(fp::xfer::NameOf(ll.model));
  if (ll.promRead) e.read = ll.prom;
  const std::array<std::uint8_t, fp::PromSize> seen = IdentitySeen(ll);  // the radio as read before the write
  if (ll.identityRead) e.radio = seen;
  ll.ledger.end(e);
  // The note is read after end() and added only where endText lacks it, so it is not shown twice;
  // the reason was put together earlier.
  if (const std::string& note = ll.ledger.note(); !note.empty() && ll.endText.find(note) == std::string::npos)
    ll.endText += (ll.endText.empty() ? "" : " ") + note;
}

}  // namespace loadlink
