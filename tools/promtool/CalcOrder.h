// promtool calc, one order: read the order file, compute its image, write it; everything the
// order file, the reader and the calculation said, kept for the report in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"
#include "platform/Files.h"
#include "promcalc/Place.h"

namespace promtool {

// One thing to report of an order, in the order it happened.
struct CalcEntry {
  enum class Kind { Line, Status, Message, Question, ValuErr };
  Kind kind;
  std::string text;    // as the screen shows it (code page 437 as the order holds it)
  fp::Place place;     // where in the order it comes from
  std::size_t line = 0;  // the order file's line, for a ValuErr of the reader (0: none)
  std::string answer;  // the answer given to a question
};

struct CalcJob {
  std::string order;  // the order file as given
  std::string image;  // where its image goes
  bool keepImage = true;      // false: a later order file writes the same image
  std::string supersededBy;   // that later order file
  // False when the folder held no file of the image's name in any case when the batch began:
  // the image is a new file, and the folder need not be searched for it again.
  bool imageExists = true;
};

struct CalcSettings {
  fp::ProductionData prod;
  fp::OrderRecord defaults;  // the default order with these production data (Prepare)
  char crystal = 'S';  // the answer to the crystal question: 'S' or 'A'
  bool progress = false;  // keep the progress lines and texts too (--verbose)
};

struct OrderOutcome {
  enum class Status { Written, NotWritten, NotRead, NotAnOrder, SameAsOrder, Superseded };
  Status status = Status::NotRead;
  std::string reason;  // what went wrong, for the message
  std::vector<CalcEntry> entries;
  int errors = 0;      // messages other than warnings, ValuErrs included
  int warnings = 0;
  std::uint8_t checksum = 0;  // byte 0002H of the image
  bool computed = false;
  std::string folder;  // the folder the image was renamed into (for the final sync), or ""
};

// Loads the defaults of every order once, after the production data are set.
void Prepare(CalcSettings& settings);

// Reads, computes and writes one order; the image reaches the disk with the batch's sync.
OrderOutcome RunOrder(const CalcJob& job, const CalcSettings& settings);

// True when the message counts as a warning rather than an error.
bool IsWarning(const CalcEntry& e);

}  // namespace promtool
