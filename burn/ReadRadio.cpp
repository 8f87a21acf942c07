// Reading the radio's PROM (--read, the backup before a write, --changed): the PROM's 2048
// bytes, C000H to C7FFH, in reads of 8 bytes, each taken only as the answer of the right check
// byte (the routine refuses any other) and the right address, a failed read repeated a few
// times. A read follows the last one at once: the 50 ms after raising DTR for the read command
// is the only pause, and the radio's answer comes within it. The file is written only when
// every byte was read. Before a write, who the radio is, beside the image.
#include <algorithm>
#include <cstdio>

#include "burn/BurnRun.h"
#include "burn/RadioCompare.h"
#include "image/ImageFile.h"
#include "image/RadioIdentity.h"
#include "text/TextFit.h"

namespace burn {

namespace {
constexpr int BlockSize = 8;
constexpr int MarkEvery = 32;          // 64 marks for the 2048 bytes
constexpr int RadioRow = 7, ImageRow = 8, IdentityCol = 5;
constexpr int ReasonRow = 12, QuestionRow = 14, QuestionCol = 10;
constexpr std::size_t ShownDifferences = 8;  // lines of differences in the outcome
constexpr std::size_t ScreenCols = 80;

std::string Capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}
}  // namespace

void BurnRun::readRadio() {
  con_.vidclr();
  con_.vdspls(20, 10, "F10 = QUIT");
  // Into the backup file where there is one; --changed alone reads the radio to compare it.
  showHeader(u_.readFile.empty() ? "Reading Radio, to compare it with the image." : "Reading Radio.",
             static_cast<int>(fp::PromSize), u_.readFile);
  con_.vidsetloc(10, 0);
  const std::uint8_t result = prom_r2k();
  if (u_.stop) quit(RunEnd::Stopped);
  if (result != 0xFF) quit(RunEnd::ReadFailed);
  u_.readWhole = true;
  if (!u_.readFile.empty()) saveRead();
  if (u_.task != Task::Read) con_.vidclr();
}

std::uint8_t BurnRun::prom_r2k() {
  drawRuler();
  progressRowFree_ = true;  // 64 marks
  const std::uint64_t started = clock_.nowMs();
  constexpr int Reads = static_cast<int>(fp::PromSize) / BlockSize;
  for (int t = 0; t < static_cast<int>(fp::PromSize); t += BlockSize) {
    showProgress("read", t / BlockSize, Reads, started);
    if (t % MarkEvery == 0) progressMark();
    pollKey();
    if (u_.stop) return 0;
    checkLink();
    if (!readBlock(static_cast<std::uint16_t>(u_.prom_offset + t))) return 0;
    std::copy(u_.svar_buffer.begin(), u_.svar_buffer.end(), u_.readData.begin() + t);
  }
  u_.readingAt = -1;
  return 0xFF;
}

bool BurnRun::readBlock(std::uint16_t hexaddr) {
  u_.readingAt = hexaddr;
  for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
    if (prom_r8(hexaddr) == 0xFF) return true;
    checkLink();
  }
  char why[120];
  std::snprintf(why, sizeof why, "The radio gave no right answer to the read of %04XH in %d attempts.", hexaddr,
                ReadAttempts);
  u_.readProblem = why;
  return false;
}

void BurnRun::saveRead() {
  fp::PromImage read;
  std::copy(u_.readData.begin(), u_.readData.end(), read.bytes.begin());
  const plat::FileResult w = fp::WriteImageFile(u_.readFile, read);
  if (!w.ok) {
    u_.readProblem = u_.readFile + " cannot be written: " + w.error + ".";
    quit(RunEnd::FileFailed);
  }
  const fp::xfer::RadioIdentity id = fp::xfer::IdentityOf(u_.readData);
  u_.readOutcome = std::string(u_.task == Task::Read ? "The" : "the") + " radio's PROM (C000H to C7FFH) is in " +
                   u_.readFile + "; the radio is " + fp::xfer::DescribeIdentity(id) + ".";
}

RunEnd BurnRun::compareRead() {
  if (u_.compareFile.empty()) return RunEnd::ReadDone;
  listDifferences(u_.compareData, u_.compareFile);
  return u_.differences.empty() ? RunEnd::ReadDone : RunEnd::Differs;
}

// Where the radio (readData) and an image differ, the first few lines of it.
void BurnRun::listDifferences(std::span<const std::uint8_t> image, const std::string& name) {
  u_.differences = RadioDifferences(u_.readData, image.first(fp::PromSize), name);
  u_.differencesTotal = u_.differences.size();
  if (u_.differences.size() > ShownDifferences) {
    const std::size_t more = u_.differences.size() - ShownDifferences + 1;
    u_.differences.resize(ShownDifferences - 1);
    u_.differences.push_back("and " + std::to_string(more) + " more.");
  }
}

// The identity's bytes of the radio into readData: the reads of C000H gave 0000H-0007H; the
// rest are read here, 8 bytes a read.
void BurnRun::readIdentity() {
  for (const fp::xfer::IdentityRange& r : fp::xfer::IdentityRanges) {
    for (int at = r.first & ~(BlockSize - 1); at < r.first + r.size; at += BlockSize) {
      if (at == 0) continue;
      pollKey();
      if (!readBlock(static_cast<std::uint16_t>(u_.prom_offset + at))) quit(RunEnd::ReadFailed);
      std::copy(u_.svar_buffer.begin(), u_.svar_buffer.end(), u_.readData.begin() + at);
    }
  }
  u_.readingAt = -1;
}

void BurnRun::checkIdentity() {
  if (u_.task == Task::Write) readIdentity();  // a backup or --changed has read the whole PROM
  u_.identityRead = true;
  using namespace fp::xfer;
  const RadioIdentity radio = IdentityOf(u_.readData);
  const RadioIdentity image = IdentityOf(std::span<const std::uint8_t>(u_.promdata.data(), fp::PromSize));
  con_.vdspls(RadioRow, IdentityCol, Escaped(fp::CutLeft("Radio: " + DescribeIdentity(radio), ScreenCols - IdentityCol)));
  con_.vidclreol();
  con_.vdspls(ImageRow, IdentityCol, Escaped(fp::CutLeft("Image: " + DescribeIdentity(image), ScreenCols - IdentityCol)));
  con_.vidclreol();
  // An image that ends before the identity's last byte leaves the radio's serial number and
  // type digits as they are: nothing to ask.
  const auto& last = IdentityRanges[std::size(IdentityRanges) - 1];
  if (u_.nbytes < last.first + last.size) return;
  const IdentityMatch match = MatchIdentity(radio, image);
  if (match == IdentityMatch::Blank || match == IdentityMatch::Same || u_.otherRadio) return;
  const std::string reason = MismatchReason(match, radio, image);
  if (!u_.headless) {
    // The reason whole, from its first word (what is wrong), on the rows above the question.
    const std::vector<std::string> why = fp::WrapWords(Capitalised(reason) + ".", ScreenCols - QuestionCol);
    for (int r = ReasonRow; r < QuestionRow; ++r) {
      const std::size_t i = static_cast<std::size_t>(r - ReasonRow);
      con_.vdspls(r, QuestionCol, i < why.size() ? Escaped(why[i]) : std::string());
      con_.vidclreol();
    }
    con_.vdspls(QuestionRow, QuestionCol, "write anyway? (y/N) ");
    const char answer = con_.fldyn('N');
    if (u_.stop) quit(RunEnd::Stopped);
    if (answer == 'Y') {
      for (int r = ReasonRow; r <= QuestionRow; ++r) {
        con_.vdspls(r, 0, "");
        con_.vidclreol();
      }
      return;
    }
  }
  u_.identityOutcome = "Refused: " + reason + ". Nothing was written" +
                       (u_.headless ? std::string("; --other-radio writes it anyway.") : std::string("."));
  quit(RunEnd::Refused);
}

}  // namespace burn
