/*
 * Builds and reads the three timing bytes of a tone sequence, whose meaning depends on the tone
 * system. Burst systems (BZV, BEE) keep the preamble in the third byte, DTM uses the second for
 * its pause, and the rest hold preamble and duration in tens of milliseconds around a system byte.
 * Decoding therefore needs the same system name as encoding. On the decoder side the second byte
 * also fixes where the position bits of the first one lie.
 */
#include "codec/ListTiming.h"

#include "codec/Numbers.h"
#include "codec/TelegramCoding.h"
#include "text/Convert.h"

namespace fp {

namespace {

constexpr std::uint8_t DtmStandardTens = 0x0A;  // 100 ms
constexpr std::uint8_t BurstPreambleBase = 0x10;  // BZV and BEE: 10H + PRE

std::uint8_t StandardPreambleTens(std::string_view sys) {
  return (sys == "CCI" || sys == "VDE") ? 20 : sys == "EEA" ? 10 : 14;
}

bool IsBurstSystem(std::string_view sys) { return sys == "BZV" || sys == "BEE"; }

}  // namespace

std::optional<std::uint8_t> EncoderSystemB1(std::string_view sys) {
  // DTM has no fixed second byte, since its pause goes there; the callers below dereference the
  // result only for other systems.
  if (sys == "DTM") return std::nullopt;
  return sys == "BZV" ? 0x68 : sys == "BEE" ? 0x35 : 0x1F;
}

SequenceTiming EncodeEncoderTiming(const Telegram& u, const SpsSlot& sps, bool plainDigits,
                                   const TimingValue& value) {
  const std::string_view sys = ToneSystemOf(u, sps, plainDigits);
  // "S" in the telegram defers to the SPS slot; if that also says "S", the system's standard
  // applies.
  const std::string_view pre = u.PRE == "S" ? sps.PRE.view() : u.PRE.view();
  const std::string_view dur = u.DUR == "S" ? sps.DUR.view() : u.DUR.view();
  if (IsBurstSystem(sys)) {
    const std::uint8_t b2 = pre == "S" ? BurstPreambleBase : Low8(BurstPreambleBase + RoundHalfAway(value(pre, "PRE")));
    return {sys == "BZV" ? std::uint8_t{0x02} : std::uint8_t{0x00}, *EncoderSystemB1(sys), b2};
  }
  if (sys == "DTM") {
    const std::uint8_t b0 = pre == "S" ? DtmStandardTens : Low8(RoundHalfAway(value(pre, "PRE") / 10));
    const std::uint8_t b1 = Low8(DtmPauseBase + RoundHalfAway(value(sps.PAU.view(), "PAU")));
    const std::uint8_t b2 = dur == "S" ? DtmStandardTens : Low8(RoundHalfAway(value(dur, "DUR") / 10));
    return {b0, b1, b2};
  }
  const double p = pre != "S" ? value(pre, "PRE") : 10.0 * StandardPreambleTens(sys);
  const double d = dur != "S" ? value(dur, "DUR") : 0;
  // A preamble of 145 becomes 14.5, rounds to 15 and reads back as 150. A duration of "S" is
  // stored as 0.
  return {Low8(RoundHalfAway(p / 10)), *EncoderSystemB1(sys), Low8(RoundHalfAway(d / 10))};
}

EncoderTimes DecodeEncoderTiming(std::string_view sys, const SequenceTiming& bytes) {
  const auto [b0, b1, b2] = bytes;
  // A value entered equal to the standard can't be told from it and reads back as "S".
  auto tens = [](std::uint8_t v, std::uint8_t standard) { return v == standard ? std::string("S") : std::to_string(10L * v); };
  EncoderTimes t;
  if (IsBurstSystem(sys)) {
    t.pre = b2 == BurstPreambleBase ? std::string("S") : std::to_string((b2 - BurstPreambleBase) & 0xFF);
    return t;
  }
  if (sys == "DTM") {
    t.pre = tens(b0, DtmStandardTens);
    t.dur = tens(b2, DtmStandardTens);
    // A byte below the base leaves the pause unset rather than giving a negative number.
    if (b1 >= DtmPauseBase) t.pau = std::to_string(b1 - DtmPauseBase);
    return t;
  }
  t.pre = tens(b0, StandardPreambleTens(sys));
  t.dur = tens(b2, 0x00);
  return t;
}

std::uint8_t DecoderSystemB1(std::string_view sys, std::string_view grp) {
  return sys == "BZV" ? 0x68 : sys == "BEE" ? 0x35 : sys == "DTM" ? 0x00
         : grp == "N" ? DecoderNoGroupB1 : DecoderGroupB1;
}

SequenceTiming EncodeDecoderTiming(std::string_view sys, std::string_view grp, std::string_view pos,
                                   bool keepsPositions) {
  // Must come before the mask, which takes its shift from the high half of this byte.
  const std::uint8_t b1 = DecoderSystemB1(sys, grp);
  const std::uint8_t b0 = (sys == "DTM" || !keepsPositions) ? 0x00 : PositionMask(pos, b1);
  return {b0, b1, 0x00};
}

std::uint8_t PositionMask(std::string_view pos, std::uint8_t b1) {
  if (pos == "N") return 0xFF;
  const int q = b1 / 16;
  int mask = 0;
  for (int k = 1; k <= 8; ++k) {
    // With b1 68H, q is 6 and position k lands on bit 13 - k, so "67" gives C0H and positions 1 to
    // 5 have no bit.
    int power = 7 - k + q;
    if (power >= 0 && power <= 7 && pos.find(static_cast<char>('0' + k)) != std::string_view::npos)
      mask |= 1 << power;
  }
  return static_cast<std::uint8_t>(mask);
}

std::string PositionDigits(std::uint8_t b0, std::uint8_t b1) {
  std::string pos;
  for (int k = 1; k <= 8; ++k) {
    // Same bit rule as PositionMask. The FFH stored for "N" comes back as digits, "345678" with b1
    // 35H.
    const int power = 7 - k + b1 / 16;
    if (power >= 0 && power <= 7 && (b0 >> power & 1)) pos += static_cast<char>('0' + k);
  }
  return pos;
}

}  // namespace fp
