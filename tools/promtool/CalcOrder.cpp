/*
 * Takes one order from its file to its image. RunOrder copies the prepared defaults, lets the
 * reader put the file's values over them, runs the calculation and writes the result. The reader's
 * conversion errors and the calculation's output land in one list of entries, which is counted
 * before anything is written. Each way out leaves a status, with a reason unless the image was
 * written. The settings are only read here, so threads can share them once Prepare has run.
 */
#include "CalcOrder.h"

#include <sys/stat.h>

#include <filesystem>

#include "image/ImageFile.h"
#include "orderdata/OrderFile.h"
#include "orderdata/OrderRecord.h"
#include "platform/Files.h"
#include "promcalc/PromCalculation.h"

namespace promtool {
namespace {

constexpr std::string_view ValuErrText = "ValuErr: a number of the order does not convert, 0 is used";

// Keeps the calculation's output as entries; questions are answered from the settings.
class CollectingReporter : public fp::Reporter {
 public:
  // Keeps a reference to the entries, which must outlive the reporter; crystal and progress are
  // copied.
  CollectingReporter(std::vector<CalcEntry>& entries, const CalcSettings& settings)
      : entries_(entries), crystal_(settings.crystal), progress_(settings.progress) {}

  void clearScreen() override {}
  void write(std::string_view text) override {
    // Text without a line end waits in partial_ until line() completes it: write("a"), write("b"),
    // line("c") give one entry "abc".
    if (progress_) partial_ += text;
  }
  void line(std::string_view text) override {
    if (!progress_) return;
    add(CalcEntry::Kind::Line, partial_ + std::string(text), {});
    partial_.clear();
  }
  void status(std::string_view text) override {
    if (progress_ && !text.empty()) add(CalcEntry::Kind::Status, std::string(text), {});
  }
  char ask(std::string_view message) override { return askAt(message, {}); }
  // Answers with a blank at once, so the calculation runs on without a user.
  char askAt(std::string_view message, const fp::Place& where) override {
    add(CalcEntry::Kind::Message, std::string(message), where);
    return ' ';
  }
  Crystal askCrystal(std::string_view question, const fp::Place& where) override {
    add(CalcEntry::Kind::Question, std::string(question), where);
    // add() has just appended the question, so back() is that entry. Any setting other than 'A'
    // means standard.
    entries_.back().answer = crystal_ == 'A' ? "alternative" : "standard";
    return crystal_ == 'A' ? Crystal::Alternative : Crystal::Standard;
  }
  void valuErr() override { valuErrAt({}); }
  void valuErrAt(const fp::Place& where) override { add(CalcEntry::Kind::ValuErr, std::string(ValuErrText), where); }

 private:
  void add(CalcEntry::Kind kind, std::string text, const fp::Place& where) {
    entries_.push_back(CalcEntry{kind, std::move(text), where, 0, ""});
  }
  std::vector<CalcEntry>& entries_;
  char crystal_;
  bool progress_;
  std::string partial_;
};

// The reader's ValuErrs, with their lines and channels.
void AddReaderValuErrs(const fp::OrderFileReader& reader, std::vector<CalcEntry>& entries) {
  for (const fp::OrderValuErr& v : reader.ValuErrPlaces()) {
    fp::Place p;
    p.channel = v.channel;
    p.chf = v.chf;
    p.field = v.field;
    entries.push_back(CalcEntry{CalcEntry::Kind::ValuErr, std::string(ValuErrText), p, v.line, ""});
  }
  // The reader may count more errors than it lists places for. 12 errors with 10 places give one
  // further entry, "2 more numbers", which Count takes as a single error.
  const int unplaced = reader.ValuErrors() - static_cast<int>(reader.ValuErrPlaces().size());
  if (unplaced > 0)
    entries.push_back(CalcEntry{CalcEntry::Kind::ValuErr,
                                std::to_string(unplaced) + " more numbers of the order do not convert, 0 is used",
                                {}, 0, ""});
}

// True when the image would replace the order file itself.
bool SameFile(const std::string& order, const std::string& image) {
  // Device and inode identify a file whatever its path, hard links included. If either file cannot
  // be looked up, the answer is false.
  struct stat a{}, b{};
  return ::stat(order.c_str(), &a) == 0 && ::stat(image.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Adds to the counters in out, so it may run only once per outcome. Questions and progress entries
// count as neither errors nor warnings.
void Count(OrderOutcome& out) {
  for (const CalcEntry& e : out.entries) {
    if (e.kind != CalcEntry::Kind::Message && e.kind != CalcEntry::Kind::ValuErr) continue;
    if (IsWarning(e)) ++out.warnings;
    else ++out.errors;
  }
}

}  // namespace

void Prepare(CalcSettings& settings) { fp::LoadDefaults(settings.defaults, settings.prod); }

// A ValuErr is an error whatever its text says.
bool IsWarning(const CalcEntry& e) { return e.kind == CalcEntry::Kind::Message && e.text.starts_with("WARNING"); }

OrderOutcome RunOrder(const CalcJob& job, const CalcSettings& settings) {
  using Status = OrderOutcome::Status;
  OrderOutcome out;
  // A copy of its own for each order: fields the file does not set keep their defaults, and no
  // order sees another's values.
  fp::OrderRecord order = settings.defaults;
  fp::OrderFileReader reader(order);
  switch (fp::FeedOrderFile(job.order, reader)) {
    case fp::OrderFileStatus::Read: break;
    case fp::OrderFileStatus::NotOpened:
    // The status is still NotRead from its initial value. A file read only in part is given up
    // too, since its missing values would pass as defaults.
    case fp::OrderFileStatus::ReadInPart: out.reason = "cannot be read: " + plat::ReadFailureReason(job.order); return out;
  }
  // Must come before the calculation, which would otherwise compute an image from the defaults
  // alone.
  if (reader.RecognisedLines() == 0) {
    out.status = Status::NotAnOrder;
    out.reason = "not an order file (no line of it is an order line); no image written";
    return out;
  }
  AddReaderValuErrs(reader, out.entries);

  fp::PromImage image;
  CollectingReporter rep(out.entries, settings);
  fp::PromCalculation(order, settings.prod, image, rep);
  out.computed = true;
  out.checksum = image.bytes[fp::img::gen::Checksum];
  Count(out);

  // A name that was free when the batch began needs no search of the folder.
  const plat::WriteTarget target = job.imageExists ? plat::TargetForWrite(job.image)
                                                   : plat::WriteTarget{plat::WriteTarget::Way::Replace, job.image, ""};
  // The order file existed before the batch, so an image name that was free then cannot be it, and
  // the lookup is left out.
  const auto found = job.imageExists ? plat::FindFile(job.order) : std::nullopt;
  if (found && SameFile(*found, target.path)) {
    out.status = Status::SameAsOrder;
    out.reason = "is the order file itself; its image is not written over it";
    return out;
  }
  // Tested only after the calculation, so a superseded order still reports its messages and
  // checksum.
  if (!job.keepImage) {
    out.status = Status::Superseded;
    out.reason = "also the image of " + job.supersededBy + ", which is written instead";
    return out;
  }
  const auto bytes = fp::ImageFileBytes(image);
  // The sync is put off; RunBatch does it once for the folders named in the outcomes.
  const auto w = plat::WriteFileAtomic(
      target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), plat::Durability::Later);
  if (!w.ok) {
    out.status = Status::NotWritten;
    out.reason = "cannot be written: " + w.error;
    return out;
  }
  out.status = Status::Written;
  if (target.way == plat::WriteTarget::Way::Replace) {
    const std::string parent = std::filesystem::path(target.path).parent_path().string();
    // RunBatch takes an empty folder as nothing to sync, so the current folder must be named ".".
    out.folder = parent.empty() ? "." : parent;
  }
  return out;
}

}  // namespace promtool
