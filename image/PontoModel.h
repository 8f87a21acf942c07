// The models of the PONTO interface box, in one table: the name shown and written, the word
// pontosim takes for it, and the line it runs (line parameter byte: 2400 bit/s, 8 data bits;
// PONTO II no parity and 2 stop bits, PONTO III odd parity and 1 stop bit).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fp::xfer {

enum class PontoModel : std::uint8_t { PontoII, PontoIII };

struct PontoModelRow {
  PontoModel model;
  std::string_view name;  // "PONTO II"
  std::string_view word;  // "II": the model on a command line
  std::uint8_t line;      // line parameter byte
};

inline constexpr PontoModelRow PontoModels[] = {
    {PontoModel::PontoII, "PONTO II", "II", 0xA7},
    {PontoModel::PontoIII, "PONTO III", "III", 0xAB},
};

constexpr const PontoModelRow& RowOf(PontoModel m) { return PontoModels[static_cast<std::size_t>(m)]; }
constexpr std::string_view NameOf(PontoModel m) { return RowOf(m).name; }
constexpr std::uint8_t LineOf(PontoModel m) { return RowOf(m).line; }

// The model named by its word ("II", "III"), none for any other text.
constexpr std::optional<PontoModel> PontoModelOf(std::string_view word) {
  for (const PontoModelRow& r : PontoModels)
    if (r.word == word) return r.model;
  return std::nullopt;
}

}  // namespace fp::xfer
