// Program-wide state of burnunit: the image, the emulated codeplug, what the radio told us,
// and how the run ended.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "burn/CommandLine.h"
#include "image/Transfer.h"
#include "ledger/Recorder.h"

namespace burn {

constexpr std::uint8_t UvEpromAbove = 0x0F;   // PROM type byte above this: not programmable

// How the run ended: the last message, and the exit code (ExitCode).
enum class RunEnd : std::uint8_t {
  Verified,        // every block written and read back equal
  BlockFailed,     // a block did not verify after 12 attempts
  Stopped,         // F7
  Interrupted,     // an end signal (SIGTERM, SIGINT, SIGHUP)
  NoAnswer,        // a wait of the link or the run ran out
  NothingToWrite,  // the image holds no whole block
  PortFailed,      // COM1 could not be opened, set up or driven
  ReadDone,        // --read: the whole PROM is in the file (and holds the --compare image)
  Differs,         // --read --compare: the radio holds another image
  ReadFailed,      // a PROM read got no right answer
  FileFailed,      // the file of a read could not be written
  Refused,         // another radio, not to be written without asking
  Quit,            // F10, or a message that already took its key (missing file, UV-EPROM)
};

// Exit codes a script can trust.
namespace exitcode {
constexpr int Done = 0, UsageOrFile = 1, Line = 2, Differs = 3, Refused = 4, Interrupted = 5;
}
int ExitCode(RunEnd end, int quitCode);

struct BurnUnit {
  Task task = Task::Write;
  std::string filename;
  std::string readFile;  // --read, --backup: the file the radio's PROM goes into
  std::string compareFile;  // --read --compare: the image the radio is compared with
  std::array<std::uint8_t, fp::PromSize> compareData{};
  bool otherRadio = false;  // --other-radio: another radio is written without asking
  bool headless = false;    // no one to ask: another radio is refused unless otherRadio
  // Set by the program's handler of the end signals; looked at between two exchanges.
  const volatile std::sig_atomic_t* interrupted = nullptr;
  int quitCode = exitcode::Interrupted;  // the exit code of RunEnd::Quit
  std::array<std::uint8_t, fp::xfer::BurnBufferSize> promdata{};
  int nbytes = 0;
  std::uint16_t prom_offset = fp::xfer::RadioBase;  // radio address of promdata[0]
  int portnr = 1;
  std::array<std::uint8_t, 32> codeplugdata{};
  std::array<std::uint8_t, 8> svar_buffer{};
  std::uint16_t is_uvprom = 0;
  std::uint8_t chksumenbl = 0;
  char ynchr = 'N';
  std::uint16_t in_servicemode = 0;
  std::uint16_t stop = 0;

  // The last attempt of a block that did not verify.
  struct Attempt {
    std::uint16_t addr = 0;
    int nbr = 0;
    std::array<std::uint8_t, 8> written{};
    std::array<std::uint8_t, 8> readBack{};
    bool answered = false;
  } lastAttempt;
  bool writingBegan = false;
  bool allWritten = false;  // every block of the image written and verified
  int blocksVerified = 0;
  int writtenEnd = 0;  // the image offset after the last block verified
  std::string noAnswer;  // what did not come
  std::string portProblem;  // PortFailed: "COM1 (/dev/ttyS0) cannot be used: ..."

  // The read of the radio's PROM (--read, --backup).
  std::array<std::uint8_t, fp::PromSize> readData{};
  bool readWhole = false;    // readData holds the radio's whole PROM
  bool identityRead = false; // readData holds at least the radio's identity
  int readingAt = -1;        // the radio address being read, -1 outside the read
  std::string readProblem;   // ReadFailed: what went wrong
  std::string readOutcome;   // the file written and who the radio is
  std::vector<std::string> differences;  // --compare, --changed: where the radio and the image differ
  std::string identityOutcome;           // Refused: why
  int blocksDiffered = 0, blocksInImage = 0;  // --changed
  std::size_t differencesTotal = 0;   // how many fields differ in all (differences holds the first)
  bool differencesShown = false;      // --changed: they stand on rows 13 to 18 during the write
  std::string endText;   // the last message, for the terminal after the screen is given back
  fp::ledger::Recorder ledger;  // the service ledger's record of the run
  // The fleet station: the image is the radio's row's, chosen once the radio is read (sets
  // filename, promdata and nbytes); the reason when the radio is not to be written. The run
  // ends without a key of its own: the station shows how it ended.
  std::function<std::string(std::span<const std::uint8_t> radio, BurnUnit& u)> pickImage;
};

}  // namespace burn
