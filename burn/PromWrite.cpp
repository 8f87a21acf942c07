#include <algorithm>
#include <vector>

#include "burn/BurnRun.h"
#include "burn/LedgerHook.h"
#include "text/TextFit.h"

namespace burn {

namespace {
constexpr std::uint8_t WriteCommand = 0x08;
constexpr int BlockSize = 8;
constexpr int PauseBeforeBlockMs = 30, PauseBeforeReadBackMs = 50;
constexpr std::uint8_t ProgressMark = 0xFE, RulerArrow = 0x19;
constexpr int RulerGap = 62;
constexpr int DifferencesRow = 13, DifferencesRows = 6, DifferencesCol = 5;  // under the marks
constexpr int RulerRow = 10, ProgressRow = 12;
constexpr std::size_t ScreenCols = 80;

}  // namespace

void BurnRun::showProgress(const char* what, int done, int total, std::uint64_t startedMs) {
  if (!progressRowFree_) return;
  const auto spent = static_cast<std::int64_t>(clock_.nowMs() - startedMs);
  con_.vdspls(ProgressRow, DifferencesCol, fp::ProgressText(what, done, total, spent));
  con_.vidclreol();
}

// The progress ruler at the cursor: two down arrows 63 columns apart; the marks go below.
void BurnRun::drawRuler() {
  markColumn_ = 0;
  con_.vidsetloc(RulerRow, 0);
  con_.vdspc(RulerArrow);
  con_.vdspnc(RulerGap, ' ');
  con_.vdspc(RulerArrow);
  con_.vdsps("\r\n");
}

// The marks fill the row under the ruler and go on on the next (an image of 4 KB has 128).
void BurnRun::progressMark() {
  con_.vidsetloc(RulerRow + 1 + markColumn_ / static_cast<int>(ScreenCols), markColumn_ % static_cast<int>(ScreenCols));
  ++markColumn_;
  con_.vdspc(ProgressMark);
}

// Writes nbr (1 to 8) image bytes at hexaddr and reads them back, up to 12 times.
std::uint8_t BurnRun::prom_w8(std::uint16_t hexaddr, int nbr) {
  if (u_.chksumenbl != 0) u_.promdata[fp::xfer::RadioOwnByte] = u_.chksumenbl;
  BusState& s = link_.s;
  auto& a = u_.lastAttempt;
  const std::size_t offset = static_cast<std::uint16_t>(hexaddr - u_.prom_offset);
  a = {};
  a.addr = hexaddr;
  a.nbr = nbr;
  std::copy_n(u_.promdata.begin() + offset, nbr, a.written.begin());
  u_.writingBegan = true;

  for (int attempt = 0; attempt < Attempts; ++attempt) {
    s.command_data[0] = WriteCommand;
    s.command_data[1] = hexaddr >> 8;
    s.command_data[2] = hexaddr & 0xFF;
    std::copy_n(a.written.begin(), nbr, s.command_data.begin() + 3);
    s.data_antal = static_cast<std::uint8_t>(nbr + 3);
    s.data_type = 4;
    send();
    milliseconds(timing_, PauseBeforeReadBackMs);
    a.answered = prom_r8(hexaddr) == 0xFF;
    if (!a.answered) continue;
    std::copy_n(u_.svar_buffer.begin(), nbr, a.readBack.begin());
    if (std::equal(a.written.begin(), a.written.begin() + nbr, u_.svar_buffer.begin())) return 0xFF;
  }
  return 0;
}

// The blocks: offset 0001H alone, then 0003H to 000AH, then every 8-byte block from 0008H on
// that lies wholly inside the image, the last one included. Offsets 0000H (the PROM type) and
// 0002H (the image's check byte) are not written.
std::vector<BurnRun::Block> BurnRun::blocks() const {
  std::vector<Block> b;
  if (u_.nbytes <= BlockSize) return b;
  b.push_back({fp::xfer::RevisionByte, 1});
  if (3 + BlockSize <= u_.nbytes) b.push_back({3, BlockSize});
  for (int t = BlockSize; t + BlockSize <= u_.nbytes; t += BlockSize) b.push_back({static_cast<std::uint16_t>(t), BlockSize});
  return b;
}

// Writes the blocks in order with the progress marks, each verified; stops at the first that
// fails, at F7, or at a fault of the link.
std::uint8_t BurnRun::writeBlocks(const std::vector<Block>& todo) {
  const int markEvery = u_.nbytes == static_cast<int>(fp::xfer::BurnBufferSize) ? 128 : 32;
  drawRuler();
  // The row under the marks tells how far the write is, where the marks leave it free.
  progressRowFree_ = todo.empty() || todo.back().offset / markEvery < static_cast<int>(ScreenCols);
  std::uint8_t result = 0xFF;
  const std::uint64_t started = clock_.nowMs();
  for (std::size_t i = 0; i < todo.size(); ++i) {
    const Block& b = todo[i];
    showProgress("block", static_cast<int>(i), static_cast<int>(todo.size()), started);
    // The marks follow the offset: one per mark interval of the image passed.
    const int from = i == 0 ? -1 : todo[i - 1].offset;
    const int firstMark = from < 0 ? 0 : (from / markEvery + 1) * markEvery;
    for (int m = firstMark; m <= (b.offset == fp::xfer::RevisionByte ? 0 : b.offset); m += markEvery) progressMark();
    // C001H and C003H go together, as one pass of the block loop: the pause comes before C001H.
    if (b.offset != 3 || i == 0) milliseconds(timing_, PauseBeforeBlockMs);
    if (b.offset != 3 || i == 0) {
      pollKey();
      if (u_.stop) return result;
      checkLink();
    }
    result = prom_w8(static_cast<std::uint16_t>(u_.prom_offset + b.offset), b.bytes);
    if (result != 0xFF) return result;
    ++u_.blocksVerified;
    u_.writtenEnd = std::max(u_.writtenEnd, b.offset + b.bytes);
    AdvanceLedger(u_);
  }
  u_.allWritten = result == 0xFF;
  return result;
}

std::uint8_t BurnRun::prom_w2k() { return writeBlocks(blocks()); }

// The image as the radio would hold it once written (its byte 0005H as prom_w8 sends it) is
// compared with the read, block by block.
std::uint8_t BurnRun::prom_changed() {
  if (u_.chksumenbl != 0) u_.promdata[fp::xfer::RadioOwnByte] = u_.chksumenbl;
  const std::vector<Block> all = blocks();
  std::vector<Block> todo;
  for (const Block& b : all) {
    const auto img = u_.promdata.begin() + b.offset;
    const bool inRead = b.offset + b.bytes <= static_cast<int>(fp::PromSize);
    if (!inRead || !std::equal(img, img + b.bytes, u_.readData.begin() + b.offset)) todo.push_back(b);
  }
  u_.blocksInImage = static_cast<int>(all.size());
  u_.blocksDiffered = static_cast<int>(todo.size());
  if (u_.nbytes >= static_cast<int>(fp::PromSize)) {
    listDifferences(u_.promdata, u_.filename);
    // Rows 13 to 18 hold the fields that change; more are summed up on the last of them.
    std::vector<std::string> shown(u_.differences.begin(), u_.differences.end());
    if (u_.differencesTotal > static_cast<std::size_t>(DifferencesRows)) {
      shown.resize(DifferencesRows - 1);
      shown.push_back(std::to_string(u_.differencesTotal) +
                      " fields change in all: promtool diff or promtool history lists every one");
    }
    for (int r = 0; r < DifferencesRows; ++r) {
      const std::size_t i = static_cast<std::size_t>(r);
      con_.vdspls(DifferencesRow + r, DifferencesCol,
                  i < shown.size() ? Escaped(fp::CutRight(shown[i], ScreenCols - DifferencesCol)) : std::string());
      con_.vidclreol();
    }
    u_.differencesShown = !shown.empty();
  }
  if (todo.empty()) {
    u_.allWritten = true;
    return 0xFF;
  }
  return writeBlocks(todo);
}

}  // namespace burn
