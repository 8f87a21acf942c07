/*
 * Works out whether each row of a fleet is waiting, done, failed or refused, and decides whether a
 * radio just read gets its row's image. StatesOf combines the service ledger with the refusal log,
 * CountStates sums the result, and StatusTable and StatusJson show it. A Station keeps these
 * states in memory, matched to fleet_.rows by index. For one radio, decide comes first, then the
 * caller's transfer, then finished with the same Decision. Refusals go to the log at once, while
 * finished changes memory only, so a later station learns of a transfer from the ledger alone.
 */
#include "fleet/Station.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "compare/Differences.h"
#include "image/RadioIdentity.h"
#include "platform/Files.h"
#include "text/JsonText.h"
#include "text/TextFit.h"

namespace fp::fleet {
namespace {

// One decimal, rounded by printf: 14230 ms gives "14.2 s".
std::string Seconds(std::int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(ms) / 1000.0);
  return buf;
}

// refused.log: one line per radio turned away, "ms<TAB>serial<TAB>reason", CR LF.
struct Refusal {
  std::int64_t ms = 0;
  std::string fnr, why;
};

// Gives the log's entries in file order, which is the order they were appended in. A log that
// cannot be read counts as no refusals, and a line that does not parse is skipped without losing
// the others.
std::vector<Refusal> ReadRefusals(const Fleet& f) {
  std::vector<Refusal> out;
  const plat::ReadResult rd = plat::ReadFile(f.dir + "/" + std::string(RefusedLogName), 16u << 20);
  if (!rd.ok) return out;
  for (const std::string& line : plat::SplitLines(std::string_view(reinterpret_cast<const char*>(rd.data.data()), rd.data.size()))) {
    // When the first tab is missing, b becomes npos as well, so the one check below covers a line
    // with no tab and a line with a single tab.
    const std::size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    Refusal r;
    try {
      // stoll throws when the field has no leading number or one out of range; the catch drops
      // just that line.
      r.ms = std::stoll(line.substr(0, a));
    } catch (...) {
      continue;
    }
    r.fnr = line.substr(a + 1, b - a - 1);
    r.why = line.substr(b + 1);
    out.push_back(std::move(r));
  }
  return out;
}

// Rewrites the log as its old text plus one line. The serial is stored in its SerialKey form, so
// readers must compare it with SerialKey of a row's number, not with the number as written.
void AppendRefusal(const Fleet& f, const std::string& fnr, const std::string& why) {
  const std::string path = f.dir + "/" + std::string(RefusedLogName);
  const plat::ReadResult rd = plat::ReadFile(path, 16u << 20);
  std::string text = rd.ok ? std::string(rd.data.begin(), rd.data.end()) : std::string();
  std::string clean = why;
  // Tabs separate the fields. One inside the serial would shift the reason when the line is read
  // back, so both texts have theirs turned into spaces.
  std::replace(clean.begin(), clean.end(), '\t', ' ');
  std::string serial = SerialKey(fnr);
  std::replace(serial.begin(), serial.end(), '\t', ' ');
  text += std::to_string(ledger::NowMs()) + "\t" + serial + "\t" + clean + "\r\n";
  plat::WriteFileAtomic(path, text);  // a log that cannot be written costs only the refused state
}

bool IntruderKnown(const Fleet& f, const std::string& fnr) {
  const std::string key = SerialKey(fnr);
  for (const Refusal& ref : ReadRefusals(f))
    if (ref.fnr == key) return true;
  return false;
}


}  // namespace

std::string_view StateText(State s) {
  switch (s) {
    case State::Waiting: return "waiting";
    case State::Done: return "done";
    case State::Failed: return "failed";
    case State::Refused: return "refused";
  }
  return "";
}

// The result has one entry per row, in row order. A row without an image keeps the default Waiting
// entry, so callers test hasImage() before they trust the state.
std::vector<RowState> StatesOf(const Fleet& f, ledger::Ledger* l) {
  std::vector<RowState> states(f.rows.size());
  const std::vector<Refusal> refusals = ReadRefusals(f);
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    const FleetRow& r = f.rows[i];
    RowState& s = states[i];
    if (!r.hasImage()) continue;
    ledger::Filter filter;
    filter.fnr = r.fnr;  // as the image holds it, which the ledger records
    filter.fleet = f.name;  // a station's transfer for this fleet, not a write of its file by hand
    for (const ledger::Record& rec : l ? l->history(filter) : std::vector<ledger::Record>{}) {  // newest first
      // Reads say nothing about a write, and a write with another digest put in a different image.
      // A row whose image was made anew is therefore waiting again, even if its earlier image was
      // verified.
      if (rec.kind == ledger::Kind::Read || rec.writtenDigest != r.digest) continue;
      // A record that never ended has endedMs 0, so its start time stands in; the comparison with
      // the refusals below needs a real time.
      s.atMs = rec.endedMs ? rec.endedMs : rec.startedMs;
      if (rec.outcome == ledger::Outcome::Verified) {
        s.state = State::Done;
        s.ms = rec.durationMs;
      } else {
        s.state = State::Failed;
        s.why = rec.outcome == ledger::Outcome::Begun ? "begun, never ended (the station was cut)"
                                                      : std::string(ledger::OutcomeText(rec.outcome)) +
                                                            (rec.reason.empty() ? "" : ": " + rec.reason);
      }
      // The newest matching record alone decides: a failed write after a verified one leaves the
      // row failed.
      break;
    }
    // Done outranks a refusal, however late the refusal came; Station::refuse keeps to the same
    // rule.
    if (s.state == State::Done) continue;
    for (const Refusal& ref : refusals)
      if (ref.fnr == SerialKey(r.fnr) && ref.ms >= s.atMs) {
        s.state = State::Refused;
        s.why = ref.why;
        s.atMs = ref.ms;
      }
  }
  return states;
}

// A serial seen again is erased and appended anew, so the list is ordered by last refusal: log
// entries A, B, A give B, A. Serials that have a row in the fleet are left out, as their refusals
// show in that row's state.
std::vector<Intruder> IntrudersOf(const Fleet& f) {
  std::vector<Intruder> out;
  for (const Refusal& ref : ReadRefusals(f)) {
    if (f.rowOf(ref.fnr)) continue;
    const auto seen = std::find_if(out.begin(), out.end(), [&](const Intruder& i) { return i.fnr == ref.fnr; });
    if (seen != out.end()) out.erase(seen);
    out.push_back({ref.fnr, ref.why, ref.ms});
  }
  return out;
}

// Rows without an image count in rows and noImage but in none of the four states, which allDone
// relies on. If the two lists differ in length, counting stops at the shorter one.
Counts CountStates(const Fleet& f, const std::vector<RowState>& states) {
  Counts c;
  std::int64_t total = 0;
  std::size_t timed = 0;
  for (std::size_t i = 0; i < f.rows.size() && i < states.size(); ++i) {
    ++c.rows;
    if (!f.rows[i].hasImage()) {
      ++c.noImage;
      continue;
    }
    switch (states[i].state) {
      case State::Waiting: ++c.waiting; break;
      case State::Done:
        ++c.done;
        // A done row with no known duration (ms below 0) stays out of the mean. Times of 14200 and
        // 15000 give 14600; with no timed row meanMs stays -1.
        if (states[i].ms >= 0) total += states[i].ms, ++timed;
        break;
      case State::Failed: ++c.failed; break;
      case State::Refused: ++c.refused; break;
    }
  }
  if (timed) c.meanMs = total / static_cast<std::int64_t>(timed);
  return c;
}

std::vector<std::string> StatusTable(const Fleet& f, const std::vector<RowState>& states, int width, int height,
                                     std::size_t intruders) {
  const Counts c = CountStates(f, states);
  std::vector<std::string> out;
  std::string title = "Fleet " + f.name + ": " + std::to_string(c.rows) + " rows, " + std::to_string(c.done) + " done, " +
                      std::to_string(c.waiting) + " waiting, " + std::to_string(c.failed) + " failed, " +
                      std::to_string(c.refused) + " refused";
  if (c.noImage) title += ", " + std::to_string(c.noImage) + " without image";
  out.push_back(CutRight(title, static_cast<std::size_t>(width)));
  std::string second = c.meanMs >= 0 ? "time per radio " + Seconds(c.meanMs) : "no radio done yet";
  if (intruders) second += "; " + std::to_string(intruders) + " radio" + (intruders == 1 ? "" : "s") + " not in the fleet refused";
  out.push_back(CutRight(second, static_cast<std::size_t>(width)));
  const int lines = std::max(1, height - 2);
  // Each entry: "  17 F9116M000017  done 14.2 s"; two columns when they fit.
  const int columns = width >= 80 ? 2 : 1;
  // With two columns, one cell between them is kept free: width 80 gives 39 characters each, and
  // the left one is padded to 40 when the lines are joined. Width 79 gives a single column of 79.
  const std::size_t colWidth = static_cast<std::size_t>(width / columns - (columns > 1 ? 1 : 0));
  std::vector<std::string> entries;
  std::size_t firstOpen = f.rows.size();
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    const FleetRow& r = f.rows[i];
    const RowState s = i < states.size() ? states[i] : RowState{};
    std::string state = r.hasImage() ? std::string(StateText(s.state)) : "no image";
    if (s.state == State::Done && s.ms >= 0) state += " " + Seconds(s.ms);
    if (!r.hasImage() && !r.messages.empty()) state += ": " + r.messages.front();
    else if (!s.why.empty()) state += ": " + s.why;
    char head[32];
    // The serial is cut and padded to 12 characters, so the states line up for row numbers of up
    // to four digits.
    std::snprintf(head, sizeof head, "%4zu %-12.12s ", r.row, r.fnr.c_str());
    entries.push_back(CutRight(head + state, colWidth));
    // Rows without an image are not taken as open; otherwise one near the top would hold the page
    // there for good.
    if (firstOpen == f.rows.size() && r.hasImage() && s.state != State::Done) firstOpen = i;
  }
  const std::size_t fit = static_cast<std::size_t>(lines * columns);
  std::size_t start = 0;
  if (entries.size() > fit) {
    // The rows that are done scroll away: the page starts a little before the first open row.
    start = firstOpen == f.rows.size() ? entries.size() - fit : (firstOpen > 2 ? firstOpen - 2 : 0);
    // Keeps the page full near the end. With 50 rows, room for 34 and the first open row at index
    // 20, start would be 18 and is pulled back to 16, so the last row still shows.
    start = std::min(start, entries.size() - fit);
  }
  const std::size_t shown = std::min(fit, entries.size() - start);
  const std::size_t perColumn = (shown + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
  for (std::size_t line = 0; line < perColumn; ++line) {
    std::string row;
    for (int col = 0; col < columns; ++col) {
      const std::size_t k = start + static_cast<std::size_t>(col) * perColumn + line;
      if (k >= start + shown) break;
      std::string e = entries[k];
      if (col + 1 < columns) e.resize(colWidth + 1, ' ');
      row += e;
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out.push_back(row);
  }
  return out;
}

// Lists the whole fleet, with no page or cut. A row without an image gets the state "no image" and
// its first message as the reason; ms is -1 where no duration is known.
std::string StatusJson(const Fleet& f, const std::vector<RowState>& states, const std::vector<Intruder>& intruders) {
  const Counts c = CountStates(f, states);
  std::string s = "{\"fleet\": " + JsonText(f.name) + ", \"rows\": " + std::to_string(c.rows) + ", \"done\": " +
                  std::to_string(c.done) + ", \"waiting\": " + std::to_string(c.waiting) + ", \"failed\": " +
                  std::to_string(c.failed) + ", \"refused\": " + std::to_string(c.refused) + ", \"noImage\": " +
                  std::to_string(c.noImage) + ", \"meanMs\": " + std::to_string(c.meanMs) + ",\n \"radios\": [";
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    const FleetRow& r = f.rows[i];
    const RowState st = i < states.size() ? states[i] : RowState{};
    s += i ? ",\n  " : "\n  ";
    s += "{\"row\": " + std::to_string(r.row) + ", \"fnr\": " + JsonText(r.fnr) + ", \"image\": " + JsonText(r.image) +
         ", \"state\": " + JsonText(r.hasImage() ? StateText(st.state) : "no image") + ", \"why\": " +
         JsonText(r.hasImage() ? st.why : (r.messages.empty() ? "" : r.messages.front())) + ", \"ms\": " +
         std::to_string(st.ms) + ", \"at\": " + std::to_string(st.atMs) + "}";
  }
  s += "\n ],\n \"notInFleet\": [";
  for (std::size_t i = 0; i < intruders.size(); ++i)
    s += std::string(i ? ",\n  " : "\n  ") + "{\"fnr\": " + JsonText(intruders[i].fnr) + ", \"why\": " +
         JsonText(intruders[i].why) + ", \"at\": " + std::to_string(intruders[i].atMs) + "}";
  return s + (intruders.empty() ? "]}\n" : "\n ]}\n");
}

// intruders_ is counted from the member fleet_, as the parameter has been moved from by then. This
// depends on fleet_ being declared before intruders_ in the class.
Station::Station(Fleet fleet, std::vector<RowState> states)
    : fleet_(std::move(fleet)), states_(std::move(states)), intruders_(IntrudersOf(fleet_).size()) {
  // Makes every row index valid in states_; rows the caller gave no state for start as Waiting.
  states_.resize(fleet_.rows.size());
}

bool Station::allDone() const { return CountStates(fleet_, states_).allDone(); }

// With rowFound set, d.index must be valid and the refusal belongs to that row. A done row keeps
// its state, but the refusal is logged all the same.
Decision Station::refuse(Decision d, std::string why) {
  d.write = false;
  d.refused = true;
  d.reason = std::move(why);
  if (d.rowFound) {
    RowState& s = states_[d.index];
    if (s.state != State::Done) {
      s.state = State::Refused;
      s.why = d.reason;
      s.atMs = ledger::NowMs();
    }
    AppendRefusal(fleet_, fleet_.rows[d.index].fnr, d.reason);
  } else {
    // Remembered too, so that the next station and fleet status still name it.
    if (!SerialKey(d.refusedSerial).empty() && !IntruderKnown(fleet_, d.refusedSerial)) ++intruders_;
    AppendRefusal(fleet_, d.refusedSerial, d.reason);
  }
  return d;
}

// The checks run from the radio to the row, then its image, the match and the done state. The
// first that fails ends the decision, with write still false and the cause in d.reason. A turned
// away radio goes through refuse; a declined question returns directly and leaves no trace in the
// log.
Decision Station::decide(std::span<const std::uint8_t> radio, const StationQuestions& ask, bool whole) {
  using namespace fp::xfer;
  Decision d;
  const RadioIdentity id = IdentityOf(radio);
  d.radio = DescribeIdentity(id);
  std::string serial;
  if (id.blank) {
    const std::optional<std::string> typed =
        ask.serial ? ask.serial("Blank radio: type or scan its serial number (F-Nr) and Return, Esc: not written: ")
                   : std::nullopt;
    if (!typed || SerialKey(*typed).empty()) {
      d.reason = "a blank radio without a serial number typed: not written";
      return d;  // not the radio's fault: no refusal kept
    }
    serial = *typed;
  } else {
    serial = id.serial;
  }
  const FleetRow* row = fleet_.rowOf(serial);
  if (!row) {
    std::string shown;
    // The serial comes from the radio's memory or the keyboard, so bytes outside printable ASCII
    // become "?" before they reach the screen and the log.
    for (const unsigned char c : SerialKey(serial)) shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    d.refusedSerial = shown;
    return refuse(d, "F-Nr " + shown + " is not in fleet " + fleet_.name);
  }
  d.rowFound = true;
  // Turns the row pointer into its index, which states_ and the caller share.
  d.index = static_cast<std::size_t>(row - fleet_.rows.data());
  std::string why;
  const std::optional<PromImage> image = LoadRowImage(fleet_, *row, why);
  if (!image) return refuse(d, why);
  const RadioIdentity want = IdentityOf(image->bytes);
  if (!id.blank) {
    // A blank radio has no identity to compare and skips this. Of the match results only another
    // series or another band refuses; any other goes on.
    const IdentityMatch m = MatchIdentity(id, want);
    if (m == IdentityMatch::OtherSeries || m == IdentityMatch::OtherBand)
      return refuse(d, "row " + std::to_string(row->row) + ": " + MismatchReason(m, id, want));
  }
  const RowState& s = states_[d.index];
  if (s.state == State::Done) {
    // Without a yes callback the answer counts as no, so a done radio is never written again
    // unasked.
    const bool again = ask.yes && ask.yes("Row " + std::to_string(row->row) + " (" + row->fnr +
                                           ") is done already: write it again? (y/N) ");
    if (!again) {
      d.reason = "row " + std::to_string(row->row) + " is done already: not written again";
      return d;
    }
  }
  d.write = true;
  d.image = *image;
  d.imagePath = fleet_.dir + "/" + row->image;
  // The comparison needs all of the radio's bytes; with only the identity read, changes stays
  // empty, which then does not mean that nothing changes.
  if (whole)
    for (const cmp::Difference& diff : cmp::CompareImages(radio, image->bytes, false))
      d.changes.push_back(cmp::Describe(diff, "the radio", row->image));
  return d;
}

// Ignores a decision that did not write, so a refused or declined radio leaves its row as it was.
// A failed transfer resets ms to -1, so an earlier duration does not linger.
void Station::finished(const Decision& d, bool verified, const std::string& why, std::int64_t ms) {
  if (!d.write || d.index >= states_.size()) return;
  RowState& s = states_[d.index];
  s.atMs = ledger::NowMs();
  s.state = verified ? State::Done : State::Failed;
  s.ms = verified ? ms : -1;
  s.why = verified ? "" : why;
}

}  // namespace fp::fleet
