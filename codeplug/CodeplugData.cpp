/*
 * Turns the codeplug's text fields into the plug's byte image and into the lines of its file, and
 * back from lines to fields. The fields are the source: ComputePlugContent rebuilds Content from
 * them in full, so it has to run again after SetDefaults, a load or an edit.
 */
#include "codeplug/CodeplugData.h"

#include <cmath>

namespace fp {
namespace {

// A code digit or channel-guard code as a half byte: 0-9, A-F, or 0FH for "N" (and anything else
// the list of the field does not offer).
std::uint8_t HalfByte(std::string_view v) {
  if (v.empty()) return 0x0F;
  char c = v[0];
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return 0x0F;
}

long Number(std::string_view text, const PlugNumber& convert) {
  double v = convert(text);
  // Tested before rounding, because lround has no defined result for NaN or for values outside
  // long.
  if (!std::isfinite(v) || v < -1e9 || v > 1e9) return 0;
  return std::lround(v);
}

}  // namespace

void CodeplugData::SetDefaults() {
  CNU = "0001";
  CGE = "N";
  CGD = "N";
  for (auto& c : CH) c = "N";
  for (auto& d : Digit) d = "N";
  Content.fill(0xFF);
}

void ComputePlugContent(CodeplugData& d, const PlugNumber& convert) {
  auto& b = d.Content;
  b.fill(0xFF);
  std::vector<std::uint8_t> channels;
  // Only an exact "N" is skipped; an empty text still takes a place in the list.
  for (const auto& ch : d.CH)
    if (ch.view() != "N") channels.push_back(static_cast<std::uint8_t>(Number(ch.view(), convert) & 0xFF));
  const int n = static_cast<int>(channels.size());
  // The table starts at the first word after the list: with n = 9 the channels fill bytes 9 to 17
  // and the table begins at word 9, byte 18, ending at byte 31.
  const int tableWord = n / 2 + 5;
  const long cnu = Number(d.CNU.view(), convert);
  b[0] = 0x00;
  b[1] = 0x01;
  b[2] = 0x00;
  b[3] = static_cast<std::uint8_t>((tableWord << 4) | 0x04);
  b[4] = static_cast<std::uint8_t>((cnu >> 8) & 0xFF);
  b[5] = static_cast<std::uint8_t>(cnu & 0xFF);
  b[6] = static_cast<std::uint8_t>((HalfByte(d.CGD.view()) << 4) | HalfByte(d.CGE.view()));
  b[7] = 0xFF;
  b[8] = static_cast<std::uint8_t>(n);
  for (int i = 0; i < n; ++i) b[9 + i] = channels[i];
  for (int k = 0; k < PlugDigits / 2; ++k) {
    const int at = 2 * tableWord + k;
    if (at >= PlugBytes) break;
    b[at] = static_cast<std::uint8_t>((HalfByte(d.Digit[2 * k].view()) << 4) | HalfByte(d.Digit[2 * k + 1].view()));
  }
}

std::vector<std::string> PlugFileLines(const CodeplugData& d) {
  std::vector<std::string> lines;
  lines.reserve(PlugFileLineCount);
  lines.push_back(d.CNU.str());
  lines.push_back(d.CGE.str());
  lines.push_back(d.CGD.str());
  for (const auto& c : d.CH) lines.push_back(c.str());
  for (const auto& g : d.Digit) lines.push_back(g.str());
  return lines;
}

// Lines are matched by position alone, so the order here must stay that of PlugFileLines.
void ReadPlugFileLines(CodeplugData& d, const std::vector<std::string>& lines) {
  std::size_t i = 0;
  auto next = [&]() -> std::string_view { return i < lines.size() ? std::string_view(lines[i++]) : std::string_view(); };
  d.CNU = next();  // each field cuts the line to its own length
  d.CGE = next();
  d.CGD = next();
  for (auto& c : d.CH) c = next();
  for (auto& g : d.Digit) g = next();
}

}  // namespace fp
