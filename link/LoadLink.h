// Program-wide state of loadlink: the image to send, what the radio told us through the box,
// the answers of the user, and how the run ended.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/Transfer.h"
#include "ledger/Recorder.h"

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

// What the run does: write an image (the program's one argument, or TEMP.OBJ), read the
// radio's PROM into a file, or read it into a file and then write an image.
enum class Mode : std::uint8_t { Write, Read, Backup };

struct LoadLink {
  Mode mode = Mode::Write;
  std::string filename;     // the image to write
  std::string readFile;     // where the radio's PROM goes (--read, --backup)
  std::array<std::uint8_t, fp::xfer::LinkBufferSize> prom{};  // the radio's PROM as read
  bool promRead = false;    // prom holds all 2048 bytes, written to readFile
  std::string readText;     // the outcome of the read: the file and whether its bytes add up
  std::array<std::uint8_t, fp::xfer::LinkBufferSize> image{};
  std::array<std::uint8_t, HeaderSize> header{};
  bool pontoII = false;     // yes: PONTO II; no: PONTO III
  bool controlBox = false;  // "Is CB installed ?"
  Outcome outcome = Outcome::None;
  int recordsDone = 0;      // records the box answered with ">"
  std::string endText;      // what went wrong, in a sentence (empty for OK and Esc)
  std::string traceText;    // the trace file (RZN_TRACE) could not be written: why
  std::string imageNote;    // the image file is shorter than the PROM: what is sent for the rest
  fp::ledger::Recorder ledger;  // the service ledger's record of the run
};

}  // namespace loadlink
