// The service ledger: every read, backup and write of a radio, kept by burnunit and loadlink,
// with the images written and read (stored once each, by SHA-256 digest) and the radio's
// identity as the image holds it. One interface, two homes for it:
//
//   RZN_LEDGER unset or empty   $XDG_DATA_HOME/rzn6000/ledger.sqlite (~/.local/share/...)
//   RZN_LEDGER=PATH             an SQLite file (WAL, busy timeout, one transaction a record,
//                               synced before the transfer goes on)
//   RZN_LEDGER=postgresql://... a PostgreSQL database that many benches share (also postgres://)
//   RZN_LEDGER=off              no ledger
//
// A record is written twice: begun before the first byte goes to the radio, completed after
// the last. In between, the transfer only publishes how far it got; a thread of the ledger's own
// writes that into the record now and then. A record left begun (a power cut, kill -9) is marked
// interrupted by the next program that opens the ledger on that machine, once the program that
// began it is gone; it then says how far the write got. The schema has a version and is migrated forward on opening;
// a file that is not a ledger, or one of a newer release, is reported and left as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fp::ledger {

inline constexpr int SchemaVersion = 4;

// What went wrong with the ledger itself, in words for the screen ("/home/x/ledger.sqlite:
// database is locked (waited 5 s)").
struct Error : std::runtime_error {
  explicit Error(const std::string& what, bool damagedFile = false) : std::runtime_error(what), damaged(damagedFile) {}
  bool damaged;  // the database itself is damaged (its pages, its schema), not just out of reach
};

enum class Kind : std::uint8_t { Read, Backup, Write };
enum class Outcome : std::uint8_t {
  Begun,        // under way, or its program was ended before it could say
  Done,         // a read: the whole PROM is in the file; a write not read back (loadlink without
                //   --verify): every record taken
  Verified,     // a write (or a backup's write): every block or record taken and verified
  Failed,       // ended with a reason; the radio holds what it held, or a block did not verify
  Interrupted,  // the write began and stopped before its end: the radio holds a partial image
};

std::string_view KindText(Kind k);        // "read", "backup", "write"
std::string_view OutcomeText(Outcome o);  // "begun", "done", "verified", "failed", "interrupted"
std::optional<Kind> KindFromText(std::string_view s);
std::optional<Outcome> OutcomeFromText(std::string_view s);

using Bytes = std::vector<std::uint8_t>;

struct Record {
  std::int64_t id = 0;
  Kind kind = Kind::Write;
  std::int64_t startedMs = 0;  // milliseconds since 1970 (UTC)
  std::int64_t endedMs = 0;    // 0 while begun
  std::string program, version;
  std::string port, device;    // "/dev/ttyUSB0", "control box" / "PONTO II" / "PONTO III"
  std::string user, host;
  std::string process;         // who began it: boot id, process id and its start time
  std::string orderFile, imageFile, readFile;
  std::string writtenDigest, readDigest;  // "" where none
  std::string radioType;       // the type digits 07DEH-07DFH as "66 64"
  std::string fnr;             // the serial number 07CCH-07D7H, blanks at the end dropped
  int prodYear = -1, prodWeek = -1;
  Outcome outcome = Outcome::Begun;
  std::string reason;          // why it failed or stopped, as the program said it
  std::string lastBlock;       // how far a write got: "block C3F0H", "record 41"
  std::int64_t durationMs = -1;
  std::string fleet;           // the fleet a station wrote the radio for; "" outside a station
  // Where a write went into a radio that was not the image's own (--other-radio, "write
  // anyway"): radioType and fnr are the radio's as read before the write, these the image's.
  // "" otherwise.
  std::string imageType, imageFnr;
};

struct Filter {
  std::string fnr;      // exactly this serial number
  std::string type;     // type digits, "66 64" or "6664"
  std::string fleet;    // exactly this fleet's name
  std::int64_t sinceMs = 0;
  std::optional<Outcome> outcome;
  std::optional<std::int64_t> id;
  std::size_t limit = 0;  // 0: all
  bool oldestFirst = false;
  // Only what a line of the listing shows (id, kind, start, program, outcome, type, Fnr, the
  // files, reason, last block, fleet and the image's Fnr); the other fields read empty. A long listing reads faster.
  bool lineOnly = false;
};

struct ImageCheck {
  std::string digest;
  std::size_t size = 0;
  bool ok = false;  // the bytes give their digest
};

// One ledger, opened. Every call may throw Error.
class Ledger {
 public:
  virtual ~Ledger() = default;
  // Where it is, for messages: the file, or the database without its password.
  virtual std::string where() const = 0;
  // Records the transfer as begun (and the images it names) in one transaction, synced;
  // gives its id.
  virtual std::int64_t begin(const Record& r, std::span<const Bytes> images) = 0;
  // Completes a record not yet ended (begun, or marked interrupted meanwhile) in one
  // transaction; false when it was ended already or is not there. A record that names its
  // process completes only the record that process began at that time (not another of its id).
  virtual bool complete(const Record& r, std::span<const Bytes> images) = 0;
  // How far a write under way got, into its begun record, in one small transaction.
  virtual void progress(std::int64_t id, const std::string& lastBlock) = 0;
  // Marks the begun records of this host whose program is gone as interrupted; how many.
  virtual int markInterrupted(const std::string& host, std::int64_t nowMs) = 0;
  virtual std::vector<Record> history(const Filter& f) = 0;
  // The same records handed one at a time to `record` as they are read (valid for the call):
  // what a long listing uses, at the memory of one record.
  virtual void each(const Filter& f, const std::function<void(const Record&)>& record) = 0;
  virtual std::optional<Bytes> image(const std::string& digest) = 0;
  // The one digest that starts with `prefix` (8 hex digits at least); "" when none or several.
  virtual std::string findDigest(const std::string& prefix) = 0;
  // Every stored image against its digest, and the database's own check ("ok" or what it found).
  virtual std::vector<ImageCheck> checkImages() = 0;
  virtual std::string integrity() = 0;
  virtual int schemaVersion() = 0;
};

// The ledger setting: RZN_LEDGER, or the default file when it is unset or empty.
std::string LedgerSetting();
// The default file: $XDG_DATA_HOME/rzn6000/ledger.sqlite, else ~/.local/share/rzn6000/ledger.sqlite.
std::string DefaultLedgerPath();
bool IsOff(const std::string& setting);
// The setting as it may be shown: every password in it (a URL's user information, a
// "password" parameter, a key word string's password=) as "***". Everything that names a
// setting on a screen, in a message or on standard output shows this.
std::string ShownSetting(std::string_view setting);
// `text` (a message that may quote the setting) with the setting's passwords as "***".
std::string WithoutSecrets(std::string text, std::string_view setting);
bool IsPostgres(const std::string& setting);

// Opens (and makes, where missing: the folder, the file, the schema) the ledger a setting
// names. Throws Error.
std::unique_ptr<Ledger> OpenLedger(const std::string& setting);

// Identity, version, user and host of a record from the images it names.
void TakeIdentity(Record& r, std::span<const std::uint8_t> image);
// The radio's identity as read before a write (`radio`: a PROM's 2048 bytes, those of the
// identity read) into a record that holds the image's: the radio's type and serial number
// become the record's, the image's move to imageType and imageFnr where they differ. A blank
// radio keeps the image's.
void TakeRadioIdentity(Record& r, std::span<const std::uint8_t> radio);

std::int64_t NowMs();

// Type digits as the ledger keeps them: "6664" or "66 64" gives "66 64".
std::string TypeText(const std::string& digits);

}  // namespace fp::ledger
