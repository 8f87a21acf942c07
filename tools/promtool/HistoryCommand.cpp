// promtool history [RADIO]: the transfers of the service ledger, newest first; with a radio's
// serial number, that radio's life, oldest first, each write with what it changed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "Commands.h"
#include "Json.h"
#include "LedgerAccess.h"
#include "text/TerminalText.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

const char* const kHelp =
    "usage: promtool history [--fnr FNR] [--type TYPE] [--fleet NAME] [--since DATE]\n"
    "                        [--outcome OUTCOME] [--limit N|--all] [--json] [--ledger PATH|URL]\n"
    "       promtool history RADIO [--json] [--ledger PATH|URL]\n"
    "\n"
    "Lists the reads, backups and writes the service ledger holds, newest first: the record's\n"
    "id, when it began, what and with which program, how it ended, the radio's type digits and\n"
    "serial number (Fnr) as read from the radio (a blank radio's as the image gives them), the\n"
    "image file, \"image for FNR\" where the image was another radio's (--other-radio), and the\n"
    "fleet a station wrote the radio for (\"fleet BRIGADE\"). A failed or interrupted transfer\n"
    "adds its reason and how far the write got. Filters: --fnr exactly that serial number,\n"
    "--type the type digits\n"
    "(\"66 64\" or 6664), --fleet exactly that fleet, --since a date (YYYY-MM-DD, optionally\n"
    "with HH:MM, local time), --outcome verified, done, failed, interrupted or begun. --json\n"
    "writes one JSON object a record. The newest 100 are shown (a note on standard error says\n"
    "when there are more); --limit N shows N, --all every one.\n"
    "\n"
    "history RADIO (a serial number) shows one radio's life, oldest first: each write with the\n"
    "image it replaced (the backup read in the same run, else the radio's last known content).\n"
    "\n"
    "The ledger is RZN_LEDGER (a file, or postgresql://...), else\n"
    "$XDG_DATA_HOME/rzn6000/ledger.sqlite; --ledger names another. promtool restore gives an\n"
    "image back. Exit code 0, 1 when the ledger cannot be opened or an argument is wrong.\n";

constexpr std::size_t DefaultLimit = 100;

// Local time, the zone looked up once an hour of the listing rather than once a line.
std::string When(std::int64_t ms) {
  // -1 is no multiple of 3600 and h is one, so the first call on each thread fills the cache.
  // Being thread_local, the two need no lock.
  static thread_local std::time_t hour = -1;
  static thread_local std::tm atHour{};
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  // Rounds t down to the full hour. Adding 3600 before the second remainder keeps this right
  // before 1970, where % gives a negative result: t = -10 gives h = -3600, not 0.
  const std::time_t h = t - ((t % 3600) + 3600) % 3600;
  if (h != hour) {
    localtime_r(&h, &atHour);
    hour = h;
  }
  // A copy, because the fields below are changed while atHour must stay the start of the hour for
  // the next call.
  std::tm tm = atHour;
  // The hour's local minutes and seconds on (a zone may be half an hour off UTC).
  const int at = tm.tm_min * 60 + tm.tm_sec + static_cast<int>(t - h);
  // Below 3600 the local hour is still the cached one and only minutes and seconds change. In a
  // zone at +5:30, atHour stands at minute 30: 1000 seconds on gives at = 2800, so 46:40. 2000
  // seconds on gives 3800, which is past the local hour, so the full conversion runs.
  if (at < 3600) {
    tm.tm_min = at / 60;
    tm.tm_sec = at % 60;
  } else {
    localtime_r(&t, &tm);
  }
  // "YYYY-MM-DD HH:MM:SS" by hand: a long listing spends a good part of its time in printf.
  std::string out = "0000-00-00 00:00:00";
  // Writes value right to left over the zeros of the template, padded to the width: put(5, 7, 2)
  // sets "07" at positions 5 and 6. Digits beyond the width are dropped, and the value must not be
  // negative, or '0' + value % 10 is no digit.
  const auto put = [&out](std::size_t from, int value, int digits) {
    for (int d = digits - 1; d >= 0; --d, value /= 10) out[from + static_cast<std::size_t>(d)] = static_cast<char>('0' + value % 10);
  };
  // The clamp keeps the year to four digits and not below 0, as put needs. The other fields are in
  // range as localtime_r gives them.
  put(0, std::clamp(tm.tm_year + 1900, 0, 9999), 4);
  put(5, tm.tm_mon + 1, 2);
  put(8, tm.tm_mday, 2);
  put(11, tm.tm_hour, 2);
  put(14, tm.tm_min, 2);
  put(17, tm.tm_sec, 2);
  return out;
}

// `s` into `out` in a column of n, cut with "~" where longer.
void Column(std::string& out, std::string_view s, std::size_t n) {
  if (s.size() > n) {
    // The "~" counts in the width, so the columns after it stay in line: "abcdefghij" in a column
    // of 9 becomes "abcdefgh~".
    out.append(s.substr(0, n - 1)).push_back('~');
    return;
  }
  out.append(s).append(n - s.size(), ' ');
}

// The result is a view into path, so the string behind it must outlive the use. A path without a
// slash comes back whole.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void AppendLine(std::string& out, const fp::ledger::Record& r) {
  using fp::ledger::Kind;
  const std::size_t start = out.size();
  Column(out, std::to_string(r.id), 6);
  out.append(When(r.startedMs)).append("  ");
  Column(out, fp::ledger::KindText(r.kind), 7);
  Column(out, r.program, 9);
  Column(out, fp::ledger::OutcomeText(r.outcome), 12);
  // Everything from outside (the image's bytes, the names given on a command line) as a
  // terminal may show it.
  Column(out, fp::ForTerminal(r.radioType), 6);
  Column(out, r.fnr.empty() ? std::string("-") : fp::ForTerminal(r.fnr), 13);
  fp::AppendForTerminal(out, BaseName(r.kind == Kind::Read ? r.readFile : r.imageFile));
  if (!r.imageFnr.empty()) fp::AppendForTerminal(out.append("  image for "), r.imageFnr);
  if (!r.fleet.empty()) fp::AppendForTerminal(out.append("  fleet "), r.fleet);
  while (out.size() > start && out.back() == ' ') out.pop_back();
  out.push_back('\n');
}

// The column headings above the lines, in the columns AppendLine keeps.
void AppendHeadings(std::string& out) {
  Column(out, "id", 6);
  Column(out, "started", 21);
  Column(out, "kind", 7);
  Column(out, "program", 9);
  Column(out, "outcome", 12);
  Column(out, "type", 6);
  Column(out, "Fnr", 13);
  out.append("file\n");
}

void AppendDetails(std::string& out, const fp::ledger::Record& r) {
  if (r.outcome == fp::ledger::Outcome::Failed || r.outcome == fp::ledger::Outcome::Interrupted) {
    if (!r.lastBlock.empty()) fp::AppendForTerminal(out.append("      last block: "), r.lastBlock), out.push_back('\n');
    if (!r.reason.empty()) fp::AppendForTerminal(out.append("      "), r.reason), out.push_back('\n');
  }
}

std::string Json(const fp::ledger::Record& r) {
  JsonObject o;
  o.number("id", r.id)
      .text("kind", fp::ledger::KindText(r.kind))
      .text("started", When(r.startedMs))
      .number("started_ms", r.startedMs)
      .number("ended_ms", r.endedMs)
      .number("duration_ms", r.durationMs)
      .text("program", r.program)
      .text("version", r.version)
      .text("port", r.port)
      .text("device", r.device)
      .text("user", r.user)
      .text("host", r.host)
      .text("order_file", r.orderFile)
      .text("image_file", r.imageFile)
      .text("read_file", r.readFile)
      .text("written_digest", r.writtenDigest)
      .text("read_digest", r.readDigest)
      .text("type", r.radioType)
      .text("fnr", r.fnr)
      .number("production_year", r.prodYear)
      .number("production_week", r.prodWeek)
      .text("outcome", fp::ledger::OutcomeText(r.outcome))
      .text("reason", r.reason)
      .text("last_block", r.lastBlock)
      .text("fleet", r.fleet)
      .text("image_type", r.imageType)
      .text("image_fnr", r.imageFnr);
  return o.str();
}

// "2026-12-01" or "2026-12-01 10:30", local time.
bool ParseSince(const std::string& s, std::int64_t& ms) {
  std::tm tm{};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  const int n = std::sscanf(s.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi);
  // sscanf tells how many numbers it found: 3 is a date, 5 a date with a time. "2026-12-01 10"
  // gives 4, an hour without minutes, and is refused.
  if (n != 3 && n != 5) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59) return false;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // -1 lets mktime find out whether summer time applied on that date; 0 would move a summer date
  // by the zone's summer shift.
  tm.tm_isdst = -1;
  ms = static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
  return true;
}

}  // namespace

int History(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return 0;
  }
  fp::ledger::Filter f;
  f.limit = DefaultLimit;
  bool limited = true;
  bool json = false;
  std::string radio, setting = fp::ledger::LedgerSetting();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--json") json = true;
    else if (a == "--fnr" && hasValue) f.fnr = args[++i];
    else if (a == "--type" && hasValue) f.type = args[++i];
    else if (a == "--fleet" && hasValue) f.fleet = args[++i];
    else if (a == "--ledger" && hasValue) setting = args[++i];
    else if (a == "--all") {
      f.limit = 0;
      limited = false;
    }
    else if (a == "--limit" && hasValue && std::atoi(args[i + 1].c_str()) > 0) f.limit = static_cast<std::size_t>(std::atoi(args[++i].c_str()));
    else if (a == "--since" && hasValue) {
      if (!ParseSince(args[++i], f.sinceMs)) {
        std::cerr << "promtool history: --since takes a date, YYYY-MM-DD or \"YYYY-MM-DD HH:MM\"\n";
        return 1;
      }
    } else if (a == "--outcome" && hasValue) {
      f.outcome = fp::ledger::OutcomeFromText(args[++i]);
      if (!f.outcome) {
        std::cerr << "promtool history: --outcome takes verified, done, failed, interrupted or begun\n";
        return 1;
      }
    } else if (a.rfind("--", 0) != 0 && radio.empty()) radio = a;
    else {
      std::cerr << "promtool history: " << (a.rfind("--", 0) == 0 ? "unknown option or missing value " : "one radio at a time: ") << a << "\n\n" << fp::FitHelp(kHelp);
      return 1;
    }
  }
  std::unique_ptr<fp::ledger::Ledger> ledger = OpenForReading(setting, "history");
  if (!ledger) return 1;
  try {
    if (!radio.empty()) return RadioLife(*ledger, radio, json);
    const std::size_t shown = f.limit;
    if (limited) ++f.limit;  // one more tells whether there are more
    f.lineOnly = !json;
    // Each record formatted as it is read, the text written out in pieces of 64 KB.
    std::string out;
    std::size_t n = 0;
    bool more = false, headed = false;
    ledger->each(f, [&](const fp::ledger::Record& r) {
      if (limited && ++n > shown) {
        more = true;
        return;
      }
      if (json) out.append(Json(r)).push_back('\n');
      else {
        if (!headed) AppendHeadings(out);
        headed = true;
        AppendLine(out, r);
        AppendDetails(out, r);
      }
      if (out.size() >= 64 * 1024) {
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
      }
    });
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (more) std::cerr << "promtool history: the newest " << shown << " shown; --all lists every one\n";
  } catch (const fp::ledger::Error& e) {
    std::cerr << "promtool history: " << fp::ledger::WithoutSecrets(e.what(), setting) << "\n";
    return 1;
  }
  return 0;
}

// The same text as a line of the general listing, details included. It ends in a newline, so
// RadioLife can print its changes right under it.
std::string HistoryLine(const fp::ledger::Record& r) {
  std::string out;
  AppendLine(out, r);
  AppendDetails(out, r);
  return out;
}
// One object without a newline; RadioLife opens it again to add members and ends the line itself.
std::string HistoryJson(const fp::ledger::Record& r) { return Json(r); }

std::string HistoryHeadings() {
  std::string out;
  AppendHeadings(out);
  return out;
}

}  // namespace promtool
