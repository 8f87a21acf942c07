// The telegram page, the telegram-list page and the action table, computed by the two
// telegram steps from orders whose bytes were worked out by hand.
#include <algorithm>
#include <string>

#include "RichOrder.h"
#include "StepFixture.h"

namespace fp::test {
namespace {

struct TelegramSteps : StepFixture {
  SpsSlot& Sps(int j) { return order.Sps[static_cast<std::size_t>(j)]; }
  Telegram& Tel(int j, int k) { return Sps(j).Tel[static_cast<std::size_t>(k)]; }
  void Run() {
    CalcTelegrams(ctx);
    CalcActionTable(ctx);
  }
};

struct RichTelegrams : TelegramSteps {
  void SetUp() override {
    SetRichPersonalities(order);
    Run();
  }
};

TEST_F(RichTelegrams, EveryByteOfTheTelegramSections) {
  for (const ImageSpan& span : RichTelegramSections())
    EXPECT_EQ(At(span.at, span.bytes.size()), span.bytes) << span.what;
}

TEST_F(RichTelegrams, OrderChangesMessagesAndScreen) {
  // BYE digits read as entered; the BZV duplicates are out of use in the order.
  EXPECT_EQ(Tel(0, Tg::BYE).Dig[1], "*");
  EXPECT_EQ(Tel(0, Tg::BYE).Dig[2], "#");
  EXPECT_EQ(Tel(2, Tg::PDE).Dig[0], "N");
  EXPECT_EQ(Tel(2, Tg::PDE).Dig[1], "1");
  EXPECT_EQ(Tel(2, Tg::CLD).Dig[0], "N");
  EXPECT_TRUE(Tel(2, Tg::ADE).InUse());

  EXPECT_EQ(out.asked, RichTelegramMessages());
  EXPECT_EQ(out.lines, (std::vector<std::string>{"- TELEGRAMS", std::string(21, '.'),
                                                 "- TELEGRAM-LIST", std::string(18, ','),
                                                 "- ACTION TABLE"}));
  EXPECT_EQ(out.statuses(), std::vector<std::string>{""});
  EXPECT_EQ(out.valuErrs, 0);
}

TEST_F(TelegramSteps, DefaultOrderHasEmptyPagesAndAnEmptyBlock) {
  Run();
  EXPECT_TRUE(Blank(0x500, 0x5FF));
  EXPECT_EQ(image.bytes[0x600], 0x00);
  EXPECT_TRUE(Blank(0x601, 0x6FF));
  EXPECT_EQ(At(0x70A, 2), (Bytes{0xC7, 0x12}));
  // Personality 0 with the defaults: PTA, TKA, SKA 0, RTI 1.0, REP 0, ACT 0.15, no lists.
  EXPECT_EQ(At(0x712, 40),
            (Bytes{0x40, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xD5, 0xFF, 0xFF,
                   0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00, 0xFF, 0x0F, 0x00,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(out.asked.empty());
}

TEST_F(TelegramSteps, SingleEncOfThreeDigitsAndItsList) {
  Sps(0).TON = "ZV1";
  SetDigits(Tel(0, Tg::ENC), {"1", "2", "3"});
  Run();
  EXPECT_EQ(At(0x500, 5), (Bytes{0x03, 0xA1, 0x01, 0x02, 0x03}));
  EXPECT_EQ(At(0x600, 6), (Bytes{0x00, 0x01, 0x00, 0x0E, 0x1F, 0x00}));
  EXPECT_EQ(image.bytes[0x712 + 0x16], 0x01);
}

TEST_F(TelegramSteps, ByeDigitsEAndFReadStarAndHashAfterwards) {
  Sps(0).DtmMode = "Y";
  SetDigits(Tel(0, Tg::BYE), {"E", "F", "*", "1"});
  Run();
  EXPECT_EQ(At(0x500, 6), (Bytes{0x04, 0xF7, 0x0E, 0x0F, 0x0E, 0x01}));
  EXPECT_EQ(Tel(0, Tg::BYE).Dig[0], "*");
  EXPECT_EQ(Tel(0, Tg::BYE).Dig[1], "#");
  EXPECT_EQ(Tel(0, Tg::BYE).Dig[2], "*");
}

TEST_F(TelegramSteps, GroupDigitAndPositionsOfADecoder) {
  Sps(0).TON = "EEA";
  Sps(0).GRP = "5";
  Sps(0).POS = "18";
  SetDigits(Tel(0, Tg::ENC), {"1"});
  SetDigits(Tel(0, Tg::DEC), {"2"});
  SetDigits(Tel(0, Tg::CLD), {"3"});
  Run();
  EXPECT_EQ(At(0x500, 9), (Bytes{0x01, 0x55, 0x01, 0x01, 0x55, 0x02, 0x01, 0x55, 0x03}));
  EXPECT_EQ(At(0x601, 5), (Bytes{0x01, 0x00, 0x0A, 0x1F, 0x00}));  // EEA: preamble 100
  EXPECT_EQ(At(0x606, 5), (Bytes{0x01, 0x03, 0x81, 0x1F, 0x00}));  // DEC: positions 1, 8
  EXPECT_EQ(At(0x60B, 5), (Bytes{0x01, 0x06, 0x00, 0x1F, 0x00}));  // CLD: no position
}

TEST_F(TelegramSteps, PreambleThatIsNoNumberCountsAsZero) {
  Sps(0).TON = "VDE";
  SetDigits(Tel(0, Tg::ENC), {"1"});
  Tel(0, Tg::ENC).PRE = "N";
  Tel(0, Tg::ENC).DUR = "120";
  SetDigits(Tel(0, Tg::SNC), {"2"});  // VDE standard preamble 200
  Run();
  EXPECT_EQ(At(0x601, 5), (Bytes{0x01, 0x00, 0x00, 0x1F, 0x0C}));
  EXPECT_EQ(At(0x606, 5), (Bytes{0x01, 0x03, 0x14, 0x1F, 0x00}));
  EXPECT_EQ(out.valuErrs, 1);
}

TEST_F(TelegramSteps, WrongPlugDigitIsReportedAndWritten) {
  Sps(0).TON = "ZV1";
  SetDigits(Tel(0, Tg::ENC), {"C29", "C"});
  Run();
  EXPECT_EQ(At(0x500, 5), (Bytes{0x02, 0xA1, 0x5C, 0xF1, 0x0C}));
  EXPECT_EQ(out.asked, std::vector<std::string>{"ERROR:  wrong Plug-Digit: <C29>"});
}

TEST_F(TelegramSteps, TofListWinsOverToe) {
  SetDigits(Tel(0, Tg::TOF), {"1"});
  SetDigits(Tel(0, Tg::TOE), {"2"});
  Run();
  EXPECT_EQ(image.bytes[0x712 + 0x14], 0x01);
  EXPECT_EQ(image.bytes[0x712 + 0x15], 0x00);
  ResetTelegram(Tel(0, Tg::TOF));
  Run();
  EXPECT_EQ(image.bytes[0x712 + 0x14], 0x00);
  EXPECT_EQ(image.bytes[0x712 + 0x15], 0x01);
}

TEST_F(TelegramSteps, ActionCodes) {
  struct Case {
    std::string_view ton, sil;
    std::initializer_list<int> inUse;
    std::string_view zIn;  // "DEC" or "PDE": that telegram gets a digit Z
    std::array<std::uint8_t, 4> codes;
    bool invalid;
  };
  const Case cases[] = {
      {"ZV1", "N", {Tg::DEC, Tg::PDE, Tg::CLD, Tg::ADE}, "", {0x1F, 0x2F, 0x33, 0x3B}, false},
      {"ZV1", "Y", {Tg::DEC, Tg::PDE, Tg::AC2}, "", {0x1F, 0xB9, 0x00, 0x00}, false},
      {"ZV1", "N", {Tg::DEC, Tg::AC1, Tg::PDE, Tg::AC2, Tg::CLD, Tg::AC3}, "",
       {0x9F, 0xAF, 0xB3, 0x00}, false},
      {"ZV1", "Y", {Tg::PDE}, "", {0x00, 0x2F, 0x00, 0x00}, true},
      {"BZV", "N", {Tg::DEC, Tg::PDE}, "", {0x9F, 0xAF, 0x00, 0x00}, false},
      {"BZV", "Y", {Tg::DEC, Tg::PDE}, "", {0x9F, 0xB9, 0x00, 0x00}, false},
      {"BZV", "Y", {Tg::DEC, Tg::PDE}, "DEC", {0x40, 0xB9, 0x00, 0x00}, false},
      {"BZV", "N", {Tg::DEC, Tg::PDE}, "PDE", {0x9F, 0x41, 0x00, 0x00}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ton) + " SIL=" + std::string(c.sil));
    order = OrderRecord();
    image.clear();
    out = RecordingReporter();
    Sps(0).TON = c.ton;
    Sps(0).SIL = c.sil;
    int digit = 1;
    for (int k : c.inUse) SetDigits(Tel(0, k), {std::to_string(digit++)});  // all differ
    if (c.zIn == "DEC") Tel(0, Tg::DEC).Dig[1] = "Z";
    if (c.zIn == "PDE") Tel(0, Tg::PDE).Dig[1] = "Z";
    Run();
    EXPECT_EQ(image.bytes[0x712 + 0x1A], c.codes[0]);
    EXPECT_EQ(image.bytes[0x712 + 0x1D], c.codes[1]);
    EXPECT_EQ(image.bytes[0x712 + 0x20], c.codes[2]);
    EXPECT_EQ(image.bytes[0x712 + 0x23], c.codes[3]);
    EXPECT_EQ(!out.asked.empty(), c.invalid);
  }
}

TEST_F(TelegramSteps, DecodingByte) {
  SetDigits(Tel(0, Tg::PDE), {"1"});
  Sps(0).PriBDT = "N";
  Run();
  EXPECT_EQ(image.bytes[0x712 + 0x07], 0xC7);  // C7H already holds the MAT and MAC bits
  EXPECT_EQ(image.bytes[0x712 + 0x08], 0xFF);  // PriBDT "N": not written
  EXPECT_EQ(image.bytes[0x712 + 0x09], 0x03);
  Sps(0).PRI = "Y";
  Sps(0).MAT = "N";
  Sps(0).MAC = "N";
  Sps(0).GrpBDT = "N";
  SetDigits(Tel(0, Tg::HUT), {"1"});
  image.clear();
  Run();
  EXPECT_EQ(image.bytes[0x712 + 0x07], 0x0A);
  EXPECT_EQ(image.bytes[0x712 + 0x09], 0xFF);
}

// Byte 07H of a block with a decoder telegram in use: C7H without privacy, 02H with it; MAT
// sets bit 6, MAC bit 7, HUT in use bit 3. Worked out bit by bit.
TEST_F(TelegramSteps, DecodingByteSetsOneBitPerSetting) {
  struct Case {
    const char *pri, *mat, *mac;
    bool hut;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {"N", "Y", "Y", false, 0xC7}, {"N", "N", "N", false, 0xC7}, {"N", "Y", "N", false, 0xC7},
      {"N", "Y", "Y", true, 0xCF},  {"Y", "Y", "Y", false, 0xC2}, {"Y", "Y", "Y", true, 0xCA},
      {"Y", "Y", "N", false, 0x42}, {"Y", "N", "Y", false, 0x82}, {"Y", "N", "N", false, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("PRI ") + c.pri + " MAT " + c.mat + " MAC " + c.mac +
                 (c.hut ? " HUT" : ""));
    order = OrderRecord{};
    SetDigits(Tel(0, Tg::DEC), {"1"});
    if (c.hut) SetDigits(Tel(0, Tg::HUT), {"2"});
    Sps(0).PRI = c.pri;
    Sps(0).MAT = c.mat;
    Sps(0).MAC = c.mac;
    image.clear();
    Run();
    EXPECT_EQ(image.bytes[0x712 + 0x07], c.byte);
  }
}

TEST_F(TelegramSteps, ReferencedTelegramNotInUseEncodesNoDigits) {
  Sps(0).TON = "ZV3";
  SetDigits(Tel(0, Tg::ENC), {"SNC"});
  Run();
  EXPECT_EQ(At(0x500, 3), (Bytes{0x00, 0xA3, 0xFF}));
  EXPECT_EQ(At(0x601, 5), (Bytes{0x01, 0x00, 0x0E, 0x1F, 0x00}));
}

// Four personalities in use, every telegram with 16 plug digits: far more than both pages
// hold. The pages run on no further than the end of the list page.
TEST_F(TelegramSteps, OverfullPagesStayInsideTheListPage) {
  for (int j = 0; j < SpsCount; ++j) {
    Sps(j).SPS = "Y";
    Sps(j).TON = "ZV1";
    for (Telegram& t : Sps(j).Tel) {
      for (auto& d : t.Dig) d = "C5";
      t.Fol1 = "STF";
      t.Fol2 = "TTF";
    }
  }
  Run();
  EXPECT_TRUE(Blank(0x6C0, 0x6FF));
  EXPECT_EQ(std::count(out.asked.begin(), out.asked.end(), "ERROR:  Telegramm-Page full !"), 1);
  EXPECT_EQ(std::count(out.asked.begin(), out.asked.end(), "ERROR:  Telegram-Lists-Page full !"),
            1);
  EXPECT_EQ(out.asked.back(), "ERROR:  Telegram-Lists-Page full !");
  for (int j = 0; j < SpsCount; ++j) EXPECT_EQ(At(0x70A + 2 * j, 2)[0], 0xC7);
}

// Three personalities with 13 one-sequence lists each: 1 + 3 x 65 = 196 bytes, within 255 but
// past 06BFH, where the BAK table lies.
TEST_F(TelegramSteps, ListsReachingTheBakTableAreReported) {
  const int listed[] = {Tg::ENC, Tg::SNC, Tg::TNC, Tg::TOF, Tg::TOE, Tg::AC1, Tg::AC2,
                        Tg::AC3, Tg::HUT, Tg::BYE, Tg::DTM, Tg::DEC, Tg::PDE, Tg::CLD, Tg::ADE};
  for (int j = 0; j < 3; ++j) {
    Sps(j).SPS = "Y";
    Sps(j).TON = "ZV1";
    int digit = 0;
    for (int k : listed) {
      if (k == Tg::CLD || k == Tg::ADE) continue;  // 13 lists
      SetDigits(Tel(j, k), {std::string(1, static_cast<char>('0' + digit++ % 10))});
    }
  }
  Run();
  EXPECT_EQ(out.asked, std::vector<std::string>{"ERROR:  Telegram-Lists-Page full !"});
  // The count of the last entry; its sequence would lie under the BAK table.
  EXPECT_EQ(image.bytes[0x6BF], 0x01);
  EXPECT_TRUE(Blank(0x6C0, 0x6FF));
}

TEST_F(TelegramSteps, BzvDropsDecoderTelegramsEqualToAnEarlierOne) {
  Sps(0).TON = "BZV";
  SetDigits(Tel(0, Tg::DEC), {"1"});
  SetDigits(Tel(0, Tg::PDE), {"2", "3"});
  SetDigits(Tel(0, Tg::CLD), {"2", "X"});  // equals PDE
  SetDigits(Tel(0, Tg::ADE), {"X", "3"});  // equals PDE
  Tel(0, Tg::SDE) = Tel(0, Tg::DEC);       // SDE is not compared
  Run();
  EXPECT_TRUE(Tel(0, Tg::PDE).InUse());
  EXPECT_FALSE(Tel(0, Tg::CLD).InUse());
  EXPECT_FALSE(Tel(0, Tg::ADE).InUse());
  EXPECT_TRUE(Tel(0, Tg::SDE).InUse());
  // DEC, PDE and SDE encoded; no list for CLD and ADE.
  EXPECT_EQ(At(0x500, 10), (Bytes{0x01, 0xF9, 0x01, 0x02, 0xF9, 0x02, 0x03, 0x01, 0xF9, 0x01}));
  EXPECT_EQ(image.bytes[0x712 + 0x1F], 0x00);
  EXPECT_EQ(image.bytes[0x712 + 0x22], 0x00);

  // Another tone system keeps them all.
  order = OrderRecord();
  Sps(0).TON = "ZV1";
  SetDigits(Tel(0, Tg::PDE), {"2"});
  SetDigits(Tel(0, Tg::CLD), {"2"});
  Run();
  EXPECT_TRUE(Tel(0, Tg::CLD).InUse());
}

// A decoder telegram of don't-care digits stays when the one before it is out of use, and the
// order computes the same image a second time.
TEST_F(TelegramSteps, BzvKeepsATelegramBesideOneOutOfUse) {
  Sps(0).TON = "BZV";
  SetDigits(Tel(0, Tg::DEC), {"1", "2"});
  SetDigits(Tel(0, Tg::CLD), {"X"});  // PDE stays "N"
  Run();
  EXPECT_TRUE(Tel(0, Tg::CLD).InUse());
  EXPECT_NE(ctx.tel.telAddr[0][Tg::CLD], 0);
  const PromImage first = image;
  image.clear();
  Run();
  EXPECT_EQ(image.bytes, first.bytes);
}

TEST_F(TelegramSteps, BzvDropsADecoderTelegramThatNamesAnEarlierOne) {
  auto setUp = [&](bool pdeNamesDec) {
    order = OrderRecord();
    image.clear();
    Sps(0).TON = "BZV";
    SetDigits(Tel(0, Tg::DEC), {"1", "2", "3"});
    if (pdeNamesDec) Tel(0, Tg::PDE).Dig[0] = "DEC";
  };
  setUp(false);
  Run();
  const PromImage withoutPde = image;

  setUp(true);
  Run();
  EXPECT_EQ(Tel(0, Tg::PDE).Dig[0], "N");
  EXPECT_EQ(ctx.tel.telAddr[0][Tg::PDE], 0);
  EXPECT_EQ(image.bytes, withoutPde.bytes);  // nothing of PDE in the image
}

TEST_F(TelegramSteps, EveryCalculationStartsItsWorkingValuesAfresh) {
  SetDigits(Tel(0, Tg::ENC), {"1"});
  Run();
  ResetTelegram(Tel(0, Tg::ENC));
  image.clear();
  Run();
  EXPECT_EQ(ctx.tel.telAddr[0][Tg::ENC], 0);
  EXPECT_EQ(ctx.tel.listAddr[0][Tg::ENC], 0);
  EXPECT_EQ(image.bytes[0x712 + 0x16], 0x00);
}

}  // namespace
}  // namespace fp::test
