// Reads of 16 bytes: a copy of the radio's whole PROM (C000H to C7FFH), kept in a file only
// when every byte was read (written through the image file, under a temporary name renamed
// into place), and the read of the radio's identity before a write.
//
// An answer is complete with its 16th pair and blank: nothing after it is awaited, so the next
// read goes out at once. A bad answer is followed until the box is quiet (or its ">"), a
// missing one until its bound, and the read is made again.
#include "image/ImageFile.h"
#include "image/RadioIdentity.h"
#include "link/LinkRun.h"
#include "link/RadioCompare.h"

namespace loadlink {

double ReadFloorSeconds(fp::xfer::PontoModel model) {
  constexpr long InitChars = 6 + 5;  // CAN ESC "6" "2" "0" CR, answered by "?" "?" "2" "0" ">"
  const long perRead = static_cast<long>(ReadCommand(0, box::ReadBytes).size()) + 3L * box::ReadBytes;
  const long chars = InitChars + box::ReadBlocks * perRead;
  const double charS = static_cast<double>(plat::DecodeLineParams(fp::xfer::LineOf(model)).charMicros()) / 1e6;
  return static_cast<double>(chars) * charS + LinkRun::BeforeTwo / 100.0;
}

Outcome LinkRun::readProm() {
  message("^b%s^b", text::Reading);
  for (int k = 0; k < box::ReadBlocks; ++k) {
    const std::size_t offset = static_cast<std::size_t>(k) * box::ReadBytes;
    const std::uint16_t address = fp::xfer::RadioAddress(offset);
    c_.vdspls(MsgRow, RecordCol + 1, "%s", Hex4(address));
    if (!readBlock(address, std::span<std::uint8_t>(ll_.prom).subspan(offset, box::ReadBytes))) {
      failWith("The box gave no good answer to the read of " + Hex4(address) + "H after " +
               std::to_string(ReadTries) + " tries; " + ll_.readFile + " was not written.");
      return Outcome::CommFailed;
    }
  }
  return saveProm() ? Outcome::Ok : Outcome::FileFault;
}

std::array<std::uint8_t, fp::PromSize> IdentitySeen(const LoadLink& ll) {
  std::array<std::uint8_t, fp::PromSize> seen;
  seen.fill(0xFF);
  std::copy(ll.header.begin(), ll.header.end(), seen.begin());
  std::copy(ll.serialStart.begin(), ll.serialStart.end(), seen.begin() + box::SerialRead);
  std::copy(ll.identityBytes.begin(), ll.identityBytes.end(), seen.begin() + box::IdentityRead);
  return seen;
}

bool LinkRun::readIdentity() {
  // The serial number starts at 07CCH, in the read below 07D0H's.
  for (const auto& [at, into] : {std::pair{box::SerialRead, &ll_.serialStart}, std::pair{box::IdentityRead, &ll_.identityBytes}}) {
    const std::uint16_t address = fp::xfer::RadioAddress(at);
    if (readBlock(address, *into)) continue;
    failWith(WithCheckHint("The box gave no good answer to the read of the radio's identity (" + Hex4(address) +
                           "H) after " + std::to_string(ReadTries) + " tries; nothing was written."));
    return false;
  }
  return true;
}

bool LinkRun::readBlock(std::uint16_t address, std::span<std::uint8_t> out) {
  for (int attempt = 0; attempt < ReadTries; ++attempt) {
    com_.comflush(Port);
    if (!sendText(ReadCommand(address, box::ReadBytes))) return false;
    BlockAnswer answer;
    con::Timer t = c_.tmrist(ReadBlockBound);
    while (answer.state() == BlockAnswer::Pending && c_.tmrleft(t) > 0) {
      if (!com_.comrdy(Port)) {
        if (lineGone()) break;
        escTest();
        pass(t);
        continue;
      }
      answer.feed(static_cast<std::uint8_t>(com_.comgetc(Port)));
    }
    if (answer.state() == BlockAnswer::Bad) {
      // The rest of a bad answer: until the box has been quiet a while, or its ">".
      con::Timer quiet = c_.tmrist(QuietGap);
      while (c_.tmrleft(quiet) > 0 && c_.tmrleft(t) > 0 && !com_.comlost(Port)) {
        if (!com_.comrdy(Port)) {
          escTest();
          pass(quiet);
          continue;
        }
        if (com_.comgetc(Port) == box::Ready) break;
        c_.tmrrls(quiet);
        quiet = c_.tmrist(QuietGap);
      }
      c_.tmrrls(quiet);
    }
    c_.tmrrls(t);
    endWait();
    if (answer.state() == BlockAnswer::Complete) {
      std::copy(answer.bytes().begin(), answer.bytes().end(), out.begin());
      return true;
    }
    if (com_.comlost(Port)) return false;
  }
  return false;
}

void LinkRun::settleAfterRead() {
  c_.sywait(AfterReadPause);
  com_.comflush(Port);
}

bool LinkRun::saveProm() {
  fp::PromImage read;
  read.bytes = ll_.prom;
  const plat::FileResult w = fp::WriteImageFile(ll_.readFile, read);
  if (!w.ok) {
    failWith("The radio's PROM was read, but " + ll_.readFile + " cannot be written: " + w.error + ".");
    return false;
  }
  ll_.promRead = true;
  ll_.readText = "The radio's PROM C000H-C7FFH is in " + ll_.readFile + ": " +
                 fp::xfer::DescribeIdentity(fp::xfer::IdentityOf(ll_.prom)) + ".";
  return true;
}

Outcome LinkRun::compareRead() {
  com_.comflush(Port);
  if (!ll_.imageLoaded) return Outcome::Ok;
  ll_.differences = RadioDifferences(ll_.prom, ll_.image, ll_.filename);
  if (ll_.differences.empty()) {
    ll_.readText += " The radio holds " + ll_.filename + ".";
    return Outcome::Ok;
  }
  const std::size_t n = ll_.differences.size();
  failWith("The radio does not hold " + ll_.filename + ": " + std::to_string(n) + (n == 1 ? " difference" : " differences") +
           " (C000H-C002H and C005H, which a write leaves as the radio holds them, not counted)");
  return Outcome::Differs;
}

}  // namespace loadlink
