// The telegram page, the telegram-list page and the action table, computed by the two
// telegram steps from orders whose bytes were worked out by hand.
#include <algorithm>
#include <string>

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

// Personality 0 (ZV1, DTM mode) uses most sent and recognised telegrams, with a reference,
// plug digits, Z codes, two-character digits, follow-ons (one naming DTM, one naming a
// telegram not in use) and the BYE and DTM telegrams; personality 1 is not in use but has an
// ENC (group digit 5); personality 2 (BZV, base set-up) has TOF and TOE and duplicate decoder
// telegrams.
struct RichTelegrams : TelegramSteps {
  void SetUp() override {
    SpsSlot& s0 = Sps(0);
    s0.TON = "ZV1";
    s0.DtmMode = "Y";
    s0.ADI = "3";
    s0.SDI = "1";
    s0.PRI = "Y";
    s0.MAT = "Y";
    s0.MAC = "N";
    s0.PriBDT = "10";
    s0.GrpBDT = "3";
    s0.PTA = "2";
    s0.PtaPLG = "Y";
    s0.CCT = "100";
    s0.TKA = "N";
    s0.TkaPLG = "Y";
    s0.SKA = "1";
    s0.RTI = "2.5";
    s0.REP = "15";
    s0.ACT = "2.5";
    s0.ACE = "1166";
    s0.SIL = "Y";
    SetDigits(Tel(0, Tg::ENC), {"1", "2", "C12"});
    SetDigits(Tel(0, Tg::SNC), {"ENC"});
    Telegram& tnc = Tel(0, Tg::TNC);
    SetDigits(tnc, {"Z", "5"});
    tnc.TON = "CCI";
    tnc.PRE = "250";
    tnc.DUR = "75";
    tnc.Fol1 = "STF";
    tnc.Fol2 = "DTM";
    SetDigits(Tel(0, Tg::AC1), {"3A", "3S", "3D", "3E", "3Q"});
    Tel(0, Tg::AC1).Fol1 = "TTF";
    SetDigits(Tel(0, Tg::HUT), {"Z"});
    SetDigits(Tel(0, Tg::BYE), {"1", "*", "#"});
    Telegram& dtm = Tel(0, Tg::DTM);
    const std::string plain = "123456789ABCDEF0";
    for (std::size_t i = 0; i < plain.size(); ++i) dtm.Dig[i] = std::string(1, plain[i]) + "E";
    dtm.TON = "DTM";
    SetDigits(Tel(0, Tg::STF), {"7"});
    SetDigits(Tel(0, Tg::DEC), {"1", "X"});
    Tel(0, Tg::DEC).Fol1 = "SDE";
    SetDigits(Tel(0, Tg::PDE), {"3A", "Z"});
    SetDigits(Tel(0, Tg::ADE), {"9"});
    SetDigits(Tel(0, Tg::SDE), {"4"});

    Sps(1).TON = "BZV";
    Sps(1).GRP = "5";
    SetDigits(Tel(1, Tg::ENC), {"1"});

    SpsSlot& s2 = Sps(2);
    s2.SPS = "Y";
    s2.TON = "BZV";
    s2.BAS = "Y";
    s2.POS = "78";
    SetDigits(Tel(2, Tg::ENC), {"Z", "2"});
    Tel(2, Tg::ENC).PRE = "30";
    SetDigits(Tel(2, Tg::TOF), {"7"});
    SetDigits(Tel(2, Tg::TOE), {"8"});
    SetDigits(Tel(2, Tg::DEC), {"Z", "1"});
    SetDigits(Tel(2, Tg::PDE), {"X", "1"});
    SetDigits(Tel(2, Tg::CLD), {"Z", "1"});
    SetDigits(Tel(2, Tg::ADE), {"5"});
    Run();
  }
};

TEST_F(RichTelegrams, TelegramPage) {
  EXPECT_EQ(At(0x500, 6), (Bytes{0x03, 0xA1, 0x01, 0x02, 0x4B, 0xF1}));   // ENC
  EXPECT_EQ(At(0x506, 6), (Bytes{0x03, 0xA1, 0x01, 0x02, 0x4B, 0xF1}));   // SNC: ENC's copy
  EXPECT_EQ(At(0x50C, 4), (Bytes{0x02, 0xA4, 0x0F, 0x05}));               // TNC, CCI
  EXPECT_EQ(At(0x510, 7), (Bytes{0x05, 0xA1, 0x13, 0x23, 0x33, 0xE3, 0x03}));  // AC1
  EXPECT_EQ(At(0x517, 3), (Bytes{0x01, 0xA1, 0x06}));                     // HUT
  EXPECT_EQ(At(0x51A, 5), (Bytes{0x03, 0xF7, 0x01, 0x0E, 0x0F}));         // BYE
  EXPECT_EQ(At(0x51F, 18), (Bytes{0x10, 0xF7, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
                                  0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xE0}));  // DTM
  EXPECT_EQ(At(0x531, 3), (Bytes{0x01, 0xA1, 0x07}));                     // STF
  EXPECT_EQ(At(0x534, 4), (Bytes{0x02, 0xA1, 0x01, 0xF0}));               // DEC
  EXPECT_EQ(At(0x538, 4), (Bytes{0x02, 0xA1, 0x93, 0x80}));               // PDE
  EXPECT_EQ(At(0x53C, 3), (Bytes{0x01, 0xA1, 0x09}));                     // ADE
  EXPECT_EQ(At(0x53F, 3), (Bytes{0x01, 0xA1, 0x04}));                     // SDE
  EXPECT_EQ(At(0x542, 3), (Bytes{0x01, 0x59, 0x01}));                     // ENC of SPS 1
  EXPECT_EQ(At(0x545, 4), (Bytes{0x02, 0xF9, 0x01, 0x02}));               // ENC of SPS 2
  EXPECT_EQ(At(0x549, 3), (Bytes{0x01, 0xF9, 0x07}));                     // TOF
  EXPECT_EQ(At(0x54C, 3), (Bytes{0x01, 0xF9, 0x08}));                     // TOE
  EXPECT_EQ(At(0x54F, 4), (Bytes{0x02, 0xF9, 0x80, 0x01}));               // DEC
  EXPECT_EQ(At(0x553, 3), (Bytes{0x01, 0xF9, 0x05}));                     // ADE
  EXPECT_TRUE(Blank(0x556, 0x5FF));
}

TEST_F(RichTelegrams, ListPage) {
  EXPECT_EQ(image.bytes[0x600], 0x00);
  EXPECT_EQ(At(0x601, 5), (Bytes{0x01, 0x00, 0x0E, 0x1F, 0x00}));   // ENC
  EXPECT_EQ(At(0x606, 5), (Bytes{0x01, 0x06, 0x0E, 0x1F, 0x00}));   // SNC at its own address
  // TNC: itself, STF, and DTM (no telegram GetTelegram gives: not written)
  EXPECT_EQ(At(0x60B, 13), (Bytes{0x03, 0x0C, 0x19, 0x1F, 0x08, 0x31, 0x0E, 0x1F, 0x00,
                                  0xFF, 0xFF, 0xFF, 0xFF}));
  // AC1 with TTF, which is not in use
  EXPECT_EQ(At(0x618, 9), (Bytes{0x02, 0x10, 0x0E, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(At(0x621, 5), (Bytes{0x01, 0x17, 0x0E, 0x1F, 0x00}));   // HUT
  EXPECT_EQ(At(0x626, 5), (Bytes{0x01, 0x1A, 0x0A, 0x53, 0x0A}));   // BYE: DTM timing, PAU 3
  EXPECT_EQ(At(0x62B, 5), (Bytes{0x01, 0x1F, 0x0A, 0x53, 0x0A}));   // DTM
  EXPECT_EQ(At(0x630, 9), (Bytes{0x02, 0x34, 0xFF, 0xFF, 0x00, 0x3F, 0xFF, 0xFF, 0x00}));  // DEC+SDE
  EXPECT_EQ(At(0x639, 5), (Bytes{0x01, 0x38, 0xFF, 0xFF, 0x00}));   // PDE
  EXPECT_EQ(At(0x63E, 5), (Bytes{0x01, 0x3C, 0x00, 0xFF, 0x00}));   // ADE, no position
  EXPECT_EQ(At(0x643, 5), (Bytes{0x01, 0x45, 0x02, 0x68, 0x2E}));   // SPS 2: ENC, PRE 30
  EXPECT_EQ(At(0x648, 5), (Bytes{0x01, 0x49, 0x02, 0x68, 0x10}));   // TOF
  EXPECT_EQ(At(0x64D, 5), (Bytes{0x01, 0x4C, 0x02, 0x68, 0x10}));   // TOE
  EXPECT_EQ(At(0x652, 5), (Bytes{0x01, 0x4F, 0x60, 0x68, 0x00}));   // DEC, POS 78
  EXPECT_EQ(At(0x657, 5), (Bytes{0x01, 0x53, 0x00, 0x68, 0x00}));   // ADE
  EXPECT_TRUE(Blank(0x65C, 0x6FF));
}

TEST_F(RichTelegrams, ActionTable) {
  EXPECT_EQ(At(0x700, 18), (Bytes{0xC6, 0xC5, 0xFF, 0xFF, 0xC0, 0xC0, 0xC6, 0xC0, 0xC6, 0xE0,
                                  0xC7, 0x12, 0xFF, 0xFF, 0xC7, 0x62, 0xFF, 0xFF}));
  EXPECT_EQ(At(0x712, 40),
            (Bytes{0xC0, 0x03, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0x4A, 0x0A, 0x03,
                   0x82, 0x64, 0xFF, 0x8F, 0x01, 0x19, 0x0F, 0xFF, 0xFA, 0x24,
                   0x00, 0x00, 0x01, 0x06, 0x0B, 0x30, 0x9F, 0x18, 0x39, 0x2F,
                   0x00, 0x00, 0x00, 0x00, 0x3E, 0x3B, 0x00, 0x21, 0x2B, 0x26}));
  EXPECT_TRUE(Blank(0x73A, 0x761));  // personality 1 is not in use
  EXPECT_EQ(At(0x762, 40),
            (Bytes{0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x87, 0xFF, 0x03,
                   0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00, 0xFF, 0x0F, 0x00,
                   0x48, 0x00, 0x43, 0x00, 0x00, 0x52, 0x40, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x00, 0x57, 0x3B, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(Blank(0x78A, 0x7FF));
}

TEST_F(RichTelegrams, OrderChangesMessagesAndScreen) {
  // BYE digits read as entered; the BZV duplicates are out of use in the order.
  EXPECT_EQ(Tel(0, Tg::BYE).Dig[1], "*");
  EXPECT_EQ(Tel(0, Tg::BYE).Dig[2], "#");
  EXPECT_EQ(Tel(2, Tg::PDE).Dig[0], "N");
  EXPECT_EQ(Tel(2, Tg::PDE).Dig[1], "1");
  EXPECT_EQ(Tel(2, Tg::CLD).Dig[0], "N");
  EXPECT_TRUE(Tel(2, Tg::ADE).InUse());

  EXPECT_EQ(out.asked, (std::vector<std::string>{"INVALID COMBINATION:  PDE<>N SIL=Y AC2=N",
                                                 "ERROR:  Telegram not defined!",
                                                 "ERROR:  Telegram not defined!"}));
  EXPECT_EQ(out.lines, (std::vector<std::string>{"- TELEGRAMS", std::string(18, '.'),
                                                 "- TELEGRAM-LIST", std::string(15, ','),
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

TEST_F(TelegramSteps, PartExampleSingleEnc) {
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
      {"ZV1", "N", {Tg::DEC, Tg::AC1, Tg::PDE, Tg::AC2, Tg::CLD, Tg::AC3}, "", {0x9F, 0xAF, 0xB3, 0x00}, false},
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
  EXPECT_EQ(image.bytes[0x712 + 0x07], 0x87);  // C7H + 40H (MAT) + 80H (MAC), low 8 bits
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
  EXPECT_EQ(std::count(out.asked.begin(), out.asked.end(), "ERROR:  Telegram-Lists-Page full !"), 1);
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
  EXPECT_EQ(image.bytes[0x6BF], 0x01);  // the count of the last entry; its sequence would lie under the table
  EXPECT_TRUE(Blank(0x6C0, 0x6FF));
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
