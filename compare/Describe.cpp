// One line for a difference, naming both sides.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "compare/Differences.h"
#include "image/PromImage.h"

namespace fp::cmp {
namespace {

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A channel ("channel 12"), a personality ("personality 2") or a telegram ("personality 2
// ENC") as a whole: an empty value means that side has none.
bool IsWhole(std::string_view field) {
  const auto w = Words(field);
  if (w.size() == 2) return w[0] == "channel" || w[0] == "personality";
  return w.size() == 3 && w[0] == "personality" &&
         std::find(TelegramKeys.begin(), TelegramKeys.end(), w[2]) != TelegramKeys.end();
}

bool IsBytes(std::string_view field) { return field.starts_with("bytes "); }

// A value as it reads in a sentence: in quotes when it is empty or has blanks at an end.
std::string Shown(const std::string& v) {
  if (v.empty() || v.front() == ' ' || v.back() == ' ') return "\"" + v + "\"";
  return v;
}

// A long value cut for one line.
std::string Short(const std::string& v, std::size_t most) {
  return v.size() <= most ? v : v.substr(0, most) + " ...";
}

std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04XH", v & 0xFFFFu);
  return buf;
}

// "Manufact+0030H..+0033H" of a run of bytes within one section.
std::string Place(std::uint16_t first, std::uint16_t last) {
  const std::string a = img::SectionPlace(first);
  if (first == last) return a;
  const std::string b = img::SectionPlace(last);
  return a + ".." + b.substr(b.find('+'));
}

}  // namespace

std::string OffsetsText(const Difference& d) {
  std::string s;
  for (const auto& [first, last] : d.offsets)
    s += (s.empty() ? "" : ", ") + Hex4(first) + (last != first ? "-" + Hex4(last) : "");
  return s;
}

std::string Describe(const Difference& d, std::string_view nameA, std::string_view nameB) {
  constexpr std::size_t BytesShown = 16 * 3 - 1;  // 16 bytes "6D 61 ..."
  constexpr std::size_t WholeShown = 80;  // a channel line, whole
  const std::string a(nameA), b(nameB);
  if (IsBytes(d.field)) {
    std::string place = d.offsets.empty() ? "" : " (" + Place(d.offsets.front().first, d.offsets.front().second) + ")";
    return d.field + place + ": " + Short(d.a, BytesShown) + " in " + a + ", " + Short(d.b, BytesShown) + " in " + b;
  }
  std::string s;
  if (IsWhole(d.field) && (d.a.empty() || d.b.empty())) {
    const bool inA = !d.a.empty();
    s = d.field + ": only in " + (inA ? a : b) + " (" + Short(inA ? d.a : d.b, WholeShown) + ")";
  } else {
    s = d.field + " " + Shown(d.a) + " in " + a + ", " + Shown(d.b) + " in " + b;
  }
  if (!d.offsets.empty()) s += " (bytes " + OffsetsText(d) + ")";
  return s;
}

}  // namespace fp::cmp
