// The synthesizer of a decoded order's radio type: the bytes of a frequency and the frequency
// of a half's dividers. The decoder searches frequencies with these.
#pragma once

#include <array>
#include <cstdint>

#include "codec/Synthesizer.h"
#include "orderdata/OrderRecord.h"

namespace fp::dec {

using HalfBytes = SynthHalfBytes;  // control byte, N byte, A byte

class SynthModel {
 public:
  // The radio type and options of `order` (TYP, OptA, OptB) decide bands and rasters.
  explicit SynthModel(const OrderRecord& order)
      : codec_(order.TYP.view(), order.OptA.view(), order.OptB.view()) {}

  // The three bytes of channel frequency f (MHz, as stored) on the side; `clean` is false
  // when the calculation would show a message for it (off raster, out of band, limits).
  HalfBytes Bytes(double f, Side side, bool* clean = nullptr) const {
    SynthNotes notes;
    const HalfBytes b = codec_.Encode(f, side, notes);
    if (clean) *clean = notes.clean();
    return b;
  }
  double Nominal(const HalfBytes& half, Side side, int turns = 0, bool negativeA = false) const {
    return codec_.Decode(half, side, turns, negativeA);
  }
  int Prescaler() const { return codec_.Plan().prescaler; }
  bool ClockHarmonic(double f) const { return codec_.ClockHarmonic(f); }
  bool Quiets(double f) const { return codec_.Quiets(f); }

 private:
  SynthCodec codec_;
};

}  // namespace fp::dec
