// Program-wide state of loadlink: the image to send, what the radio told us through the box,
// the answers of the user, and how the run ended.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/Transfer.h"

namespace loadlink {

constexpr std::size_t HeaderSize = 16;
// Header byte 0 (PROM byte C000H) with this bit set: the radio holds an UV-EPROM.
constexpr std::uint8_t UvEpromBit = 0x10;

// How the run ended.
enum class Outcome : std::uint8_t {
  None,          // not yet decided (the missing file, Esc)
  Ok,            // all 128 records taken by the box
  CommFailed,    // a character could not be sent, or the box did not answer as it must
  UvEprom,       // nothing written: the radio's PROM cannot be programmed this way
};

struct LoadLink {
  std::string filename;
  std::array<std::uint8_t, fp::xfer::LinkBufferSize> image{};
  std::array<std::uint8_t, HeaderSize> header{};
  bool pontoII = false;     // yes: PONTO II; no: PONTO III
  bool controlBox = false;  // "Is CB installed ?"
  Outcome outcome = Outcome::None;
  int recordsDone = 0;      // records the box answered with ">"
  std::string endText;      // what went wrong, in a sentence (empty for OK and Esc)
};

}  // namespace loadlink
