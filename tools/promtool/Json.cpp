/*
 * Builds JSON as text, by appending. JsonObject gathers its members in body_, in the order of the
 * calls, and str() puts the braces round them, so it can be called at any point. Keys and text
 * values pass through JsonString, which escapes them; raw values and the elements of JsonArray go
 * in unchanged and must be JSON already.
 */
#include "Json.h"

#include <cstdio>

namespace promtool {

namespace {
// The length of the valid UTF-8 sequence at the start of s, 0 when there is none.
std::size_t Utf8Length(std::string_view s) {
  // s must not be empty; JsonString calls this only while text is left.
  const auto b = static_cast<unsigned char>(s[0]);
  // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so 2 bytes. A continuation
  // byte (0x80 to 0xBF) fits no case and gives 0.
  const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) >> 6) != 0x2) return 0;
  return n;
}

void Escaped(std::string& out, unsigned code) {
  // Room for the six characters and the end zero; callers pass a single byte, so four hex digits
  // are enough.
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", code);
  out += buf;
}
}  // namespace

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s[0]);
    const std::size_t n = Utf8Length(s);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      Escaped(out, c);
    } else if (n == 0) {
      Escaped(out, c);  // not UTF-8: the Latin-1 character of the byte
      s.remove_prefix(1);
      continue;
    } else {
      out.append(s.substr(0, n));
      s.remove_prefix(n);
      continue;
    }
    s.remove_prefix(1);
  }
  return out + "\"";
}

void JsonObject::key(std::string_view k) {
  // An empty body_ marks the first member, the only one without a comma before it.
  if (!body_.empty()) body_ += ',';
  body_ += JsonString(k);
  body_ += ':';
}

JsonObject& JsonObject::text(std::string_view k, std::string_view value) {
  key(k);
  body_ += JsonString(value);
  return *this;
}

JsonObject& JsonObject::number(std::string_view k, long long value) {
  key(k);
  body_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::boolean(std::string_view k, bool value) {
  key(k);
  body_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::raw(std::string_view k, std::string_view json) {
  key(k);
  body_ += json;
  return *this;
}

std::string JsonArray(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += values[i];
  }
  return out + "]";
}

}  // namespace promtool
