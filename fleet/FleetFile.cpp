/*
 * Turns a fleet into JSON text and back, and hands out an image only when its bytes still match
 * the digest noted for its row. LoadFleet reads the fleet file and passes its text to
 * ParseFleetJson, which has Parser build a tree of Value and then copies the known keys out of it.
 * LoadRowImage then works from the folder that LoadFleet put into the Fleet, as the JSON holds no
 * folder. Failures come back as nullopt with a reason in why. Serial numbers are compared by their
 * SerialKey, not as they were typed.
 */
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <variant>

#include "fleet/Fleet.h"
#include "image/ImageFile.h"
#include "ledger/Sha256.h"
#include "platform/Files.h"
#include "text/JsonText.h"

namespace fp::fleet {

// ---- JSON, as much as the fleet file needs -------------------------------------------------

namespace {

// Declared ahead because the two containers and Value refer to each other.
struct Value;
using Object = std::map<std::string, Value, std::less<>>;
using Array = std::vector<Value>;
// One JSON value. Arrays and objects are held by pointer because a Value cannot contain itself by
// size; copying a Value therefore shares them. The accessors return null when the value is of
// another kind, so callers test the pointer instead of catching an exception.
struct Value {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v;
  const std::string* str() const { return std::get_if<std::string>(&v); }
  const Array* arr() const {
    auto p = std::get_if<std::shared_ptr<Array>>(&v);
    return p ? p->get() : nullptr;
  }
  const Object* obj() const {
    auto p = std::get_if<std::shared_ptr<Object>>(&v);
    return p ? p->get() : nullptr;
  }
  const double* num() const { return std::get_if<double>(&v); }
};

// A recursive descent over one text with a single cursor, i_. A false return leaves the cursor and
// the output half way, so a failed parse is given up as a whole. The text is only viewed and must
// outlive the parser; the strings put into the tree are copies.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}
  // Only blanks may follow the value: for "{} x" the cursor stops at 3 while the size is 4, so the
  // text is refused.
  bool parse(Value& out) {
    if (!value(out, 0)) return false;
    blanks();
    return i_ == s_.size();
  }

 private:
  // Bounds the recursion of value(), so that deeply nested text fails instead of using up the
  // stack. The root has depth 0, so depth 16 still passes and 17 fails.
  static constexpr int MaxDepth = 16;
  void blanks() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Moves the cursor only on a match, which lets value() try one word after another at the same
  // place.
  bool lit(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  // Takes bytes as they are and resolves escapes. An escaped quote or backslash reaches the
  // default case and stands for itself, so it does not end the string.
  bool string(std::string& out) {
    if (!lit("\"")) return false;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      c = s_[i_++];
      switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) return false;
          unsigned code = 0;
          for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
            // Setting bit 20H makes a letter lower case, so 'F' and 'f' both give 15. The digits
            // 00FF add up to 15 * 16 + 15 = 255, the highest code taken; 0100 gives 256 and is
            // refused.
            code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
          }
          if (code > 0xFF) return false;  // the fleet file writes bytes only
          out += static_cast<char>(code);
          break;
        }
        default: out += c;
      }
    }
    // Fails when the text ended before the closing quote.
    return lit("\"");
  }
  // Chooses the kind by the first character; what is no string, object, array or word is tried as
  // a number. The returns with a comma store the value first and then give true.
  bool value(Value& out, int depth) {
    if (depth > MaxDepth) return false;
    blanks();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '"') {
      std::string s;
      if (!string(s)) return false;
      out.v = std::move(s);
      return true;
    }
    if (c == '{') {
      ++i_;
      auto o = std::make_shared<Object>();
      blanks();
      // An empty object is settled here, because the loop below demands a key first; so "{,}" and
      // a comma before the closing brace are refused. A key given twice keeps its last value.
      if (lit("}")) return out.v = o, true;
      for (;;) {
        blanks();
        std::string key;
        if (!string(key)) return false;
        blanks();
        if (!lit(":")) return false;
        Value v;
        if (!value(v, depth + 1)) return false;
        (*o)[key] = std::move(v);
        blanks();
        if (lit("}")) return out.v = o, true;
        if (!lit(",")) return false;
      }
    }
    if (c == '[') {
      ++i_;
      auto a = std::make_shared<Array>();
      blanks();
      if (lit("]")) return out.v = a, true;
      for (;;) {
        Value v;
        if (!value(v, depth + 1)) return false;
        a->push_back(std::move(v));
        blanks();
        if (lit("]")) return out.v = a, true;
        if (!lit(",")) return false;
      }
    }
    if (lit("true")) return out.v = true, true;
    if (lit("false")) return out.v = false, true;
    if (lit("null")) return out.v = nullptr, true;
    std::size_t n = 0;
    double d = 0;
    try {
      // stod wants a std::string, so at most 32 characters are copied rather than the rest of the
      // text. It sets n to the characters used: "12, " gives 2 and the cursor stops at the comma.
      // It throws when there is no number, which makes the parse fail.
      d = std::stod(std::string(s_.substr(i_, 32)), &n);
    } catch (...) {
      return false;
    }
    i_ += n;
    out.v = d;
    return true;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

// A missing key and a value of another kind both give "", so an incomplete file still loads.
std::string Text(const Object& o, std::string_view key) {
  auto it = o.find(key);
  return it != o.end() && it->second.str() ? *it->second.str() : std::string();
}
// The range is tested before the cast, since converting a double that does not fit is undefined.
// Negative, huge and NaN values all give 0; a fraction is cut off.
std::size_t Count(const Object& o, std::string_view key) {
  auto it = o.find(key);
  constexpr double Most = 1e12;  // more than any table has rows or lines
  const double* n = it != o.end() ? it->second.num() : nullptr;
  return n && *n >= 0 && *n < Most ? static_cast<std::size_t>(*n) : 0;
}

std::string FolderName(const std::string& dir) {
  std::filesystem::path p(dir);
  std::filesystem::path abs = std::filesystem::weakly_canonical(std::filesystem::absolute(p));
  std::string name = abs.filename().string();
  // A path that ends in a separator has an empty last part, so the name is then taken from its
  // parent.
  if (name.empty()) name = abs.parent_path().filename().string();
  return name;
}

}  // namespace

// Blanks in front are dropped as well, so " ab12" followed by FFH gives "AB12". A serial number of
// nothing but filler gives "".
std::string SerialKey(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0' || s.back() == '\xFF')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  std::string k(s);
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// Rows without an image are passed over, and the first match wins. An empty key finds nothing, or
// it would match a row whose serial number is blank. The pointer leads into rows and holds only
// while that vector is unchanged.
const FleetRow* Fleet::rowOf(std::string_view serial) const {
  const std::string key = SerialKey(serial);
  if (key.empty()) return nullptr;
  for (const FleetRow& r : rows)
    if (r.hasImage() && SerialKey(r.fnr) == key) return &r;
  return nullptr;
}

// The key names must stay the same as those ParseFleetJson looks up; a key renamed on one side
// only is read back as empty or 0. Note that types is stored as "typeDigits".
std::string FleetJson(const Fleet& f) {
  std::string s = "{\n";
  s += "  \"fleet\": " + JsonText(f.name) + ",\n";
  s += "  \"made\": " + JsonText(f.made) + ",\n";
  s += "  \"template\": " + JsonText(f.templateFile) + ",\n";
  s += "  \"templateDigest\": " + JsonText(f.templateDigest) + ",\n";
  s += "  \"table\": " + JsonText(f.tableFile) + ",\n";
  s += "  \"tableDigest\": " + JsonText(f.tableDigest) + ",\n";
  s += "  \"rows\": [";
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    const FleetRow& r = f.rows[i];
    s += i ? ",\n    {" : "\n    {";
    s += "\"row\": " + std::to_string(r.row) + ", \"line\": " + std::to_string(r.line);
    s += ", \"fnr\": " + JsonText(r.fnr) + ", \"type\": " + JsonText(r.type) + ", \"typeDigits\": " + JsonText(r.types);
    s += ", \"order\": " + JsonText(r.order) + ", \"image\": " + JsonText(r.image) + ", \"digest\": " + JsonText(r.digest);
    s += ", \"messages\": [";
    for (std::size_t m = 0; m < r.messages.size(); ++m) s += (m ? ", " : "") + JsonText(r.messages[m]);
    s += "]}";
  }
  s += f.rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return s;
}

// Demands only an object with "fleet" and an array "rows"; other fields fall back to empty or 0.
// Entries of rows that are no objects are skipped. root must live until the end, as o and rows
// refer into it.
std::optional<Fleet> ParseFleetJson(std::string_view text, std::string& why) {
  Value root;
  if (!Parser(text).parse(root) || !root.obj()) {
    why = "it is not a fleet file (no JSON object)";
    return std::nullopt;
  }
  const Object& o = *root.obj();
  auto rows = o.find("rows");
  if (rows == o.end() || !rows->second.arr() || o.find("fleet") == o.end()) {
    why = "it is not a fleet file (no fleet and rows)";
    return std::nullopt;
  }
  Fleet f;
  f.name = Text(o, "fleet");
  f.made = Text(o, "made");
  f.templateFile = Text(o, "template");
  f.templateDigest = Text(o, "templateDigest");
  f.tableFile = Text(o, "table");
  f.tableDigest = Text(o, "tableDigest");
  for (const Value& v : *rows->second.arr()) {
    if (!v.obj()) continue;
    const Object& ro = *v.obj();
    FleetRow r;
    r.row = Count(ro, "row");
    r.line = Count(ro, "line");
    r.fnr = Text(ro, "fnr");
    r.type = Text(ro, "type");
    r.types = Text(ro, "typeDigits");
    r.order = Text(ro, "order");
    r.image = Text(ro, "image");
    r.digest = Text(ro, "digest");
    // An image's name is a plain name in the folder: the fleet file cannot send a transfer elsewhere.
    if (r.image.find('/') != std::string::npos || r.image == "." || r.image == "..") r.image.clear();
    if (auto m = ro.find("messages"); m != ro.end() && m->second.arr())
      for (const Value& t : *m->second.arr())
        if (t.str()) r.messages.push_back(*t.str());
    f.rows.push_back(std::move(r));
  }
  return f;
}

bool HoldsFleet(const std::string& dir) { return plat::FindFile(dir + "/" + std::string(FleetFileName)).has_value(); }

std::optional<Fleet> LoadFleet(const std::string& dir, std::string& why) {
  const std::string path = dir + "/" + std::string(FleetFileName);
  const plat::ReadResult rd = plat::ReadFile(path, 64u << 20);
  if (!rd.ok) {
    why = dir + " holds no fleet (" + std::string(FleetFileName) + ": " + rd.error + "); make one with promtool fleet make";
    return std::nullopt;
  }
  // The view borrows the bytes of rd, which outlives the call; the Fleet keeps copies.
  auto f = ParseFleetJson(std::string_view(reinterpret_cast<const char*>(rd.data.data()), rd.data.size()), why);
  if (!f) {
    why = path + ": " + why;
    return std::nullopt;
  }
  f->dir = dir;
  // The key "fleet" must exist but may hold an empty text; the folder's own name then serves.
  if (f->name.empty()) f->name = FolderName(dir);
  return f;
}

std::optional<PromImage> LoadRowImage(const Fleet& f, const FleetRow& r, std::string& why) {
  if (!r.hasImage()) {
    why = "row " + std::to_string(r.row) + " has no image" + (r.messages.empty() ? "" : ": " + r.messages.front());
    return std::nullopt;
  }
  const std::string path = f.dir + "/" + r.image;
  // One byte more than an image is allowed for, so that a longer file does not pass for one of
  // exactly PromSize bytes.
  const plat::ReadResult rd = plat::ReadFile(path, PromSize + 1);
  if (!rd.ok) {
    why = path + ": " + rd.error;
    return std::nullopt;
  }
  const std::string digest = ledger::Sha256Hex(rd.data);
  // The digests are compared as text, so the case of the hex digits counts. The bytes hashed here
  // are the same ones loaded below; the file is not read a second time, so a change in between
  // cannot slip in.
  if (digest != r.digest || rd.data.size() != PromSize) {
    why = r.image + " changed since the fleet was made (its SHA-256 is " + digest.substr(0, 12) + "..., the fleet's " +
          r.digest.substr(0, 12) + "...): it is not written; make a new fleet";
    return std::nullopt;
  }
  PromImage img{};
  LoadImageFileBytes(rd.data, img);
  return img;
}

}  // namespace fp::fleet
