// Fuzz target of the terminal key decoder: any bytes decode without a fault, the same keys
// come out however the reads split them, and nothing stays held after the flush.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "platform/KeyDecoder.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the terminal's character set and the size of the reads.
  const bool utf8 = size == 0 || (data[0] & 1) == 0;
  const std::size_t chunk = size == 0 ? 1 : 1 + (data[0] >> 1) % 8;

  const std::deque<plat::Key> whole = plat::DecodeKeys(bytes, utf8);
  plat::KeyDecoder d(utf8);
  std::deque<plat::Key> pieces;
  for (std::size_t at = 0; at < size; at += chunk) {
    d.feed(bytes.substr(at, chunk));
    while (auto k = d.next()) pieces.push_back(*k);
  }
  d.flush();
  while (auto k = d.next()) pieces.push_back(*k);
  if (d.pending()) Fail("bytes held after the flush");
  if (pieces != whole) Fail("the keys depend on how the reads split the bytes");
  if (whole.size() > size) Fail("more keys than bytes");
  return 0;
}
