/*
 * Turns the outcome of one order into its report text and its exit code. OrderReport chooses by
 * style between a JSON object, a summary line, and one line per entry followed by what went wrong
 * with the files. The functions keep no state and print nothing; the caller writes the returned
 * text. Entry texts are converted from code page 437 to UTF-8 on the way out, while file names are
 * passed on as given.
 */
#include "CalcOutput.h"

#include "Json.h"
#include "platform/Cp437.h"

namespace promtool {
namespace {

using Kind = CalcEntry::Kind;
using Status = OrderOutcome::Status;

// The place of an entry as text: the reader's line first.
std::string WhereText(const CalcEntry& e) {
  std::string place = fp::PlaceText(e.place);
  if (e.line == 0) return place;
  return "line " + std::to_string(e.line) + (place.empty() ? "" : ", " + place);
}

bool Shown(const CalcEntry& e, CalcStyle style) {
  if (e.kind == Kind::Line || e.kind == Kind::Status) return style == CalcStyle::Verbose;
  return true;
}

std::string EntryLine(const std::string& file, const CalcEntry& e) {
  std::string where = WhereText(e);
  std::string s = file + ": " + (where.empty() ? "" : where + ": ") + plat::Cp437ToUtf8(e.text);
  if (e.kind == Kind::Question) s += "  -> " + e.answer;
  return s + "\n";
}

// 0 and 2 take the plural, only 1 does not.
std::string Plural(int n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

std::string KindName(const CalcEntry& e) {
  switch (e.kind) {
    case Kind::Question: return "question";
    case Kind::ValuErr: return "error";
    // Progress entries would come out as "error" here, so Json drops them before it calls
    // EntryJson.
    default: return IsWarning(e) ? "warning" : "error";
  }
}

std::string EntryJson(const CalcEntry& e) {
  JsonObject o;
  o.text("kind", KindName(e)).text("text", plat::Cp437ToUtf8(e.text)).text("where", plat::Cp437ToUtf8(WhereText(e)));
  // Keys without a value are left out, so whoever reads the JSON must treat them as optional. Line
  // and channel count as unset at 0, but the personality only below 0, as 0 is a valid one.
  if (e.line) o.number("line", static_cast<long long>(e.line));
  const fp::Place& p = e.place;
  if (p.channel) o.number("channel", p.channel).text("chf", plat::Cp437ToUtf8(p.chf));
  if (p.side) o.text("side", *p.side == fp::Side::Transmit ? "transmit" : "receive");
  if (p.personality >= 0) o.number("personality", p.personality);
  if (!p.telegram.empty()) o.text("telegram", p.telegram);
  if (!p.field.empty()) o.text("field", p.field);
  if (e.kind == Kind::Question) o.text("answer", e.answer);
  return o.str();
}

std::string ReasonText(const OrderOutcome& out) {
  switch (out.status) {
    case Status::Written: return out.errors + out.warnings > 0 ? "messages" : "no message";
    default: return out.reason;
  }
}

std::string Json(const CalcJob& job, const OrderOutcome& out) {
  std::vector<std::string> messages;
  for (const CalcEntry& e : out.entries)
    if (e.kind != Kind::Line && e.kind != Kind::Status) messages.push_back(EntryJson(e));
  JsonObject o;
  o.text("file", job.order).text("image", job.image).boolean("written", out.status == Status::Written);
  o.number("exit", OrderExitCode(out)).text("reason", ReasonText(out));
  o.number("errors", out.errors).number("warnings", out.warnings);
  // Also present when the image was computed but not written.
  if (out.computed) o.number("checksum", out.checksum);
  // The messages are JSON text already; adding them as text would quote them a second time.
  o.raw("messages", JsonArray(messages));
  return o.str() + "\n";
}

// What went wrong with the files, as one line; "" when the image was written.
std::string FileLine(const CalcJob& job, const OrderOutcome& out) {
  // Trouble with reading is told under the order file's name, trouble with the image under the
  // image's.
  switch (out.status) {
    case Status::Written: return "";
    case Status::NotRead:
    case Status::NotAnOrder: return job.order + ": " + out.reason + "\n";
    case Status::NotWritten:
    case Status::SameAsOrder:
    case Status::Superseded: return job.image + ": " + out.reason + "\n";
  }
  return "";
}

}  // namespace

int OrderExitCode(const OrderOutcome& out) {
  // A superseded order is no failure, since a later order writes that image. File trouble gives 1
  // even when there are messages as well.
  if (out.status != Status::Written && out.status != Status::Superseded) return 1;
  return out.errors + out.warnings > 0 ? 2 : 0;
}

std::string OrderReport(const CalcJob& job, const OrderOutcome& out, CalcStyle style) {
  if (style == CalcStyle::Json) return Json(job, out);
  if (style == CalcStyle::Quiet) {
    // Without a calculation the counts would be a misleading "0 errors", so only the reason is
    // given.
    if (!out.computed) return FileLine(job, out);
    // For example "F1.DTA: 0 errors, 1 warning -> F1.OBJ"; if the image was not written, "; " and
    // the reason take the place of the arrow.
    return job.order + ": " + Plural(out.errors, "error") + ", " + Plural(out.warnings, "warning") +
           (out.status == Status::Written ? " -> " + job.image : "; " + out.reason) + "\n";
  }
  std::string text;
  for (const CalcEntry& e : out.entries)
    if (Shown(e, style)) text += EntryLine(job.order, e);
  // An order written without any entry to show gives an empty text.
  return text + FileLine(job, out);
}

}  // namespace promtool
