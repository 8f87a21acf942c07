#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/ListTiming.h"
#include "codec/TelegramCoding.h"

namespace fp {
namespace {

void SetDigits(Telegram& t, std::initializer_list<std::string_view> digits) {
  std::size_t i = 0;
  for (auto d : digits) t.Dig[i++] = d;
}

std::vector<std::uint8_t> Bytes(const DigitCode& c) {
  return {c.bytes.begin(), c.bytes.begin() + c.length};
}

TEST(DigitCode, EncoderAndDecoderTable) {
  struct Case {
    std::string_view digit;
    std::vector<std::uint8_t> encoder, decoder;
  };
  const Case cases[] = {
      {"X", {0x00}, {0xF0}},
      {"Z", {0x02}, {0x80}},     // the Z code passed in (02H) on the encoder side
      {"7", {0x07}, {0x07}},
      {"B", {0x0B}, {0x0B}},
      {"3A", {0x13}, {0x93}},
      {"3S", {0x23}, {0xA3}},
      {"3D", {0x33}, {0x33}},
      {"3E", {0xE3}, {0xE3}},
      {"FE", {0xEF}, {0xEF}},
      {"3Q", {0x03}, {0x03}},    // any other second character adds nothing
      {"1AB", {0x11}, {0x91}},   // a third character is not read
      {"C1", {0x40, 0xF1}, {0x40, 0xF1}},
      {"C12", {0x4B, 0xF1}, {0x4B, 0xF1}},
      {"C28", {0x5B, 0xF1}, {0x5B, 0xF1}},
      {"C", {0x0C}, {0x0C}},     // "C" alone is the digit C
      {"", {0x00}, {0xF0}},      // a gap inside the counted digits: the don't-care digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digit));
    DigitCode e = EncodeDigit(c.digit, TelegramSide::Encoder, 0x02, false);
    DigitCode d = EncodeDigit(c.digit, TelegramSide::Decoder, 0x02, false);
    EXPECT_EQ(Bytes(e), c.encoder);
    EXPECT_EQ(Bytes(d), c.decoder);
    EXPECT_FALSE(e.badPlug);
  }
}

TEST(DigitCode, PlugDigitsOutsideC1ToC28AreFlaggedButCoded) {
  EXPECT_TRUE(EncodeDigit("C0", TelegramSide::Encoder, 0, false).badPlug);   // 3FH
  DigitCode c29 = EncodeDigit("C29", TelegramSide::Encoder, 0, false);
  EXPECT_TRUE(c29.badPlug);
  EXPECT_EQ(Bytes(c29), (std::vector<std::uint8_t>{0x5C, 0xF1}));
}

TEST(DigitCode, PlainDigitModeHasNoPlugDigits) {
  DigitCode c = EncodeDigit("C1", TelegramSide::Encoder, 0, true);
  EXPECT_EQ(Bytes(c), (std::vector<std::uint8_t>{0x0C}));
}

TEST(SystemByte, CodesAndHighHalf) {
  struct Case {
    std::string_view system, grp;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {"ZV1", "N", 0xA1}, {"ZV2", "N", 0xA2}, {"ZV3", "N", 0xA3}, {"CCI", "N", 0xA4},
      {"EEA", "N", 0xA5}, {"VDE", "N", 0xA6}, {"DTM", "N", 0xF7}, {"BZV", "N", 0xF9},
      {"BEE", "N", 0xFB}, {"N", "N", 0xA0},   {"ZV1", "5", 0x51}, {"DTM", "5", 0x57},
      {"BEE", "0", 0x0B}, {"CCI", "F", 0xF4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + "/" + std::string(c.grp));
    EXPECT_EQ(SystemByte(c.system, c.grp), c.byte);
  }
}

TEST(ZCode, ByTelegramAndBaseSetUp) {
  SpsSlot s;
  s.BAS = "N";
  EXPECT_EQ(ZCode(Tg::ENC, s), 0x02);
  EXPECT_EQ(ZCode(Tg::TOE, s), 0x02);
  s.BAS = "Y";
  EXPECT_EQ(ZCode(Tg::SNC, s), 0x01);
  EXPECT_EQ(ZCode(Tg::TOF, s), 0x01);
  EXPECT_EQ(ZCode(Tg::TNC, s), 0x0F);
  EXPECT_EQ(ZCode(Tg::AC2, s), 0x04);
  EXPECT_EQ(ZCode(Tg::HUT, s), 0x06);
  EXPECT_EQ(ZCode(Tg::BYE, s), 0x00);
  EXPECT_EQ(ZCode(Tg::DTM, s), 0x00);
  EXPECT_EQ(ZCode(Tg::FTF, s), 0x03);
}

TEST(TelegramReference, NamesEveryKeyButDtm) {
  SpsSlot s;
  EXPECT_EQ(GetTelegram("SNC", s), &s.Tel[Tg::SNC]);
  EXPECT_EQ(GetTelegram("BYE", s), &s.Tel[Tg::BYE]);
  EXPECT_EQ(GetTelegram("FDE", s), &s.Tel[Tg::FDE]);
  EXPECT_EQ(GetTelegram("DTM", s), nullptr);
  EXPECT_EQ(GetTelegram("N", s), nullptr);
  EXPECT_EQ(GetTelegram("C~S", s), nullptr);  // three characters of the name text, no name
  EXPECT_EQ(GetTelegram("SN", s), nullptr);

  s.Tel[Tg::ENC].Dig[0] = "SNC";
  EXPECT_EQ(&Resolved(s.Tel[Tg::ENC], s), &s.Tel[Tg::SNC]);
  // One level only: a ring of references ends after one step.
  s.Tel[Tg::SNC].Dig[0] = "ENC";
  EXPECT_EQ(&Resolved(s.Tel[Tg::ENC], s), &s.Tel[Tg::SNC]);
  s.Tel[Tg::TNC].Dig[0] = "DTM";
  EXPECT_EQ(&Resolved(s.Tel[Tg::TNC], s), &s.Tel[Tg::TNC]);
}

TEST(EncodeTelegram, CountSystemAndDigits) {
  SpsSlot s;
  s.TON = "ZV1";
  Telegram t;
  SetDigits(t, {"1", "C12", "Z"});
  std::vector<std::string> bad;
  TelegramCode c = EncodeTelegramBytes(t, s, TelegramSide::Encoder, 0x04, false,
                                       [&](std::string_view d) { bad.emplace_back(d); });
  EXPECT_EQ(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.begin() + c.length),
            (std::vector<std::uint8_t>{0x03, 0xA1, 0x01, 0x4B, 0xF1, 0x04}));
  EXPECT_TRUE(bad.empty());

  SetDigits(t, {"C30"});
  t.TON = "S";
  c = EncodeTelegramBytes(t, s, TelegramSide::Encoder, 0, true, nullptr);  // plain: DTM
  EXPECT_EQ(c.bytes[1], 0xF7);
  c = EncodeTelegramBytes(t, s, TelegramSide::Encoder, 0, false,
                          [&](std::string_view d) { bad.emplace_back(d); });
  EXPECT_EQ(bad, std::vector<std::string>{"C30"});
}

TEST(EncodeTelegram, CountsNonEmptyDigitsAndTakesTheFirstPositions) {
  SpsSlot s;
  s.TON = "ZV2";
  Telegram t;
  SetDigits(t, {"1", "", "3"});  // an order file may leave a gap
  TelegramCode c = EncodeTelegramBytes(t, s, TelegramSide::Decoder, 0, false, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.begin() + c.length),
            (std::vector<std::uint8_t>{0x02, 0xA2, 0x01, 0xF0}));
  // Sixteen plug digits: the longest encoding.
  for (auto& d : t.Dig) d = "C5";
  c = EncodeTelegramBytes(t, s, TelegramSide::Encoder, 0, false, nullptr);
  EXPECT_EQ(c.length, 34);
  EXPECT_EQ(c.bytes[0], 16);
}

TEST(TelegramsEqual, DigitsWithDontCareAndParts) {
  Telegram a, b;
  EXPECT_TRUE(TelegramsEqual(a, b));  // both not in use
  SetDigits(a, {"1", "X", "3"});
  SetDigits(b, {"1", "2", "3"});
  EXPECT_TRUE(TelegramsEqual(a, b));
  b.Dig[3] = "4";
  EXPECT_FALSE(TelegramsEqual(a, b));
  b.Dig[3] = "";
  b.Pre2 = "100";
  EXPECT_FALSE(TelegramsEqual(a, b));
  b.Pre2 = "S";
  b.TON = "BZV";
  EXPECT_FALSE(TelegramsEqual(a, b));
  b.TON = "S";
  b.Dig[0] = "N";  // one in use, one not
  EXPECT_FALSE(TelegramsEqual(a, b));
}

// A don't-care digit 1 must not make a telegram in use equal one out of use (PDE "N", CLD "X"):
// the drop would lose CLD, and the order saved and read again would compute another image.
TEST(TelegramsEqual, OutOfUseNeverEqualsInUse) {
  Telegram unused, dontCare, named;
  dontCare.Dig[0] = "X";
  EXPECT_FALSE(TelegramsEqual(unused, dontCare));
  EXPECT_FALSE(TelegramsEqual(dontCare, unused));
  named.Dig[0] = "X";
  named.Dig[1] = "X";
  EXPECT_FALSE(TelegramsEqual(unused, named));
  EXPECT_TRUE(TelegramsEqual(dontCare, dontCare));
}

TEST(AceDigitMask, EachDigitOnce) {
  EXPECT_EQ(AceDigitMask("1166"), 0x24);
  EXPECT_EQ(AceDigitMask("123456"), 0x3F);
  EXPECT_EQ(AceDigitMask("4"), 0x01);
  EXPECT_EQ(AceDigitMask("N"), 0x00);
  EXPECT_EQ(AceDigitMask("789"), 0x00);
}

TEST(PositionMask, PowersShiftedBySystem) {
  EXPECT_EQ(PositionMask("N", 0x1F), 0xFF);
  EXPECT_EQ(PositionMask("18", 0x1F), 0x81);   // q 1: k 1 gives 2^7, k 8 gives 2^0
  EXPECT_EQ(PositionMask("78", 0x68), 0x60);   // q 6: k 7 gives 2^6, k 8 2^5
  EXPECT_EQ(PositionMask("123", 0x68), 0x00);  // powers above 7 do not count
  EXPECT_EQ(PositionMask("34", 0x35), 0xC0);   // q 3: k 3 gives 2^7, k 4 2^6
  EXPECT_EQ(PositionMask("1", 0xFF), 0x00);
  EXPECT_EQ(PositionMask("", 0x1F), 0x00);
}

}  // namespace
}  // namespace fp
