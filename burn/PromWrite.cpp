#include <algorithm>

#include "burn/BurnRun.h"

namespace burn {

namespace {
constexpr std::uint8_t WriteCommand = 0x08;
constexpr int BlockSize = 8;
constexpr int PauseBeforeBlockMs = 30, PauseBeforeReadBackMs = 50;
constexpr std::uint8_t ProgressMark = 0xFE, RulerArrow = 0x19;
constexpr int RulerGap = 62;
}  // namespace

// The progress ruler at the cursor: two down arrows 63 columns apart; the marks go below.
void BurnRun::drawRuler() {
  con_.vdspc(RulerArrow);
  con_.vdspnc(RulerGap, ' ');
  con_.vdspc(RulerArrow);
  con_.vdsps("\r\n");
}

void BurnRun::progressMark() { con_.vdspc(ProgressMark); }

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
std::uint8_t BurnRun::prom_w2k() {
  const int markEvery = u_.nbytes == static_cast<int>(fp::xfer::BurnBufferSize) ? 128 : 32;
  drawRuler();
  std::uint8_t result = 0;
  int t = 0;
  while (u_.nbytes > BlockSize && t + BlockSize <= u_.nbytes) {
    if (t % markEvery == 0) progressMark();
    const bool first = t == 0;
    milliseconds(timing_, PauseBeforeBlockMs);
    pollKey();
    if (u_.stop) return result;
    checkLink();
    if (first) {
      result = prom_w8(u_.prom_offset + fp::xfer::RevisionByte, 1);
      if (result != 0xFF) return result;
      ++u_.blocksVerified;
      u_.writtenEnd = fp::xfer::RevisionByte + 1;
      if (3 + BlockSize > u_.nbytes) break;  // no whole block at 0003H
      result = prom_w8(u_.prom_offset + 3, BlockSize);
    } else {
      result = prom_w8(u_.prom_offset + t, BlockSize);
    }
    if (result != 0xFF) return result;
    ++u_.blocksVerified;
    u_.writtenEnd = (first ? 3 : t) + BlockSize;
    t += BlockSize;
  }
  u_.allWritten = result == 0xFF;
  return result;
}

}  // namespace burn
