// The list sequence timing, the action block's bytes and the tone-system codes: each encoding
// with its decoding, over every value of its field and every byte.
#include <gtest/gtest.h>

#include <string>

#include "codec/ActionBlock.h"
#include "codec/ListTiming.h"
#include "codec/TelegramCoding.h"
#include "orderdata/OrderRecord.h"
#include "text/Convert.h"

namespace fp {
namespace {

constexpr std::string_view AllSystems[] = {"ZV1", "ZV2", "ZV3", "CCI", "EEA", "VDE", "DTM", "BZV", "BEE"};

// The converter handed to the encoders, which call it with two arguments; the second is not used
// here.
double Number(std::string_view text, std::string_view) {
  double v = 0;
  ValuErrConvert(text, v);
  return v;
}

// Telegram u of a personality of that tone system, with PRE, DUR and PAU as given.
struct Timed {
  // The slot and the telegram travel together because the encoder needs both: the tone system and
  // PAU come from sps, PRE and DUR from u.
  SpsSlot sps;
  Telegram u;
};
Timed TimedTelegram(std::string_view sys, std::string pre, std::string dur, std::string pau) {
  Timed t;
  t.sps.TON = std::string(sys);
  t.sps.PAU = pau;
  t.u.Dig[0] = "1";
  t.u.TON = "S";
  t.u.PRE = pre;
  t.u.DUR = dur;
  return t;
}

// Compares bytes and not texts, since different texts may stand for the same byte. A time that the
// bytes do not carry comes back empty and is filled in from the case before encoding again.
TEST(ListTimingRoundTrip, EncoderTimesOfEverySystem) {
  struct Case {
    std::string pre, dur, pau;
  };
  const Case cases[] = {{"S", "S", "0"}, {"100", "S", "5"}, {"S", "70", "30"}, {"250", "40", "0"}, {"0", "0", "99"}};
  for (std::string_view sys : AllSystems)
    for (const Case& c : cases) {
      const Timed t = TimedTelegram(sys, c.pre, c.dur, c.pau);
      const SequenceTiming bytes = EncodeEncoderTiming(t.u, t.sps, false, Number);
      const EncoderTimes back = DecodeEncoderTiming(sys, bytes);
      // The times that come back compute the same bytes.
      Timed again = TimedTelegram(sys, back.pre, back.dur.value_or(c.dur), back.pau.value_or(c.pau));
      EXPECT_EQ(EncodeEncoderTiming(again.u, again.sps, false, Number), bytes) << sys << " " << c.pre << " " << c.dur;
      // Where a system has a fixed B1, byte 1 is that constant and has no room for the pause.
      // Otherwise the pause must come back exactly as it was given.
      if (const auto b1 = EncoderSystemB1(sys)) {
        EXPECT_EQ(bytes[1], *b1) << sys;
      } else {
        EXPECT_EQ(back.pau, c.pau) << sys;
      }
      EXPECT_EQ(back.dur.has_value(), sys != "BZV" && sys != "BEE") << sys;
    }
}

TEST(ListTimingRoundTrip, EveryEncoderByteOfEverySystem) {
  for (std::string_view sys : AllSystems)
    for (int v = 0; v < 256; ++v) {
      const auto b = static_cast<std::uint8_t>(v);
      // Each byte of the times on its own, the others standard.
      SequenceTiming bytes = EncodeEncoderTiming(TimedTelegram(sys, "S", "S", "0").u, TimedTelegram(sys, "S", "S", "0").sps, false, Number);
      // BZV and BEE have their time in byte 2 only. The others are tried at bytes 0 and 2, and DTM
      // at byte 1 too. The list below always has three entries, so some repeat: 2, 2, 2 for BZV,
      // 0, 0, 2 for CCI and 0, 1, 2 for DTM.
      const int slot = sys == "BZV" || sys == "BEE" ? 2 : 0;
      for (int at : {slot, sys == "DTM" ? 1 : slot, slot == 0 ? 2 : slot}) {
        SequenceTiming one = bytes;
        one[static_cast<std::size_t>(at)] = b;
        // Only DTM gets here with byte 1, which holds the pause counted from 50H: 50H is 0 and B3H
        // is 99. Anything lower is no pause, so the decoder must return none.
        if (at == 1 && b < 0x50) {
          EXPECT_FALSE(DecodeEncoderTiming(sys, one).pau) << sys << " " << v;
          continue;
        }
        if (at == 1 && b > 0x50 + 99) continue;  // a pause of three digits: PAU holds two
        const EncoderTimes back = DecodeEncoderTiming(sys, one);
        const Timed again = TimedTelegram(sys, back.pre, back.dur.value_or("S"), back.pau.value_or("0"));
        EXPECT_EQ(EncodeEncoderTiming(again.u, again.sps, false, Number), one) << sys << " byte " << at << " " << v;
      }
    }
}

TEST(ListTimingRoundTrip, DecoderGroupAndPositions) {
  for (std::string_view sys : AllSystems) {
    const SequenceTiming none = EncodeDecoderTiming(sys, "N", "N", true);
    const SequenceTiming group = EncodeDecoderTiming(sys, "5", "13", true);
    EXPECT_EQ(none[1], DecoderSystemB1(sys, "N"));
    EXPECT_EQ(none[2], 0x00);
    if (sys == "DTM") {
      EXPECT_EQ(none[0], 0x00);
    }
    // In these three systems B1 does not depend on the group; in the rest it tells whether there
    // is one.
    if (sys == "DTM" || sys == "BZV" || sys == "BEE") EXPECT_EQ(none[1], group[1]) << sys;
    else {
      EXPECT_EQ(none[1], DecoderNoGroupB1);
      EXPECT_EQ(group[1], DecoderGroupB1);
    }
    // With the last argument false, byte 0 must be zero even though positions 1 and 3 are given.
    EXPECT_EQ(EncodeDecoderTiming(sys, "5", "13", false)[0], 0x00) << sys;
  }
  // Every mask of every decoder B1 gives back digits whose mask it is.
  for (std::uint8_t b1 : {DecoderGroupB1, DecoderNoGroupB1, std::uint8_t{0x68}, std::uint8_t{0x35}})
    for (int v = 0; v < 256; ++v) {
      // A bit that has no digit under this B1 is lost here, so the mask may differ from v. What
      // must hold is that a second pass changes nothing; only the group's B1 gives v itself back.
      const std::string digits = PositionDigits(static_cast<std::uint8_t>(v), b1);
      EXPECT_EQ(PositionMask(digits, b1), PositionMask(PositionDigits(PositionMask(digits, b1), b1), b1));
      if (b1 == DecoderGroupB1) {
        EXPECT_EQ(PositionMask(digits, b1), v);  // q 1: every bit has a digit
      }
    }
}

TEST(ToneSystemCodes, EverySystemByte) {
  for (std::string_view sys : AllSystems) {
    const std::uint8_t byte = SystemByte(sys, "N");
    EXPECT_EQ(ToneSystemOfByte(byte), sys);
    EXPECT_EQ(DefaultHighHalf(byte), byte >> 4) << sys;
    // A given digit takes the place of the high half. The system must still be found, as it is
    // told by the low half alone.
    for (char g : std::string_view("0123456789ABCDEF"))
      EXPECT_EQ(ToneSystemOfByte(SystemByte(sys, std::string(1, g))), sys);
  }
  int named = 0;
  for (int b = 0; b < 256; ++b)
    if (const auto sys = ToneSystemOfByte(static_cast<std::uint8_t>(b))) {
      // Only the low halves are compared, since "N" asks for the default high half and b may have
      // another.
      EXPECT_EQ(SystemByte(*sys, "N") & 0x0F, b & 0x0F);
      ++named;
    }
  // Ten low halves with 16 high halves each make 160 named bytes; the other 96 must give no
  // system.
  EXPECT_EQ(named, 10 * 16);  // nine systems and "N"
}

TEST(ActionBlockRoundTrip, FlagsDecodingAndAdmissions) {
  for (int j = 0; j < SpsCount; ++j)
    for (std::string_view m : {"Y", "N"}) {
      const std::uint8_t f = EncodeBlockFlags(j, m);
      EXPECT_EQ(DecodeDtmMode(f), m);
      EXPECT_EQ((f & 0x40) != 0, j == 0);
    }
  // A telegram out of use gives the fixed code, even with the other arguments at "Y" and true.
  EXPECT_EQ(EncodeDecoding(false, "Y", "Y", "Y", true), NoDecoding);
  for (std::string_view pri : {"Y", "N"})
    for (std::string_view mat : {"Y", "N"})
      for (std::string_view mac : {"Y", "N"})
        for (bool hut : {false, true}) {
          const std::uint8_t v = EncodeDecoding(true, pri, mat, mac, hut);
          const Privacy p = DecodeDecoding(v);
          EXPECT_EQ(p.pri, pri);
          // The 08H bit follows hut alone, so it is masked out before the rest of the byte is
          // compared below.
          EXPECT_EQ((v & 0x08) != 0, hut);
          if (pri == "N") {
            EXPECT_EQ(v & ~0x08, 0xC7);  // the MAT and MAC bits on, whatever they are
            // With PRI at "N" the byte is the same for any MAT and MAC, so the decoder must leave
            // them empty and not make up a value.
            EXPECT_FALSE(p.mat);
          } else {
            EXPECT_EQ(p.mat, mat);
            EXPECT_EQ(p.mac, mac);
          }
        }
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const Admission a = DecodeAdmission(byte);
    // A byte without a digit must go back through NoAdmission, so all 256 bytes survive, including
    // those that admit nothing.
    EXPECT_EQ(EncodeAdmission(a.digit ? static_cast<std::uint8_t>(*a.digit) : NoAdmission, a.plg), byte);
  }
}

TEST(ActionBlockRoundTrip, TimersOfEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    for (auto encode : {EncodeRti, EncodeAct}) {
      // The text is made for one encoder and its scale, tenths for RTI and hundredths for ACT.
      // Both must belong together, or the text would stand for another byte.
      const std::string text = ScaledText(byte, encode == EncodeRti ? 10 : 100, encode);
      EXPECT_EQ(encode(Number(text, "")), byte) << b << " " << text;
      EXPECT_LE(text.size(), 4u) << b;
    }
  }
  EXPECT_EQ(EncodeRti(2.55), 26);   // halves away
  EXPECT_EQ(EncodeAct(0.125), 13);  // whole part of 12.5 + 0.5
}

TEST(ActionBlockRoundTrip, ActionCodesOfEveryTelegramSet) {
  // DEC, PDE, CLD, ADE, AC1, AC2, AC3 in and out of use, Z digits, BZV or not, SIL.
  int shapes = 0;
  for (int set = 0; set < 1 << 7; ++set)
    for (int z = 0; z < 4; ++z)
      for (bool bzv : {false, true})
        for (std::string_view sil : {"Y", "N"}) {
          ActionFacts f;
          // The order matters twice: bit i of set switches keys[i], so set 5 puts DEC and CLD in
          // use, and the first four keys must match code[0] to code[3] of the result.
          const int keys[] = {Tg::DEC, Tg::PDE, Tg::CLD, Tg::ADE, Tg::AC1, Tg::AC2, Tg::AC3};
          for (int i = 0; i < 7; ++i) f.inUse[keys[i]] = set >> i & 1;
          f.bzv = bzv;
          f.decHasZ = z & 1;
          f.pdeHasZ = z & 2;
          f.sil = sil;
          const ActionCodes c = EncodeActionCodes(f);
          for (int i = 0; i < 4; ++i) EXPECT_EQ(c.code[i] == 0x00, !f.inUse[keys[i]]);
          // SIL at "Y" has nowhere to go when PDE is in use without BZV and AC2 is not: the
          // encoder must report that and not drop it unseen.
          EXPECT_EQ(c.silWithoutAc2, f.inUse[Tg::PDE] && !bzv && !f.inUse[Tg::AC2] && sil == "Y");
          // SIL comes back where action code 2 shows it.
          if (const auto back = DecodeSil(c.code[1])) {
            EXPECT_EQ(*back, sil);
          } else {
            // The codes that say nothing about SIL. Another code without an answer would mean that
            // the decoder misses one the encoder makes.
            EXPECT_TRUE(c.code[1] == 0x00 || c.code[1] == 0x2F || c.code[1] == 0x41);
          }
          ++shapes;
        }
  EXPECT_EQ(shapes, 128 * 4 * 2 * 2);
}

TEST(ActionBlockRoundTrip, ListBytesAreTheBlocksOwn) {
  // One flag for each of the block's 28H bytes, set when a list or an action code claims it. A
  // second claim means that two fields would overwrite each other.
  std::array<bool, 0x28> taken{};
  for (const ListByte& l : ListBytes) {
    EXPECT_FALSE(taken[l.at]) << l.at;
    taken[l.at] = true;
  }
  for (std::size_t at : ActionCodeBytes) {
    EXPECT_FALSE(taken[at]) << at;
    taken[at] = true;
  }
  // The 16 bytes from 14H to 23H must be claimed without a gap. Outside that range an unclaimed
  // byte is allowed.
  for (std::size_t at = 0x14; at < 0x24; ++at) EXPECT_TRUE(taken[at]) << at;
}

}  // namespace
}  // namespace fp
