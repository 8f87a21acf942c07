// Each byte rule's encoding and decoding, over every value of its field and every byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "codec/ChannelTones.h"
#include "codec/EnvironmentAudio.h"
#include "codec/General.h"
#include "codec/Synthesizer.h"
#include "codec/TelegramCoding.h"
#include "orderdata/OrderRecord.h"
#include "radio/RadioTypes.h"
#include "text/Convert.h"

namespace fp {
namespace {

// "0" and "A" both come back as "0", and only "B" keeps its letter, so the round trip is exact for
// the byte but not for the text.
TEST(CodecRoundTrip, OptionH) {
  for (std::string_view h : {"0", "A", "B"}) {
    const auto back = DecodeOptionH(EncodeOptionH(h));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, h == "B" ? "B" : "0") << h;
  }
  for (int b = 0; b < 256; ++b)
    if (const auto h = DecodeOptionH(static_cast<std::uint8_t>(b))) {
      EXPECT_EQ(EncodeOptionH(*h), b);
    }
}

TEST(CodecRoundTrip, ControlBoxTypeBit) {
  for (int t = 1; t <= 8; ++t) EXPECT_EQ(DecodeCbTypeBit(EncodeCbTypeBit(t)), t);
  EXPECT_EQ(EncodeCbTypeBit(0), 0x00);
  EXPECT_EQ(EncodeCbTypeBit(9), 0x00);
  int named = 0;
  for (int b = 0; b < 256; ++b)
    if (const int t = DecodeCbTypeBit(static_cast<std::uint8_t>(b))) {
      EXPECT_EQ(EncodeCbTypeBit(t), b);
      ++named;
    }
  // Types 1 to 8 have each come back from their own byte, so they hold eight different bytes. A
  // count of exactly 8 then means that no other byte names a type.
  EXPECT_EQ(named, 8);
}

TEST(CodecRoundTrip, GroupToneEntry) {
  for (std::string_view g : {"Y", "N"}) EXPECT_EQ(DecodeGroupToneEntry(EncodeGroupToneEntry(g)), std::string(g));
  for (int b = 0; b < 256; ++b)
    if (const auto g = DecodeGroupToneEntry(static_cast<std::uint8_t>(b))) {
      EXPECT_EQ(EncodeGroupToneEntry(*g), b);
    }
}

TEST(CodecRoundTrip, BcdPairsOfEveryByte) {
  for (char a = '0'; a <= '9'; ++a)
    for (char b = '0'; b <= '9'; ++b) EXPECT_EQ(DecodeBcdPair(EncodeBcdPair(a, b)), (std::string{a, b}));
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::string chars = DecodeBcdPair(byte);
    EXPECT_EQ(EncodeBcdPair(chars[0], chars[1]), byte);
    // A half above 9 has to decode to a character that sorts after '9'; IsBcd must agree with
    // that, and the byte still encodes back unchanged.
    EXPECT_EQ(IsBcd(byte), chars[0] <= '9' && chars[1] <= '9');
  }
}

TEST(CodecRoundTrip, TypeDigitsOfEveryModel) {
  const std::string models = ModelList();  // "112^113^..."
  int count = 0;
  // An entry is three digits and one separator: "112^113^" gives "112" at 0 and "113" at 4. The
  // condition also admits a last entry without its separator.
  for (std::size_t at = 0; at + 3 <= models.size(); at += 4) {
    const std::string typ = "RZN6" + models.substr(at, 3) + "S25CxL";
    const auto bytes = EncodeTypeDigits(typ);
    EXPECT_EQ(DecodeTypeDigits(bytes[0], bytes[1]), typ.substr(3, 4)) << typ;
    ++count;
  }
  EXPECT_GT(count, 10);
  // Halves above 9 are included here. ASSERT ends the test at the first mismatch instead of
  // reporting up to 65536 of them.
  for (int v = 0; v < 0x10000; ++v) {
    const auto first = static_cast<std::uint8_t>(v >> 8), second = static_cast<std::uint8_t>(v & 0xFF);
    const auto again = EncodeTypeDigits("RZN" + DecodeTypeDigits(first, second));
    ASSERT_EQ(again[0], first);
    ASSERT_EQ(again[1], second);
  }
}

// A type too short for its digits: each missing digit reads "0" and leaves its neighbour. A
// character that is no digit (RZN6X64, a blank) gives its low half and leaves its neighbour too:
// the arithmetic "16 x first + second" on the characters would carry into the series digit
// (88H for RZN6X64).
TEST(CodecRoundTrip, ShortTypeKeepsEachDigit) {
  struct Case {
    std::string_view typ;
    std::uint8_t first, second;
  };
  // In "RZN6X64" the X is 58H, so its low half 8 joins the 6 as 68H. The carrying sum would be 16
  // x 6 + (58H - 30H) = 60H + 28H = 88H. The blank in "RZN611 S25CxL" is 20H and gives 0.
  for (const Case& c : {Case{"RZN666", 0x66, 0x60}, Case{"RZN66", 0x66, 0x00}, Case{"RZN6", 0x60, 0x00},
                        Case{"", 0x00, 0x00}, Case{"RZN6114", 0x61, 0x14}, Case{"RZN6X64", 0x68, 0x64},
                        Case{"RZN611 S25CxL", 0x61, 0x10}}) {
    const auto b = EncodeTypeDigits(c.typ);
    EXPECT_EQ(b[0], c.first) << c.typ;
    EXPECT_EQ(b[1], c.second) << c.typ;
  }
}

// The environment and audio bytes: every value each field's list allows comes back as it went in.
TEST(CodecRoundTrip, EnvironmentAndAudioBytesComeBack) {
  for (const char* oda : {"0", "1", "2"}) EXPECT_EQ(DecodeOnOffDisable(EncodeOnOffDisable(oda)), oda);
  EXPECT_EQ(DecodeOnOffDisable(0x02), std::nullopt);
  EXPECT_EQ(DecodeTimeOffTimer(EncodeTimeOffTimer(std::nullopt)), "N");
  for (int s = 10; s <= 2540; s += 10) EXPECT_EQ(DecodeTimeOffTimer(EncodeTimeOffTimer(s)), std::to_string(s)) << s;
  // The result is dereferenced without a check, which holds only while '1' and '2' have an
  // encoding; '3' has none.
  for (const char iol : {'1', '2'}) EXPECT_EQ(DecodeIoLines(*EncodeIoLines(iol)), std::string(1, iol));
  EXPECT_EQ(EncodeIoLines('3'), std::nullopt);
  EXPECT_EQ(DecodeIoLines(IoLineBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "0");
  EXPECT_EQ(DecodeIoLines(IoLineBytes{0x00, 0x01, 0x07, 0x03, 0x04}), std::nullopt);
  for (int mav = 0; mav <= 9; ++mav)
    for (int miv = 0; miv <= 9; ++miv) {
      // The first argument fills the high half, the second the low half. A half of FH is no digit,
      // and two unset volumes give FFH.
      const std::uint8_t b = EncodeVolumes(mav, miv);
      EXPECT_EQ(DecodeVolumeDigit(b >> 4), std::to_string(mav));
      EXPECT_EQ(DecodeVolumeDigit(b & 0x0F), std::to_string(miv));
    }
  EXPECT_EQ(EncodeDefaultVolumes(std::nullopt, std::nullopt), 0xFF);
  EXPECT_EQ(DecodeVolumeDigit(0x0F), std::nullopt);
  for (const char* afb : {"N", "Y"}) {
    const auto [a, b] = EncodeFeedback(afb);
    EXPECT_EQ(DecodeFeedback(a, b), afb);
  }
  EXPECT_EQ(EncodeAlert(6, 0x0B), 0x6B);
  EXPECT_EQ(EncodeAlarmTime(std::nullopt), 0xFF);
  EXPECT_EQ(EncodeAudioAlarmTime(std::int64_t{2}), 20);
}

TEST(CodecRoundTrip, ToneCodesOfEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const ToneMarks m = DecodeToneCodes(static_cast<std::uint8_t>(b));
    EXPECT_EQ(EncodeToneCodes(m.encoder, m.decoder), b);
  }
  // The encoder's mark takes the high half and the decoder's the low one, with FH for a side
  // without a tone.
  EXPECT_EQ(EncodeToneCodes(GroupToneMark("E"), GroupToneMark("")), 0xEF);
  EXPECT_EQ(EncodeToneCodes(GroupToneMark(""), GroupToneMark("3")), 0xF3);
  for (std::string_view none : {"", "N", "CS"}) EXPECT_EQ(GroupToneMark(none), NoToneMark) << none;
}

TEST(CodecRoundTrip, AceOfEveryMask) {
  for (int m = 0; m < 64; ++m) EXPECT_EQ(AceDigitMask(AceDigits(static_cast<std::uint8_t>(m))), m);
  EXPECT_EQ(AceDigits(0), "N");
  // Digits come back ascending, whatever order they were typed in. The bits do not run that way
  // (digit 4 is bit 0), so the text cannot simply follow the bits upwards.
  EXPECT_EQ(AceDigits(AceDigitMask("642")), "246");
}

TEST(CodecRoundTrip, PlugDigitOfEveryCode) {
  for (int code = 0; code < 256; ++code) {
    const auto text = PlugDigitText(static_cast<std::uint8_t>(code));
    ASSERT_TRUE(text) << code;
    // The number is the code less 3FH: C28 is 3FH + 28 = 5BH. Plain mode must be off, or "C1"
    // would be read as the single digit C.
    const DigitCode c = EncodeDigit(*text, TelegramSide::Encoder, 0, false);
    EXPECT_EQ(c.length, 2) << *text;
    EXPECT_EQ(c.bytes[0], code) << *text;
    EXPECT_EQ(c.bytes[1], PlugSecond);
    // A code outside the plug range is flagged but still coded, so it survives the round trip.
    EXPECT_EQ(c.badPlug, code < PlugLowest || code > PlugHighest) << *text;
  }
  EXPECT_EQ(PlugDigitText(0x3F), "C0");
  EXPECT_EQ(PlugDigitText(0x40), "C1");
  EXPECT_EQ(PlugDigitText(0x5B), "C28");
}

// Every channel frequency of every model on its rasters: the dividers of a half give back a
// frequency that computes the same bytes.
TEST(CodecRoundTrip, SynthesizerHalvesOverEveryModel) {
  const std::string models = ModelList();
  int halves = 0;
  for (std::size_t at = 0; at + 3 <= models.size(); at += 4) {
    const std::string typ = "RZN6" + models.substr(at, 3) + "S25CxL";
    // Before "::" only a namespace, type or template is looked up, so the string of the same name
    // does not get in the way.
    const OptionChoice tx = OptionsOf(typ[typ::TxBand]);
    for (std::string_view opt : {std::string_view("L"), std::string_view("H")}) {
      // A model without options runs once, with its default; a second pass would repeat the same
      // work.
      if (!tx.withOptions && opt == "H") continue;
      const std::string o = tx.withOptions ? std::string(opt) : tx.deflt;
      const SynthCodec synth(typ, o, o);
      const RadioBand& band = SideBand(typ, Side::Receive, o, o);
      for (Side side : {Side::Receive, Side::Transmit}) {
        const double step = synth.Plan().raster[0];
        // One raster step in sixteen is tried, and the receive limits bound the sweep for both
        // sides.
        for (double f = band.limits.lower; f <= band.limits.upper; f += 16 * step) {
          // Rounding puts f on a whole raster step, whatever the lower limit is and however the
          // repeated sum drifts.
          const double stored = std::round(f / step) * step + FrequencyOffset;
          SynthNotes notes;
          const SynthHalfBytes bytes = synth.Encode(stored, side, notes);
          if (!notes.clean()) continue;
          SynthNotes again;
          // Decode leaves the offset out, so it is added again before encoding. Comparing bytes
          // keeps rounding in the last places of the double out of the result.
          EXPECT_EQ(synth.Encode(synth.Decode(bytes, side) + FrequencyOffset, side, again), bytes)
              << typ << " " << o << " " << stored;
          ++halves;
        }
      }
    }
  }
  // Frequencies with a note are skipped above; without this count a sweep that skipped them all
  // would pass.
  EXPECT_GT(halves, 10000);
}

TEST(CodecRoundTrip, SynthesizerNotesOfTheCalculation) {
  SynthNotes notes;
  const SynthCodec synth("RZN6114S25CxL", "0", "0");
  // The worked example: 151.0 MHz receive on a "114": band row 7, N 490, A 0.
  EXPECT_EQ(synth.Encode(151.0 + FrequencyOffset, Side::Receive, notes), (SynthHalfBytes{0x71, 0xEA, 0x01}));
  EXPECT_TRUE(notes.clean());
  synth.Encode(150.001 + FrequencyOffset, Side::Receive, notes);
  EXPECT_TRUE(notes.offRaster);
  SynthNotes band;
  synth.Encode(300.0, Side::Transmit, band);
  EXPECT_TRUE(band.outOfBand);
  SynthNotes options;
  SynthCodec("RZN6774S25CxL", "X", "L").Encode(180.0, Side::Transmit, options);
  EXPECT_TRUE(options.wrongOptions);
}

}  // namespace
}  // namespace fp
