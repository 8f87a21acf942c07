// The nine steps of the PROM calculation and what they share while it runs.
//
// PromCalculation (PromCalculation.h) makes one CalcContext and runs the steps in order; each
// step writes its heading line first and then its sections of the image. A step reports every
// error through ctx.Error (a message and one key) and always goes on; bytes a failed check
// would have written keep what they had.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"
#include "image/PromImage.h"
#include "codec/Numbers.h"
#include "codec/Synthesizer.h"
#include "promcalc/Reporter.h"
#include "radio/RadioTypes.h"

namespace fp {

// Where the calculation is working in the order, for the place of its messages: a channel
// slot and its half, a personality and a telegram (its index in Tg), an order field.
struct Where {
  int channel = 0;
  std::optional<Side> side;
  int personality = -1;
  int telegram = -1;
  std::string_view field;
};
inline Where AtChannel(int c, std::optional<Side> side = std::nullopt, std::string_view field = {}) {
  return Where{c, side, -1, -1, field};
}
inline Where AtPersonality(int j, int telegram = -1) { return Where{0, std::nullopt, j, telegram, {}}; }

// Working values of the telegram steps: left by CalcTelegrams, used by CalcActionTable.
struct TelegramWork {
  // 0 when the telegram is not in use, else 0500H + the offset of its encoding.
  std::array<std::array<std::uint16_t, TelegramCount>, SpsCount> telAddr{};
  // 0 when the telegram has no list, else 0600H + the offset of its list entry.
  std::array<std::array<std::uint16_t, TelegramCount>, SpsCount> listAddr{};
  // Action codes 1-4 (DEC, PDE, CLD, ADE) of each personality.
  std::array<std::array<std::uint8_t, 4>, SpsCount> actionCode{};
  int pageFill = 0;          // next free offset in the telegram page, later in the list page
  bool plainDigits = false;  // on while BYE and DTM are encoded or listed
  bool noPosition = false;   // on while the lists of CLD and ADE are built
  std::optional<Where> pageFullAt;  // the telegram that first did not fit into its page
};

struct CalcContext {
  CalcContext(OrderRecord& o, const ProductionData& p, PromImage& i, Reporter& r)
      : order(o), prod(p), prom(i), out(r) {}

  OrderRecord& order;          // read, and given its derived values (TNo, marks, tone lists)
  const ProductionData& prod;  // production year and week, PROM text line
  PromImage& prom;
  Reporter& out;

  double RefCrystal = StdCrystal;  // chosen by the channel step, used by the channel guard step
  TelegramWork tel;

  bool AlternativeCrystal() const { return RefCrystal != StdCrystal; }

  // Character `at` of the radio type, counted from 0 (typ::TxBand ...); a blank past its end.
  char Typ(std::size_t at) const { return order.TYP[at]; }
  // The row of the radio table for one side of the type, with its option.
  const RadioBand& Band(Side side) const {
    return SideBand(order.TYP.view(), side, order.OptA.view(), order.OptB.view());
  }
  // The synthesizer of the order's radio type and options.
  SynthCodec Synth() const { return SynthCodec(order.TYP.view(), order.OptA.view(), order.OptB.view()); }
  // The number of channels taken: from channel 1 up to the first slot not in use.
  int ChannelsTaken() const { return ChannelsInUse(order); }

  Where where;  // set by the steps while they work on a channel, a telegram or a field

  // A numeric text of the order as a number (blanks count as "0"); a text that does not
  // convert gives 0 and the " ValuErr " mark, reported at `field` of the current place.
  double Value(std::string_view text, std::string_view field = {});
  // The same, rounded to the nearest whole number, halves away from zero.
  std::int64_t Rounded(std::string_view text, std::string_view field = {});

  // An error or warning at the current place (or at `field` of it): the message with a beep,
  // and one key (any key goes on).
  void Error(std::string_view message, std::string_view field = {});
  // The place of `w` in the order, with the channel's CHF text and the telegram's key.
  Place PlaceOf(const Where& w) const;
};

// Sets the place of the work for as long as it lives, and restores the one before.
class WorkingAt {
 public:
  WorkingAt(CalcContext& ctx, const Where& w) : ctx_(ctx), saved_(ctx.where) { ctx.where = w; }
  ~WorkingAt() { ctx_.where = saved_; }
  WorkingAt(const WorkingAt&) = delete;
  WorkingAt& operator=(const WorkingAt&) = delete;

 private:
  CalcContext& ctx_;
  Where saved_;
};

// The steps, in the order PromCalculation runs them.
void CalcGeneral(CalcContext& ctx);       // 1: clears the image, general definitions
void CalcEnvironment(CalcContext& ctx);   // 2: radio environment
void CalcKeyboard(CalcContext& ctx);      // 3: keyboard tables
void CalcAudio(CalcContext& ctx);         // 4: audio definition
void CalcChannels(CalcContext& ctx);      // 5: channels, synthesizer, reference crystal
void CalcTelegrams(CalcContext& ctx);     // 6: telegram page and telegram lists
void CalcActionTable(CalcContext& ctx);   // 7: action table
void CalcChannelGuard(CalcContext& ctx);  // 8: channel guard tables and tone codes
void CalcBakIdMfg(CalcContext& ctx);      // 9: BAK table, manufacture data

// ---- Inner operations of the channel step ------------------------------------------------------
// Chooses the reference crystal (asking when a receive channel would quiet the radio itself),
// and writes the "  Reference-Xtal: " line.
void SelfQuietingTest(CalcContext& ctx);
// The band row 0..15 of frequency f (MHz, as stored) for the side.
int BandIndex(CalcContext& ctx, double f, Side side);
// The raster of channel frequency f: 0 raster 1, 1 raster 2. Warns when f is on neither.
int RasterSelect(CalcContext& ctx, double f);
// True when a harmonic of the 11.13 MHz clock falls into the receive channel of channel c.
bool ClockHarmonicOnChannel(const CalcContext& ctx, int c);

}  // namespace fp
