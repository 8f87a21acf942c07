// The small piece of JSON that promtool's --json output needs: strings and objects written as
// one line each (JSON Lines: one object per order or image).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace promtool {

// A JSON string literal of a text in UTF-8; a byte that is not part of valid UTF-8 (a file
// name in another encoding) is taken as the character of that code (Latin-1).
std::string JsonString(std::string_view utf8);

// Builds one JSON object: {"key":value,...}.
class JsonObject {
 public:
  JsonObject& text(std::string_view key, std::string_view value);
  JsonObject& number(std::string_view key, long long value);
  JsonObject& boolean(std::string_view key, bool value);
  // A value that is JSON already (an object or an array).
  JsonObject& raw(std::string_view key, std::string_view json);
  std::string str() const { return "{" + body_ + "}"; }

 private:
  void key(std::string_view k);
  std::string body_;
};

// "[a,b,...]" of JSON values.
std::string JsonArray(const std::vector<std::string>& values);

}  // namespace promtool
