// Reading the radio's PROM into a file (--read, and the backup before a write): the PROM's
// 2048 bytes, C000H to C7FFH, in reads of 8 bytes, each taken only as the answer of the right
// check byte (the routine refuses any other) and the right address, a failed read repeated a
// few times. The file is written, under a temporary name and renamed into place, only when
// every byte was read.
#include <algorithm>
#include <cstdio>

#include "burn/BurnRun.h"
#include "image/PromImage.h"
#include "platform/Files.h"

namespace burn {

namespace {
constexpr int BlockSize = 8;
constexpr int PauseBeforeReadMs = 50;  // as before the reads of C000H
constexpr int MarkEvery = 32;          // 64 marks for the 2048 bytes
}  // namespace

void BurnRun::readRadio() {
  con_.vidclr();
  con_.vdspls(20, 10, "F10 = QUIT");
  showHeader("Reading Radio.", static_cast<int>(fp::PromSize), u_.readFile);
  con_.vidsetloc(10, 0);
  const std::uint8_t result = prom_r2k();
  if (u_.stop) quit(RunEnd::Stopped);
  if (result != 0xFF) quit(RunEnd::ReadFailed);
  saveRead();
  if (u_.task == Task::Backup) con_.vidclr();
}

std::uint8_t BurnRun::prom_r2k() {
  drawRuler();
  for (int t = 0; t < static_cast<int>(fp::PromSize); t += BlockSize) {
    if (t % MarkEvery == 0) progressMark();
    pollKey();
    if (u_.stop) return 0;
    checkLink();
    const std::uint16_t addr = u_.prom_offset + t;
    if (!readBlock(addr)) {
      char why[120];
      std::snprintf(why, sizeof why, "The radio gave no right answer to the read of %04XH in %d attempts.", addr,
                    ReadAttempts);
      u_.readProblem = why;
      return 0;
    }
    std::copy(u_.svar_buffer.begin(), u_.svar_buffer.end(), u_.readData.begin() + t);
  }
  u_.readingAt = -1;
  return 0xFF;
}

bool BurnRun::readBlock(std::uint16_t hexaddr) {
  u_.readingAt = hexaddr;
  for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
    milliseconds(timing_, PauseBeforeReadMs);
    if (prom_r8(hexaddr) == 0xFF) return true;
    checkLink();
  }
  return false;
}

void BurnRun::saveRead() {
  const plat::Bytes bytes(u_.readData.begin(), u_.readData.end());
  const plat::FileResult w = plat::WriteFileAtomic(u_.readFile, bytes);
  if (!w.ok) {
    u_.readProblem = u_.readFile + " cannot be written: " + w.error + ".";
    quit(RunEnd::ReadFailed);
  }
  u_.readOutcome = std::string(u_.task == Task::Read ? "The" : "the") + " radio's PROM (C000H to C7FFH) is in " +
                   u_.readFile + ": " + std::string(fp::xfer::ReadChecksumVerdict(u_.readData)) + ".";
}

}  // namespace burn
