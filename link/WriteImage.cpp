// The image as 128 write records, each answered by ">"; with --verify read back and the
// records that differ written again.
#include "link/LedgerHook.h"
#include "link/LinkRun.h"
#include "link/RadioCompare.h"
#include "text/TextFit.h"

namespace loadlink {

// Sends one record and waits for its ">". Both writeImage and verifyImage come through here, so a
// record written again gets the same wait and pause as the first time.
Outcome LinkRun::writeRecord(int k) {
  c_.vdspls(MsgRow, RecordCol, "% 4d", k);
  if (!sendText(WriteRecord(ll_.image, k))) return Outcome::CommFailed;
  switch (waitFor(box::Ready, RecordBound, true)) {
    case WaitEnd::GotIt: break;
    case WaitEnd::Failed:
      failWith(timedOut_ ? "The box sent no \">\" after record " + std::to_string(k) + " within 100 seconds."
                         : "The box refused record " + std::to_string(k) + " with " +
                               (lastChar_ == box::BEL ? "BEL" : "\"Q\"") + ".");
      return Outcome::CommFailed;
    default:
      failWith("The box asked a question instead of taking record " + std::to_string(k) + ".");
      return Outcome::CommFailed;
  }
  c_.machine().sleepMs(RecordPauseMs);
  return Outcome::Ok;
}

// How far the records are, with the time left, on the row above the busy line.
void LinkRun::showProgress(int done, int total, std::int64_t startedMs) {
  const std::int64_t spent = static_cast<std::int64_t>(c_.machine().clock().nowMs()) - startedMs;
  c_.vdspls(ProgressRow, MsgCol, "%s", fp::ProgressText("record", done, total, spent));
  c_.vidclreol();
}

Outcome LinkRun::writeImage() {
  message("^b%s^b", text::Busy);
  const std::int64_t started = static_cast<std::int64_t>(c_.machine().clock().nowMs());
  for (int k = 0; k < box::Records; ++k) {
    showProgress(k, box::Records, started);
    if (const Outcome o = writeRecord(k); o != Outcome::Ok) return o;
    ll_.recordsDone = k + 1;
    AdvanceLedger(ll_);
  }
  ll_.doneText = ll_.mode == Mode::Verify
                     ? "All 128 records written."
                     : "All 128 records written, each taken by the box; loadlink --verify reads them back.";
  return Outcome::Ok;
}

Outcome LinkRun::verifyImage() {
  std::vector<int> toRead(box::Records);
  for (int k = 0; k < box::Records; ++k) toRead[static_cast<std::size_t>(k)] = k;
  // Round 0 checks the first write, round n the nth rewrite. The limit is tested after the
  // reading, so the last rewrite is still read back before the run gives up.
  for (int round = 0;; ++round) {
    message("^b%s^b", text::Verifying);
    std::vector<int> differ;
    for (int k : toRead) {
      const std::size_t offset = static_cast<std::size_t>(k) * box::RecordBytes;
      const std::uint16_t address = fp::xfer::RadioAddress(offset);
      c_.vdspls(MsgRow, RecordCol + 1, "%s", Hex4(address));
      if (!readBlock(address, std::span<std::uint8_t>(ll_.prom).subspan(offset, box::ReadBytes))) {
        failWith("The image was written, but the box gave no good answer to the read back of " + Hex4(address) +
                 "H after " + std::to_string(ReadTries) + " tries: it is not verified.");
        return Outcome::CommFailed;
      }
      const RecordSpan r = RecordOf(k);
      // The compare covers the record's own span and skips the bytes a write never sends; counting
      // those could make a good write look different.
      if (!HoldsImage(ll_.prom, ll_.image, r.offset, r.count)) differ.push_back(k);
    }
    if (differ.empty()) break;
    std::string list;
    for (int k : differ) list += (list.empty() ? "" : ", ") + std::to_string(k);
    if (round == VerifyRounds) {
      failWith("Verification failed: record" + std::string(differ.size() == 1 ? " " : "s ") + list +
               " still differ" + (differ.size() == 1 ? "s" : "") + " after " + std::to_string(VerifyRounds) +
               " writes again; the radio does not hold " + ll_.filename + ".");
      return Outcome::Differs;
    }
    // A read is complete at its 16th pair, so the box's ">" may still be on its way; left in the
    // ring, it would pass for the answer to the next record.
    settleAfterRead();
    message("^b%s^b", text::Busy);
    for (int k : differ) {
      if (const Outcome o = writeRecord(k); o != Outcome::Ok) return o;
      ++ll_.recordsMended;
    }
    // Records that matched are not read again; their bytes stay in ll_.prom from the earlier
    // round.
    toRead = differ;
  }
  com_.comflush(Port);
  ll_.readText = "Verified: the radio holds " + ll_.filename +
                 (ll_.recordsMended ? " (" + std::to_string(ll_.recordsMended) + " record" +
                                          (ll_.recordsMended == 1 ? "" : "s") + " written again after the read back)."
                                    : ".");
  return Outcome::Ok;
}

}  // namespace loadlink
