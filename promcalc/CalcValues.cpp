// Numbers from the texts of the order, as every step of the calculation converts them.
#include "text/Convert.h"
#include "promcalc/Steps.h"

namespace fp {

namespace {
// Works on a copy, so the context's own position stays as it was; an empty field name keeps the
// field already set there.
Where AtField(Where w, std::string_view field) {
  if (!field.empty()) w.field = field;
  return w;
}
}  // namespace

// A text that does not convert is reported at its place and then counts as 0.
double CalcContext::Value(std::string_view text, std::string_view field) {
  double v = 0;
  if (!ValuErrConvert(text, v)) {
    out.valuErrAt(PlaceOf(AtField(where, field)));
    return 0;
  }
  return v;
}

// Halves round away from zero: 2.5 gives 3.
std::int64_t CalcContext::Rounded(std::string_view text, std::string_view field) {
  return RoundHalfAway(Value(text, field));
}

void CalcContext::Error(std::string_view message, std::string_view field) {
  out.askAt(message, PlaceOf(AtField(where, field)));
}

// Numbers out of range leave their part unset, as with channel 0 for a tone that no channel names.
// A telegram is looked up only under a valid personality.
Place CalcContext::PlaceOf(const Where& w) const {
  Place p;
  if (w.channel >= 1 && w.channel <= ChannelCount) {
    p.channel = w.channel;
    p.chf = order.Channel(w.channel).CHF.str();
    p.side = w.side;
  }
  if (w.personality >= 0 && w.personality < SpsCount) {
    p.personality = w.personality;
    if (w.telegram >= 0 && w.telegram < static_cast<int>(TelegramKeys.size()))
      p.telegram = TelegramKeys[static_cast<std::size_t>(w.telegram)];
  }
  p.field = w.field;
  return p;
}

}  // namespace fp
