// What burnunit and loadlink call: once before a read, backup or write, once after it. All the
// ledger's work on the transfer's thread happens in these two calls; between two blocks the
// transfer only publishes how far it got (advanced(): an atomic store), which the ledger's own
// thread writes into the record now and then.
//
// A ledger that fails (cannot be opened, a full disk, locked past its timeout, the server gone)
// is told before the transfer begins: the program asks whether to go on without the record.
// Headless, the option --no-ledger-ok goes on and its absence refuses. The transfer's own
// result is never lost to the ledger: a record that cannot be completed at the end is kept in a
// pending file, said in the end text, and completed from it at the next start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ledger/Ledger.h"
#include "ledger/Progress.h"

namespace fp::ledger {

inline constexpr std::string_view GoOnOption = "--no-ledger-ok";

struct Start {
  Kind kind = Kind::Write;
  std::string program;     // "burnunit"
  std::string port;        // "/dev/ttyS0", "unix:/tmp/com1"
  std::string device;      // "control box", "PONTO box"
  std::string imageFile;   // the image to write (Write, Backup)
  std::string readFile;    // where the radio's PROM goes (Read, Backup)
  std::span<const std::uint8_t> image;  // the image file's bytes (Write, Backup)
  ProgressText progress;   // the text of how far a write got, from the number advanced() takes;
                           // none: nothing is written between begin and end
};

struct End {
  Outcome outcome = Outcome::Failed;
  std::string reason;      // the program's own words
  std::string lastBlock;   // how far a write got: "block C3F0H" ...
  std::string device;      // when known only now ("PONTO III"); empty keeps the start's
  std::span<const std::uint8_t> read;  // the radio's PROM, when it was read whole
  // The radio's identity as read before a write (2048 bytes; FFH where not read), when it was.
  std::span<const std::uint8_t> radio;
};

class Recorder {
 public:
  // Shows the lines and asks the question; true for yes.
  using Ask = std::function<bool(const std::string& problem, const std::string& question)>;

  // The command line without the ledger's own option (which it remembers); `headless` says
  // that no one can be asked.
  std::vector<std::string> takeOptions(std::vector<std::string> args, bool headless);
  // The fleet station's transfer: the fleet's name goes into the record begun next.
  void forFleet(std::string name) { fleet_ = std::move(name); }

  // Records the transfer as begun. false: the user (or the missing option) said not to go on
  // without the record; refusal() says why.
  bool begin(const Start& s, const Ask& ask);
  // How far the write got now (0: nothing yet), for the ledger's thread to write into the
  // record. Costs the caller one atomic store.
  void advanced(std::int64_t value) noexcept {
    if (progress_) progress_->publish(value);
  }
  // Completes the record (once; later calls do nothing). Never throws.
  void end(const End& e);

  bool recording() const { return begun_; }
  // How long the transfer took as its record says (-1 before its end): the one time a radio's
  // transfer is told by, on a station's table, after a restart and in fleet status alike.
  std::int64_t durationMs() const { return ended_ ? record_.durationMs : -1; }
  std::int64_t recordId() const { return record_.id; }
  const std::string& refusal() const { return refusal_; }
  // For the end text: why this transfer is not (wholly) in the ledger; empty when it is.
  const std::string& note() const { return note_; }

 private:
  std::unique_ptr<Ledger> ledger_;
  std::unique_ptr<Progress> progress_;
  Record record_;
  Bytes written_;  // the image the begun record names, for an end that must make it again
  std::string setting_, fleet_;
  bool begun_ = false, ended_ = false;
  bool headless_ = false, goOnWithout_ = false;
  std::string refusal_, note_;
};

// The order file of an image: the .DTA of the same name beside it, found whatever its case;
// "" when there is none.
std::string OrderFileOf(const std::string& imageFile);

}  // namespace fp::ledger
