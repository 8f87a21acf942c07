#include "text/TerminalText.h"

namespace fp {
namespace {

// The length of the well-formed, printable UTF-8 character at the start of `s`; 0 when its
// first byte is to be escaped.
std::size_t PrintableAt(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c >= 0x20 && c < 0x7F) return 1;
  if (c < 0xC2 || c > 0xF4) return 0;  // controls, DEL, continuation bytes, overlong starts
  const std::size_t n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  if (c == 0xC2 && b(1) < 0xA0) return 0;               // U+0080-U+009F: the C1 controls
  if (c == 0xE0 && b(1) < 0xA0) return 0;               // overlong
  if (c == 0xED && b(1) >= 0xA0) return 0;              // surrogates
  if (c == 0xF0 && b(1) < 0x90) return 0;               // overlong
  if (c == 0xF4 && b(1) >= 0x90) return 0;              // past U+10FFFF
  return n;
}

}  // namespace

void AppendForTerminal(std::string& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  while (!text.empty()) {
    const std::size_t n = PrintableAt(text);
    if (n > 0) {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
      continue;
    }
    const auto c = static_cast<unsigned char>(text[0]);
    out += "\\x";
    out += Hex[c >> 4];
    out += Hex[c & 0x0F];
    text.remove_prefix(1);
  }
}

std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendForTerminal(out, text);
  return out;
}

}  // namespace fp
