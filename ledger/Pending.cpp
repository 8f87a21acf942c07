/*
 * Keeps the end of a ledger record, with its images, in a text file of its own, and later brings
 * such files back into the ledger. KeepPending turns the record into lines of key and value and
 * writes them to the first folder that takes the file. CompletePending looks through the same
 * folders with an open ledger, parses each file and completes the record it names, or makes the
 * record again where the ledger no longer has it. Both must be given the same setting text, since
 * its digest goes into the file and, in the state folder, into the name.
 */
#include "ledger/Pending.h"

#include <cstdlib>
#include <filesystem>

#include "ledger/Sha256.h"
#include "platform/Files.h"

namespace fp::ledger {
namespace {

// Parse wants exactly this first line: after a change here, files already written are skipped and
// stay in their folder.
constexpr std::string_view Header = "rzn6000 ledger record end 1";

struct Place {
  std::string folder, prefix;  // files are folder/prefix + id
};

// A relative XDG_STATE_HOME is passed over, as an unset one is; with no HOME either, the folder
// lies under the current directory.
std::string StateFolder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/rzn6000";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/state/rzn6000";
}

// Stands for the setting in names and contents, so that a PostgreSQL URL with a password in it is
// not written out.
std::string SettingDigest(const std::string& setting) {
  return Sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(setting.data()), setting.size()));
}

// In order of preference. For record 7 of /a/l.sqlite: first /a/l.sqlite-pending-7, beside the
// ledger, then pending-, 16 digest digits and -7 in the state folder. A PostgreSQL setting has
// only the second.
std::vector<Place> Places(const std::string& setting) {
  std::vector<Place> out;
  if (!IsPostgres(setting)) {
    const std::filesystem::path p(setting);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    out.push_back({folder, p.filename().string() + "-pending-"});
  }
  // Sixteen digits keep the name short; the whole digest inside the file is what Parse compares.
  out.push_back({StateFolder(), std::string("pending-").append(SettingDigest(setting), 0, 16).append("-")});
  return out;
}

// Text on one line: backslash, CR and LF escaped.
std::string Escaped(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // The backslash is doubled so that a backslash and an n in the text itself do not come back as
    // a line feed.
    if (c == '\\') out.append("\\\\");
    else if (c == '\n') out.append("\\n");
    else if (c == '\r') out.append("\\r");
    else out.push_back(c);
  }
  return out;
}

std::string Unescaped(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash with nothing after it stands for itself.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char n = s[++i];
    out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
  }
  return out;
}

std::string Hex(const Bytes& b) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (std::uint8_t x : b) {
    s.push_back(Digits[x >> 4]);
    s.push_back(Digits[x & 0x0F]);
  }
  return s;
}

// Takes only what Hex writes: pairs of lower-case digits, high half first, so "c3" gives C3H. An
// empty text gives empty bytes, not a failure.
std::optional<Bytes> FromHex(const std::string& s) {
  if (s.size() % 2) return std::nullopt;
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  Bytes b;
  b.reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = nib(s[i]), lo = nib(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return b;
}

// Parse finds fields by key, so only the header's position matters. A new field of Record needs a
// line here and a branch in Parse, or it comes back with its default.
std::string Text(const Record& r, const std::string& setting, std::span<const Bytes> images) {
  std::vector<std::string> lines{std::string(Header)};
  auto put = [&](std::string_view key, const std::string& value) {
    std::string line(key);
    line.push_back(' ');
    line.append(Escaped(value));
    lines.push_back(std::move(line));
  };
  put("ledger", SettingDigest(setting));
  put("id", std::to_string(r.id));
  put("ended_ms", std::to_string(r.endedMs));
  put("duration_ms", std::to_string(r.durationMs));
  put("outcome", std::string(OutcomeText(r.outcome)));
  put("device", r.device);
  put("radio_type", r.radioType);
  put("fnr", r.fnr);
  put("prod_year", std::to_string(r.prodYear));
  put("prod_week", std::to_string(r.prodWeek));
  put("reason", r.reason);
  put("last_block", r.lastBlock);
  put("read_digest", r.readDigest);
  put("image_type", r.imageType);
  put("image_fnr", r.imageFnr);
  // The begun record's own fields, so that a record the ledger lost (its file removed during
  // the run) is made again whole, and an end is never put into another record of the same id.
  put("kind", std::string(KindText(r.kind)));
  put("started_ms", std::to_string(r.startedMs));
  put("program", r.program);
  put("version", r.version);
  put("port", r.port);
  put("user", r.user);
  put("host", r.host);
  put("process", r.process);
  put("order_file", r.orderFile);
  put("image_file", r.imageFile);
  put("read_file", r.readFile);
  put("written_digest", r.writtenDigest);
  put("fleet", r.fleet);
  for (const Bytes& b : images) put("image", Hex(b));
  return plat::JoinLinesCrLf(lines);
}

// The record's end and its images from a file's text; false when it is not one of this ledger.
bool Parse(const std::string& text, const std::string& setting, Record& r, std::vector<Bytes>& images) {
  const std::vector<std::string> lines = plat::SplitLines(text);
  if (lines.empty() || lines[0] != Header) return false;
  bool ours = false, outcome = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Only the first blank divides, so "radio_type 66 64" keeps "66 64" whole. Unknown keys are
    // ignored.
    const std::size_t blank = lines[i].find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = lines[i].substr(0, blank), value = Unescaped(lines[i].substr(blank + 1));
    // Text that is no number reads 0, which the last test refuses for the id and the end time.
    const auto number = [&] { return std::atoll(value.c_str()); };
    if (key == "ledger") ours = value == SettingDigest(setting);
    else if (key == "id") r.id = number();
    else if (key == "ended_ms") r.endedMs = number();
    else if (key == "duration_ms") r.durationMs = number();
    else if (key == "outcome") {
      const auto o = OutcomeFromText(value);
      outcome = o.has_value();
      if (o) r.outcome = *o;
    } else if (key == "device") r.device = value;
    else if (key == "radio_type") r.radioType = value;
    else if (key == "fnr") r.fnr = value;
    else if (key == "prod_year") r.prodYear = static_cast<int>(number());
    else if (key == "prod_week") r.prodWeek = static_cast<int>(number());
    else if (key == "reason") r.reason = value;
    else if (key == "last_block") r.lastBlock = value;
    else if (key == "read_digest") r.readDigest = value;
    else if (key == "image_type") r.imageType = value;
    else if (key == "image_fnr") r.imageFnr = value;
    else if (key == "kind") r.kind = KindFromText(value).value_or(Kind::Write);
    else if (key == "started_ms") r.startedMs = number();
    else if (key == "program") r.program = value;
    else if (key == "version") r.version = value;
    else if (key == "port") r.port = value;
    else if (key == "user") r.user = value;
    else if (key == "host") r.host = value;
    else if (key == "process") r.process = value;
    else if (key == "order_file") r.orderFile = value;
    else if (key == "image_file") r.imageFile = value;
    else if (key == "read_file") r.readFile = value;
    else if (key == "written_digest") r.writtenDigest = value;
    else if (key == "fleet") r.fleet = value;
    else if (key == "image") {
      if (auto b = FromHex(value); b && !b->empty()) images.push_back(std::move(*b));  // no bytes: no image
    }
  }
  // An image that does not give its digest is not stored; nor then is the digest.
  for (std::string* digest : {&r.readDigest, &r.writtenDigest}) {
    if (digest->empty()) continue;
    bool held = false;
    for (const Bytes& b : images) held = held || Sha256Hex(b) == *digest;
    if (!held) digest->clear();
  }
  // An outcome word that is not known refuses the file as well, rather than letting the default
  // outcome stand.
  return ours && outcome && r.id > 0 && r.endedMs > 0;
}

}  // namespace

// The id alone does not prove it: a ledger made anew can give the same id to another transfer. The
// filter leaves lineOnly off, since process would otherwise read empty.
bool HoldsRecord(Ledger& l, const Record& r) {
  Filter f;
  f.id = r.id;
  const std::vector<Record> found = l.history(f);
  return !found.empty() && found[0].process == r.process && found[0].startedMs == r.startedMs;
}

// Gives the path written, or an empty string when no place took it. Go by that, not by `why`,
// which also holds the first place's error when the second succeeded.
std::string KeepPending(const std::string& setting, const Record& r, std::span<const Bytes> images,
                        std::string& why) {
  const std::string text = Text(r, setting, images);
  for (const Place& p : Places(setting)) {
    std::error_code ec;
    // A failure here is not looked at: the write below then fails and gives the reason.
    std::filesystem::create_directories(p.folder, ec);
    const std::string path = p.folder + "/" + p.prefix + std::to_string(r.id);
    const plat::FileResult done = plat::WriteFileAtomic(path, std::string_view(text));
    if (done.ok) return path;
    why = path + ": " + done.error;
  }
  return {};
}

int CompletePending(Ledger& l, const std::string& setting) {
  int completed = 0;
  for (const Place& p : Places(setting)) {
    std::error_code ec;
    // With `ec`, a folder that is missing or cannot be opened gives no entries instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(p.folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(p.prefix, 0) != 0 || name.find_first_not_of("0123456789", p.prefix.size()) != std::string::npos)
        continue;
      // An image takes two digits a byte, so a 2048-byte PROM fills 4096 characters and two fit
      // well within the limit. A file cut off by it is skipped, not completed from a part.
      const plat::ReadResult file = plat::ReadFile(entry.path().string(), 64 * 1024);
      Record r;
      std::vector<Bytes> images;
      if (!file.ok || file.truncated || !Parse(std::string(file.data.begin(), file.data.end()), setting, r, images))
        continue;
      // False means ended already or not there; HoldsRecord tells the two apart. An Error thrown
      // by the ledger leaves this loop before the removal, so the file remains for another call.
      if (l.complete(r, images)) {
        ++completed;
      } else if (!r.process.empty() && !HoldsRecord(l, r)) {
        // Its record is not there (the ledger's file was removed or replaced meanwhile): made
        // again, under the id the ledger gives it now.
        r.id = l.begin(r, images);
        // begin only records the transfer as begun; this second step puts in its end, under the
        // new id.
        if (l.complete(r, images)) ++completed;
      }
      // Also reached when the ledger had the end already, which is not counted. Removing comes
      // last: if the program stops after a plain completion, the next call finds the record ended
      // and just clears the file.
      std::filesystem::remove(entry.path(), ec);
    }
  }
  return completed;
}

}  // namespace fp::ledger
