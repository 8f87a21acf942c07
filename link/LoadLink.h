// Program-wide state of loadlink: the image to send, what the radio told us through the box,
// the answers of the user, and how the run ended.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "image/PontoModel.h"
#include "image/Transfer.h"
#include "ledger/Recorder.h"

namespace loadlink {

constexpr std::size_t HeaderSize = 16;
// Header byte 0 (PROM byte C000H) with this bit set: the radio holds an UV-EPROM.
constexpr std::uint8_t UvEpromBit = 0x10;

// How the run ended, and the exit code each end gives.
enum class Outcome : std::uint8_t {
  None,          // not yet decided
  Ok,            // all 128 records taken by the box (verified with --verify); the read done
  FileFault,     // an image that cannot be read, a file that cannot be written, the command line
  CommFailed,    // the port, a character that could not be sent, a box that did not answer as it must
  Differs,       // the radio does not hold the image (--compare), or --verify could not mend it
  UvEprom,       // nothing written: the radio's PROM cannot be programmed this way
  OtherRadio,    // nothing written: the radio is another one than the image is for
  Interrupted,   // Esc
};
int ExitCode(Outcome o);

// What the run does: write an image (the program's one argument, or TEMP.OBJ), read the
// radio's PROM into a file, read it into a file and then write an image, or write an image
// and read it back.
enum class Mode : std::uint8_t { Write, Read, Backup, Verify };

struct LoadLink {
  Mode mode = Mode::Write;
  std::string filename;     // the image to write, or to compare the radio with (--read --compare)
  std::string readFile;     // where the radio's PROM goes (--read, --backup)
  bool otherRadio = false;  // --other-radio: write into another radio than the image's, unasked
  bool headless = false;    // no one to ask: a question that decides whether to write refuses
  const volatile std::sig_atomic_t* endSignal = nullptr;  // set by an end signal: stop as Esc does
  std::array<std::uint8_t, fp::xfer::LinkBufferSize> prom{};  // the radio's PROM as read
  bool promRead = false;    // prom holds all 2048 bytes, written to readFile
  std::string readText;     // the outcome of the read: the file and what the radio holds
  std::string doneText;     // the outcome of a write that went through: how many records
  std::vector<std::string> differences;  // the radio against the image, one line a field
  std::array<std::uint8_t, fp::xfer::LinkBufferSize> image{};
  bool imageLoaded = false;
  std::array<std::uint8_t, HeaderSize> header{};
  std::array<std::uint8_t, 16> serialStart{};    // the radio's 07C0H-07CFH, the serial number's start,
  std::array<std::uint8_t, 16> identityBytes{};  // and 07D0H-07DFH, read before writing
  bool identityRead = false;                     // both, and the header, were read (not for a backup)
  std::string identityText; // the radio's identity beside the image's
  fp::xfer::PontoModel model = fp::xfer::PontoModel::PontoIII;
  bool controlBox = false;  // "Is CB installed ?"
  Outcome outcome = Outcome::None;
  int recordsDone = 0;      // records the box answered with ">"
  int recordsMended = 0;    // --verify: records written again after the read back
  std::string endText;      // what went wrong, in a sentence (empty for OK and Esc)
  std::string traceText;    // the trace file (RZN_TRACE) could not be written: why
  std::string imageNote;    // the image file is shorter than the PROM: what is sent for the rest
  fp::ledger::Recorder ledger;  // the service ledger's record of the run
  // The fleet station: the image is the radio's row's, picked once the radio's identity is read
  // (given the bytes read, FFH elsewhere; sets filename and image); the sentence why the radio
  // is not written. The box model is asked once a station (modelKnown), and the run ends
  // without a key of its own: the station shows how it ended.
  std::function<std::string(std::span<const std::uint8_t> seen, LoadLink& ll)> pickImage;
  bool modelKnown = false;
};

}  // namespace loadlink
