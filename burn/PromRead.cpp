#include "burn/BurnRun.h"

namespace burn {

namespace {
constexpr std::uint8_t ReadAnswer = promread::AnswerCode, BlockSize = promread::Bytes;
constexpr int CommandFrameType = promread::FrameType;
constexpr int ReadAnswerCount = promread::AnswerCount;
}  // namespace

// Reads 8 PROM bytes into svar_buffer; FFH when the matching answer came within the bound.
std::uint8_t BurnRun::prom_r8(std::uint16_t hexaddr) {
  BusState& s = link_.s;
  const std::uint8_t hi = hexaddr >> 8, lo = hexaddr & 0xFF;
  PreparePromRead(s, hexaddr);
  send();

  const std::uint64_t deadline = clock_.nowMs() + PromReadBoundMs;
  auto skip = [&](int n) {
    for (int i = 0; i < n; ++i) s.upd_rptr();
  };
  for (;;) {
    if (!link_.waitUntil([&] { return !s.rxEmpty(); }, deadline)) {
      checkLink();
      return 0;
    }
    pollKey();
    const int n = s.atRead();
    s.upd_rptr();
    const int t = s.atRead();
    s.upd_rptr();
    if (t != CommandFrameType || n == 0) {
      skip(n);
      continue;
    }
    const std::uint8_t code = s.atRead();
    s.upd_rptr();
    if (code != ReadAnswer) {
      skip(n - 1);
      continue;
    }
    if (n != ReadAnswerCount) {  // an answer of another length is not read past its end
      skip(n - 1);
      return 0;
    }
    const std::uint8_t ah = s.atRead();
    s.upd_rptr();
    const std::uint8_t al = s.atRead();
    s.upd_rptr();
    if (ah != hi || al != lo) {
      skip(BlockSize);
      return 0;
    }
    for (std::uint8_t& b : u_.svar_buffer) {
      b = s.atRead();
      s.upd_rptr();
    }
    return 0xFF;
  }
}

}  // namespace burn
