// One half of a synthesizer entry, computed forward as the channel step computes it, and the
// frequency a half's dividers stand for. The decoder searches frequencies with these.
#pragma once

#include <array>
#include <cstdint>

#include "orderdata/OrderRecord.h"
#include "promcalc/Steps.h"

namespace fp::dec {

using HalfBytes = std::array<std::uint8_t, 3>;  // control byte, N byte, A byte

class SynthModel {
 public:
  // The radio type and options of `order` (TYP, OptA, OptB) decide bands and rasters.
  explicit SynthModel(const OrderRecord& order);

  // The three bytes of channel frequency f (MHz, as stored) on the side; `clean` is false
  // when the calculation would show a message for it (off raster, out of band, limits).
  HalfBytes Bytes(double f, Side side, bool* clean = nullptr);
  // The channel frequency (MHz, not yet stored) whose synthesizer frequency the dividers
  // of the half give exactly: (N x P + A) x raster, taken back through the oscillator offset.
  double Nominal(const HalfBytes& half, Side side);
  int Prescaler();
  // The receive channel on f (as stored) has a harmonic of the 11.13 MHz clock.
  bool ClockHarmonic(double f);
  // The receive channel on f (as stored) quiets the radio with the standard crystal (the
  // calculation then asks which crystal to take).
  bool Quiets(double f);

 private:
  OrderRecord order_;
  ProductionData prod_;
  PromImage scratch_;
  QuietReporter out_;
  CalcContext ctx_;
};

}  // namespace fp::dec
