// A copy of the radio's whole PROM (C000H to C7FFH) in reads of 16 bytes, kept in a file only
// when every byte was read: the file is written under a temporary name and renamed into place.

#include "link/LinkRun.h"
#include "platform/Files.h"

namespace loadlink {
namespace {

std::string Hex4(std::uint16_t v) { return Hex2(static_cast<std::uint8_t>(v >> 8)) + Hex2(static_cast<std::uint8_t>(v)); }

}  // namespace

bool LinkRun::readProm() {
  message("^b%s^b", text::Reading);
  for (int k = 0; k < box::ReadBlocks; ++k) {
    const std::size_t offset = static_cast<std::size_t>(k) * box::ReadBytes;
    const std::uint16_t address = fp::xfer::RadioAddress(offset);
    c_.vdspls(MsgRow, RecordCol + 1, "%s", Hex4(address));
    if (!readBlock(address, std::span<std::uint8_t>(ll_.prom).subspan(offset, box::ReadBytes))) {
      failWith("The box gave no good answer to the read of " + Hex4(address) + "H after " +
               std::to_string(ReadTries) + " tries; " + ll_.readFile + " was not written.");
      return false;
    }
  }
  com_.comflush(Port);
  return saveProm();
}

bool LinkRun::readBlock(std::uint16_t address, std::span<std::uint8_t> out) {
  for (int attempt = 0; attempt < ReadTries; ++attempt) {
    com_.comflush(Port);
    if (!sendText(ReadCommand(address, box::ReadBytes))) return false;
    BlockAnswer answer;
    con::Timer t = c_.tmrist(ReadBlockBound);
    // A bad answer is followed to its ">" (or the bound) before the read is made again.
    bool readyCame = false;
    while (answer.state() != BlockAnswer::Complete && !readyCame && c_.tmrleft(t) > 0) {
      if (!com_.comrdy(Port)) {
        if (lineGone()) break;
        escTest();
        pass(t);
        continue;
      }
      const auto ch = static_cast<std::uint8_t>(com_.comgetc(Port));
      if (answer.feed(ch) == BlockAnswer::Bad) readyCame = ch == box::Ready;
    }
    c_.tmrrls(t);
    endWait();
    if (answer.state() != BlockAnswer::Complete && com_.comlost(Port)) return false;
    if (answer.state() == BlockAnswer::Complete) {
      std::copy(answer.bytes().begin(), answer.bytes().end(), out.begin());
      waitFor(box::Ready, AfterBlockBound, false);  // the line end and ">" after the pairs
      return true;
    }
  }
  return false;
}

bool LinkRun::saveProm() {
  const plat::FileResult w = plat::WriteFileAtomic(ll_.readFile, plat::Bytes(ll_.prom.begin(), ll_.prom.end()));
  if (!w.ok) {
    failWith("The radio's PROM was read, but " + ll_.readFile + " cannot be written: " + w.error + ".");
    return false;
  }
  ll_.promRead = true;
  ll_.readText = "The radio's PROM C000H-C7FFH is in " + ll_.readFile + ": " +
                 std::string(fp::xfer::ReadChecksumVerdict(ll_.prom)) + ".";
  return true;
}

}  // namespace loadlink
