#include "order/PortSettings.h"

#include <cstdlib>
#include <string>

namespace fp {

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (t == "LPT1") return 0x378;
  if (t == "LPT2") return 0x278;
  if (t == "LPT3") return 0x3BC;
  if (!t.empty() && t.back() == 'H') t.pop_back();
  if (t.starts_with("0X")) t.erase(0, 2);
  if (t.empty() || t.size() > 4) return std::nullopt;
  unsigned v = 0;
  for (char c : t) {
    if (c >= '0' && c <= '9') v = v * 16 + static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
  }
  return static_cast<std::uint16_t>(v);
}

void ReadPortSettings(FieldPrg& s) {
  auto take = [](const char* name, std::uint16_t& port) {
    if (const char* v = std::getenv(name))
      if (auto p = ParsePort(v)) port = *p;
  };
  take("RZN_PRINTER_PORT", s.PrinterPort);
  take("RZN_PLUG_PORT", s.CodeplugPort);
}

}  // namespace fp
