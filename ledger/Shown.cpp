// A ledger setting as it may be shown: every password a PostgreSQL connection can carry
// replaced by "***". libpq takes it in three places: the user information of a URL
// (postgresql://user:secret@host/db), a parameter of its query (?password=secret&...), and a
// key word string (host=db password='it''s' dbname=x). Messages that may repeat the setting
// (libpq's own, a file name given as the setting) are cleaned of the same secrets.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/Ledger.h"

namespace fp::ledger {
namespace {

constexpr std::string_view Mask = "***";

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Where in `s` a secret lies: [first, last).
struct Span {
  std::size_t first, last;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::vector<Span> UrlSecrets(std::string_view s, std::size_t scheme) {
  std::vector<Span> out;
  const std::size_t start = scheme + 3;
  const std::size_t query = s.find('?', start);
  // The user information ends at the last "@" before the query: a password may hold "/" or "@".
  const std::size_t at = s.substr(0, query).rfind('@');
  if (at != std::string_view::npos && at >= start) {
    const std::size_t colon = s.find(':', start);
    if (colon != std::string_view::npos && colon < at) out.push_back({colon + 1, at});
  }
  if (query == std::string_view::npos) return out;
  for (std::size_t p = query + 1; p <= s.size();) {
    std::size_t end = s.find('&', p);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view param = s.substr(p, end - p);
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && SameWord(PercentDecoded(param.substr(0, eq)), "password"))
      out.push_back({p + eq + 1, end});
    p = end + 1;
  }
  return out;
}

// A key word string: key = value pairs apart by white space, a value in single quotes with
// backslash escapes, or up to the next white space.
std::vector<Span> KeywordSecrets(std::string_view s) {
  std::vector<Span> out;
  std::size_t p = 0;
  const auto blank = [&](std::size_t i) { return i < s.size() && std::isspace(static_cast<unsigned char>(s[i])); };
  while (p < s.size()) {
    while (blank(p)) ++p;
    const std::size_t key = p;
    while (p < s.size() && s[p] != '=' && !blank(p)) ++p;
    const std::string_view name = s.substr(key, p - key);
    while (blank(p)) ++p;
    if (p >= s.size() || s[p] != '=') {
      if (p == key) ++p;
      continue;
    }
    ++p;
    while (blank(p)) ++p;
    const std::size_t value = p;
    if (p < s.size() && s[p] == '\'') {
      for (++p; p < s.size() && s[p] != '\''; ++p)
        if (s[p] == '\\') ++p;
      p = std::min(p + 1, s.size());
    } else {
      while (p < s.size() && !blank(p)) ++p;
    }
    if (SameWord(name, "password") && p > value) out.push_back({value, p});
  }
  return out;
}

std::vector<Span> Secrets(std::string_view s) {
  const std::size_t scheme = s.find("://");
  if (scheme != std::string_view::npos && s.find_first_of(" \t=") > scheme) return UrlSecrets(s, scheme);
  return KeywordSecrets(s);
}

}  // namespace

std::string ShownSetting(std::string_view setting) {
  std::string out(setting);
  const std::vector<Span> secrets = Secrets(setting);
  for (auto it = secrets.rbegin(); it != secrets.rend(); ++it)  // from the end: the spans stay valid
    out.replace(it->first, it->last - it->first, Mask);
  return out;
}

std::string WithoutSecrets(std::string text, std::string_view setting) {
  if (setting.empty()) return text;
  const auto replaceAll = [&text](std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  };
  replaceAll(setting, ShownSetting(setting));
  for (const Span& sp : Secrets(setting)) {
    std::string_view raw = setting.substr(sp.first, sp.last - sp.first);
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') raw = raw.substr(1, raw.size() - 2);
    if (raw.size() < 3) continue;  // too short to tell from the rest of a message
    replaceAll(raw, Mask);
    if (const std::string decoded = PercentDecoded(raw); decoded != raw && decoded.size() >= 3) replaceAll(decoded, Mask);
  }
  return text;
}

}  // namespace fp::ledger
