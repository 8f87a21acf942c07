// The synthesizer entries (02A4H + 6 x t) and the reference divider words (02A0H-02A3H): a
// channel frequency to the three bytes of its half (control byte with band row, raster and the
// high bits of N; the N byte; 2 x A + 1) and back, and the receive side's harmonic rules (the
// 11.13 MHz clock flag of a channel, the channels that quiet the radio with the standard
// crystal). All of it from the radio type's row of the radio table and the options.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "radio/RadioTypes.h"

namespace fp {

// Reference crystals of the synthesizer, in MHz.
constexpr double StdCrystal = 7.4;
constexpr double AltCrystal = 7.375;

// One half of a synthesizer entry: control byte, N byte, A byte.
using SynthHalfBytes = std::array<std::uint8_t, 3>;

namespace synth {
constexpr std::uint8_t ControlRaster2 = 0x08;  // bit 3: raster 2
constexpr std::uint8_t ControlZeroBit = 0x04;  // bit 2: always zero
constexpr std::uint8_t ControlNHigh = 0x03;    // bits 0-1: bits 8 and 9 of N
constexpr int ControlBandShift = 4;            // bits 4-7: the band row
constexpr std::int64_t NLimit = 1023;
constexpr std::int64_t ALimit = 127;
}  // namespace synth

// What a frequency makes the calculation say, message by message.
struct SynthNotes {
  bool wrongOptions = false;  // band digit with options and an option it does not take
  bool outOfBand = false;     // in no row of the band table
  bool offRaster = false;     // on neither raster
  bool limits = false;        // N outside 0..1023 or A above 127
  bool clean() const { return !wrongOptions && !outOfBand && !offRaster && !limits; }
};

// The synthesizer of a radio type with its options A (transmit) and B (receive).
class SynthCodec {
 public:
  SynthCodec(std::string_view typ, std::string_view optA, std::string_view optB);

  const SynthPlan& Plan() const { return *plan_; }
  // The band row 0..15 of frequency f (MHz, as stored) for the side; 0 with a note when the
  // band knows no row for it or the option is wrong.
  int BandIndex(double f, Side side, SynthNotes& notes) const;
  // The raster of channel frequency f: 0 raster 1, 1 raster 2 (the type's raster when f is
  // on both or either; the nearer one with a note when on neither).
  int RasterSelect(double f, SynthNotes& notes) const;
  // The synthesizer frequency of channel frequency f on the side.
  double SynthFrequency(double f, Side side) const;

  // The three bytes of channel frequency f (MHz, as stored) on the side.
  SynthHalfBytes Encode(double f, Side side, SynthNotes& notes) const;
  // The channel frequency (MHz, not yet stored) whose synthesizer frequency the dividers of a
  // half give exactly: (N x P + A) x raster, taken back through the oscillator offset.
  // Dividers out of the limits are read as the arithmetic made them: N as its ten bits plus
  // `turns` x 1024, and A negative (below a whole N, as a frequency below zero gives it) when
  // `negativeA`.
  double Decode(const SynthHalfBytes& half, Side side, int turns = 0, bool negativeA = false) const;
  // The A of a half's A byte: 0..127, or -128..-1 when read as negative.
  static int DividerA(std::uint8_t aByte, bool negativeA) { return (aByte - 1) / 2 - (negativeA ? 128 : 0); }
  // The reference divider words of raster 1 and 2 for the crystal.
  std::array<std::uint16_t, 2> ReferenceWords(bool alternativeCrystal) const;

  // A harmonic of the 11.13 MHz clock falls into the receive channel on rxf (as stored).
  bool ClockHarmonic(double rxf) const;
  // The receive channel on rxf (as stored) quiets the radio with the standard crystal: a
  // harmonic of it falls into the channel, or rxf was entered as one of the band's listed ones.
  bool Quiets(double rxf) const;

 private:
  std::string typ_, optA_, optB_;
  const SynthPlan* plan_;
};

}  // namespace fp
