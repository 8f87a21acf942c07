/*
 * Turns the two environment settings into port addresses. ReadPortSettings passes each value to
 * ParsePort, which tries the names and then hexadecimal, and accepts only addresses in KnownPorts.
 * A port field changes only on success; otherwise a note for the user is returned.
 */
#include "order/PortSettings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fp {
namespace {

struct KnownPort {
  std::uint16_t address;
  std::string_view name;
};
constexpr KnownPort KnownPorts[] = {{0x378, "LPT1"}, {0x278, "LPT2"}, {0x3BC, "LPT3"}};
constexpr std::size_t MaxValueShown = 12;  // of a wrong setting, in its message

// "378 (LPT1)"
std::string PortText(std::uint16_t port) {
  for (const auto& k : KnownPorts)
    if (k.address == port) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%X (%.*s)", port, static_cast<int>(k.name.size()), k.name.data());
      return buf;
    }
  return "?";
}

// Expects upper case without blanks, as ParsePort prepares it: "0X378H" loses its H, then its 0X,
// and gives 0x378. At most four digits are taken, so the value fits 16 bits and the cast loses
// nothing.
std::optional<std::uint16_t> HexAddress(std::string t) {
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

}  // namespace

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const auto& k : KnownPorts)
    if (t == k.name) return k.address;
  const auto address = HexAddress(t);
  // An empty optional equals no address, so text that is not hexadecimal falls through to nullopt,
  // as does a valid number outside the table.
  for (const auto& k : KnownPorts)
    if (address == k.address) return k.address;
  return std::nullopt;
}

std::vector<std::string> ReadPortSettings(FieldPrg& s) {
  std::vector<std::string> notes;
  auto take = [&notes](const char* name, std::uint16_t& port) {
    const char* v = std::getenv(name);
    if (!v || !*v) return;
    if (auto p = ParsePort(v)) {
      port = *p;
      return;
    }
    std::string shown(v);
    if (shown.size() > MaxValueShown) shown = shown.substr(0, MaxValueShown) + "...";
    // The port is still unchanged here, so the note shows the one that stays in use.
    notes.push_back(std::string(name) + "=" + shown + " names no port; " + PortText(port) +
                    " is used - press a key");
  };
  take("RZN_PRINTER_PORT", s.PrinterPort);
  take("RZN_PLUG_PORT", s.CodeplugPort);
  return notes;
}

}  // namespace fp
