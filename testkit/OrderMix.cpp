/*
 * Builds orders by plain arithmetic on the seed, with no random source, so equal arguments give
 * equal orders.
 */
#include "testkit/OrderMix.h"

#include <string>

namespace bench {

fp::OrderRecord MakeOrder(int channels, int personalities, unsigned seed) {
  static const char* const kTones[] = {"ZV1", "CCI", "EEA", "BZV", "DTM", "VDE"};
  static const char* const kGroups[] = {"N", "A", "B", "C"};
  fp::OrderRecord o;
  o.TYP = "RZN6114S25CxL";  // 146-174 MHz, 12.5 kHz
  o.CGG = kGroups[seed % 4];
  o.CNU = std::to_string(1 + seed % 9999);
  for (int no = 1; no <= channels && no <= fp::ChannelCount; ++no) {
    auto& c = o.Channel(no);
    c.CHF = std::to_string(no);
    // Steps run from 0 to 1499, so TXF before the offset spans 150.0 to 168.7375, and the 4.6
    // added below stays under 174. Seed 1, channel 2 gives step 33, thus 150.4125.
    unsigned step = (seed * 7 + static_cast<unsigned>(no) * 13) % 1500;
    c.TXF = 150.0 + step * 0.0125 + fp::FrequencyOffset;
    c.RXF = c.TXF + (no % 3 == 0 ? 4.6 : 0.0);
    c.CGE = o.CGG == "N" ? (no % 2 ? "123.0" : "N") : std::string(1, "0123456789"[no % 10]);
    c.CGD = c.CGE;
    c.POW = no % 2 == 0;
    // Channels take the personalities in turn, counted from 0; the count must be at least 1, as it
    // divides here.
    c.SPS = (no - 1) % personalities;
  }
  for (int p = 0; p < personalities && p < fp::SpsCount; ++p) {
    auto& s = o.Sps[p];
    s.SPS = "Y";
    s.TON = kTones[(seed + static_cast<unsigned>(p)) % 6];
    s.ADI = "3";
    auto& enc = s.Tel[fp::Tg::ENC];
    for (int d = 0; d < 5; ++d) enc.Dig[d] = std::string(1, "0123456789"[(seed + static_cast<unsigned>(d + p)) % 10]);
    auto& dec = s.Tel[fp::Tg::DEC];
    // Has no digit 0 and ignores p: seed 7 gives 8, 9, 1, 2 in every personality.
    for (int d = 0; d < 4; ++d) dec.Dig[d] = std::string(1, "123456789"[(seed + static_cast<unsigned>(d)) % 9]);
    auto& stf = s.Tel[fp::Tg::STF];
    stf.Dig[0] = "1";
    stf.Dig[1] = "2";
    enc.Fol1 = "STF";
  }
  return o;
}

}  // namespace bench
