/*
 * Builds the readable text of a place from the parts that are set, with one helper putting
 * separators between them.
 */
#include "promcalc/Place.h"

namespace fp {

namespace {
void Add(std::string& text, std::string_view part) {
  if (!text.empty()) text += ", ";
  text += part;
}
}  // namespace

std::string PlaceText(const Place& p) {
  std::string text;
  if (p.channel > 0) {
    Add(text, "channel " + std::to_string(p.channel) + " (CHF " + p.chf + ")");
    if (p.side) Add(text, *p.side == Side::Transmit ? "transmit" : "receive");
  }
  // Personality 0 is valid, so only a negative number means none.
  if (p.personality >= 0) Add(text, "personality " + std::to_string(p.personality));
  if (!p.telegram.empty()) Add(text, p.telegram);
  if (!p.field.empty()) Add(text, p.field);
  return text;
}

}  // namespace fp
