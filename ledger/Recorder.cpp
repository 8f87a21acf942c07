#include "ledger/Recorder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ledger/Pending.h"
#include "ledger/Process.h"
#include "ledger/Sha256.h"
#include "platform/Files.h"
#include "text/Revision.h"

namespace fp::ledger {
namespace {

// An empty path stays empty instead of turning into the working directory, and a path that cannot
// be resolved is kept as given.
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(plat::FindFile(path).value_or(path), ec);
  return ec ? path : p.lexically_normal().string();
}

// Ends a message with exactly one full stop, so that sentences can be joined: "disk full. ." and
// "disk full" both give "disk full.".
std::string Ended(std::string s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  return s + ".";
}

}  // namespace

std::string OrderFileOf(const std::string& imageFile) {
  if (imageFile.empty()) return {};
  std::filesystem::path p(imageFile);
  p.replace_extension(".DTA");
  const std::optional<std::string> found = plat::FindFile(p.string());
  return found ? Absolute(*found) : std::string();
}

std::vector<std::string> Recorder::takeOptions(std::vector<std::string> args, bool headless) {
  headless_ = headless;
  // The search skips the program name in args[0]; the empty check keeps the start from passing
  // end().
  const auto at = std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), std::string(GoOnOption));
  if (at != args.end()) {
    goOnWithout_ = true;
    args.erase(at);
  }
  return args;
}

bool Recorder::begin(const Start& s, const Ask& ask) {
  setting_ = LedgerSetting();
  if (IsOff(setting_)) return true;
  std::string problem;
  try {
    ledger_ = OpenLedger(setting_);
    Record& r = record_;
    r.kind = s.kind;
    r.startedMs = NowMs();
    r.program = s.program;
    r.version = std::string(Revision);
    r.port = s.port;
    r.device = s.device;
    r.user = UserName();
    r.host = HostName();
    r.process = ProcessToken();
    r.imageFile = Absolute(s.imageFile);
    r.orderFile = OrderFileOf(s.imageFile);
    r.readFile = Absolute(s.readFile);
    r.fleet = fleet_;
    std::vector<Bytes> images;
    if (!s.image.empty()) {
      images.emplace_back(s.image.begin(), s.image.end());
      written_ = images.back();
      r.writtenDigest = Sha256Hex(s.image);
      TakeIdentity(r, s.image);
    }
    // Ends kept from earlier runs go in first, so that only what has none is marked interrupted.
    try {
      CompletePending(*ledger_, setting_);
    } catch (const std::exception&) {
      // Left for the next start; this transfer's own record is what counts now.
    }
    ledger_->markInterrupted(r.host, r.startedMs);
    r.id = ledger_->begin(r, images);
    begun_ = true;
    try {
      if (s.progress) progress_ = std::make_unique<Progress>(setting_, r.id, s.progress);
    } catch (const std::system_error&) {
      // No thread to be had: the record then says how far the write got only at its end.
    }
    return true;
  } catch (const Error& e) {
    problem = WithoutSecrets(e.what(), setting_);
  } catch (const std::exception& e) {
    problem = WithoutSecrets(setting_ + ": " + e.what(), setting_);
  }
  ledger_.reset();
  const std::string told = "The service ledger cannot record this transfer: " + Ended(problem);
  if (goOnWithout_ || (!headless_ && ask && ask(told, "Go on without the record? (y/n)"))) {
    note_ = "Not recorded in the service ledger: " + Ended(problem);
    return true;
  }
  refusal_ = told + (headless_ ? std::string(" Nothing was sent; ") + std::string(GoOnOption) +
                                     " goes on without the record."
                               : std::string(" Nothing was sent."));
  return false;
}

void Recorder::end(const End& e) {
  if (!begun_ || ended_) return;
  ended_ = true;
  progress_.reset();
  Record& r = record_;
  r.endedMs = NowMs();
  r.durationMs = std::max<std::int64_t>(0, r.endedMs - r.startedMs);
  r.outcome = e.outcome;
  r.reason = e.reason;
  r.lastBlock = e.lastBlock;
  if (!e.device.empty()) r.device = e.device;
  std::vector<Bytes> images;
  if (!e.read.empty()) {
    images.emplace_back(e.read.begin(), e.read.end());
    r.readDigest = Sha256Hex(e.read);
    if (r.writtenDigest.empty()) TakeIdentity(r, e.read);
  }
  if (!r.writtenDigest.empty()) TakeRadioIdentity(r, e.radio.empty() ? e.read : e.radio);
  // An SQLite file removed or replaced during the run would still take the end on the old
  // connection, into a file no one reads again: the end goes in on a connection to the file
  // that has the ledger's name now.
  if (!IsPostgres(setting_)) ledger_.reset();
  // Once more on a new connection when the first attempt fails (a server restarted meanwhile).
  std::string failure;
  bool lost = false;  // the ledger no longer holds the begun record
  for (int attempt = 0; attempt < 2 && !lost; ++attempt) {
    try {
      if (!ledger_) ledger_ = OpenLedger(setting_);
      if (ledger_->complete(r, images) || HoldsRecord(*ledger_, r)) return;  // or ended already
      lost = true;
      failure = ledger_->where() + " no longer holds it: the file was removed or replaced during the run";
    } catch (const std::exception& x) {
      ledger_.reset();
      failure = WithoutSecrets(x.what(), setting_);
    }
  }
  // A record the ledger lost is kept whole, with the image written, and made again from the file.
  if (lost && !written_.empty()) images.push_back(written_);
  std::string why;
  const std::string kept = KeepPending(setting_, r, images, why);
  note_ = "The service ledger could not complete record ";
  note_.append(std::to_string(r.id)).append(": ").append(Ended(failure));
  if (!kept.empty())
    note_.append(lost ? " The record is kept in " : " Its end is kept in ").append(kept).append(" and goes into the ledger at the next start;");
  else
    note_.append(" Nor could its end be kept (").append(why).append("): it shows as interrupted from the next start on;");
  note_.append(" the transfer itself ended as said here.");
}

}  // namespace fp::ledger
