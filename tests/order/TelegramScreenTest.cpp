// The transmit and receive telegram screens and the telegram row editor.
#include "EntryFixture.h"

namespace fp::test {
namespace {

constexpr int TransmitRowParts = 4;  // TON, PRE, DUR, first follow-on
constexpr int FollowOnRowParts = 3;  // TON, PRE, DUR
constexpr int ReceiveRowParts = 1;   // first follow-on

const std::string Unused = Put("N", 3);

SpsSlot& Sps0(Entry& e) { return e.o.Sps[0]; }

std::string Digits(const Telegram& t) {
  std::string d;
  for (const auto& dig : t.Dig) d += std::string(dig.view()) + ",";
  return d;
}

TEST_F(EntryTest, ReferenceAsFirstDigitEndsTheTelegram) {
  Keys(Unused);                                     // ENC
  Keys(Put("ENC", 3));                              // SNC refers to ENC
  Keys(TelegramKeys({"AC3"}, TransmitRowParts));    // TNC: AC3 is no reference
  Keys(Unused + Unused);                            // TOF, TOE: no IDT
  Keys(Unused + Unused + Unused);                   // AC1..AC3
  Keys("\r");                                       // ACT
  Keys(Unused);                                     // HUT; no BYE without DTM mode
  Keys(Unused + Unused);                            // STF, TTF
  Keys("Y");
  EXPECT_EQ(TransmitScreen(s, 0), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  const SpsSlot& sp = Sps0(*this);
  EXPECT_EQ(Digits(sp.Tel[Tg::SNC]), "ENC,,,,,,,,,,,,,,,,");
  EXPECT_EQ(Digits(sp.Tel[Tg::TNC]), "AC3,,,,,,,,,,,,,,,,");
  EXPECT_FALSE(sp.Tel[Tg::ENC].InUse());
  EXPECT_EQ(Row(3), "Signal-Digits      (TX - Telegrams)              TON PRE  DUR   FOL PRE  DUR");
  EXPECT_EQ(Row(6), Line({{1, "SNC="}, {5, "ENC"}}));
  EXPECT_EQ(Row(7), Line({{1, "TNC="}, {5, "AC3"}, {8, "N"}, {50, "S"}, {54, "S"}, {59, "S"}, {65, "N"}}));
  EXPECT_EQ(Row(14), Line({{1, "ACT="}, {6, "0.15"}}));
}

TEST_F(EntryTest, TransmitTelegramWithFollowOns) {
  Telegram& enc = Sps0(*this).Tel[Tg::ENC];
  enc.Dig[5] = "old";  // behind the digits entered: emptied
  Keys(Put("Y", 3) + Put("", 3));  // asked again at the same place
  Keys(Put("1", 3) + Put("23", 3) + Put("C", 3) + Unused);
  Keys(Put("BZV", 3) + Put("100", 4) + "\r");      // TON, PRE, DUR
  Keys(Put("STF", 3) + Put("2", 4) + Put("50", 4));  // first follow-on
  Keys(Put("TTF", 3) + "\r\r");                      // second follow-on
  Keys(Unused + Unused + Unused + Unused + Unused + Unused + Unused);  // SNC..AC3
  Keys("\r" + Unused + Unused + Unused + "Y");       // ACT, HUT, STF, TTF
  TransmitScreen(s, 0);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(SyntaxErrors(), 0);
  EXPECT_EQ(Digits(enc), "1,23,C,,,,,,,,,,,,,,");
  EXPECT_EQ(enc.TON, "BZV");
  EXPECT_EQ(enc.PRE, "100");
  EXPECT_EQ(enc.DUR, "S");
  EXPECT_EQ(enc.Fol1, "STF");
  EXPECT_EQ(enc.Pre1, "2");
  EXPECT_EQ(enc.Dur1, "50");
  EXPECT_EQ(enc.Fol2, "TTF");
  EXPECT_EQ(enc.Pre2, "S");
  EXPECT_EQ(enc.Dur2, "S");
  EXPECT_EQ(Row(5), Line({{1, "ENC="}, {5, "1"}, {8, "23"}, {11, "C"}, {14, "N"}, {50, "BZV"},
                          {54, "100"}, {59, "S"}, {65, "TTF"}, {69, "S"}, {74, "S"}}));
}

TEST_F(EntryTest, IdentityTimeOnlyAfterATelegramTOE) {
  Keys(Unused + Unused + Unused + Unused);              // ENC..TOF
  Keys(TelegramKeys({"7"}, TransmitRowParts));          // TOE
  Keys(Put("20", 3));                                   // IDT
  Keys(Unused + Unused + Unused + "\r" + Unused + Unused + Unused + "Y");
  TransmitScreen(s, 0);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Sps0(*this).IDT, "20");
  EXPECT_EQ(Row(10), Line({{1, ",IDT="}, {6, "20"}}));
}

// Transmit screen keys with every telegram out of use but BYE, which gets the digits given.
std::string TransmitWithBye(std::vector<std::string_view> bye) {
  std::string k;
  for (int i = 0; i < 8; ++i) k += Unused;  // ENC..AC3
  k += "\r" + Unused;                        // ACT, HUT
  k += TelegramKeys(bye, TransmitRowParts);
  k += Unused + Unused + "Y";                // STF, TTF
  return k;
}

TEST_F(EntryTest, DtmModeFillsTheDtmTelegramAndShowsItOnTheReceiveScreen) {
  SpsSlot& sp = Sps0(*this);
  sp.DtmMode = "Y";
  sp.TON = "ZV1";
  Keys(TransmitWithBye({"1", "E"}));
  EXPECT_EQ(TransmitScreen(s, 0), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Digits(sp.Tel[Tg::BYE]), "1,E,,,,,,,,,,,,,,,");
  const Telegram& dtm = sp.Tel[Tg::DTM];
  EXPECT_EQ(Digits(dtm), "1E,2E,3E,4E,5E,6E,7E,8E,9E,AE,BE,CE,DE,EE,FE,0E,");
  EXPECT_EQ(dtm.TON, "DTM");
  EXPECT_EQ(dtm.PRE, "S");
  EXPECT_EQ(dtm.DUR, "S");
  EXPECT_EQ(dtm.Fol1, "N");

  // Receive: DEC, PDE, SIL, CLD, ADE, SDE, then the DTM line with its 16 digits as filled.
  Keys(std::string(6, '\r') + std::string(16, '\r') + "Y");
  EXPECT_EQ(ReceiveScreen(s, 0), 'Y');
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Digits(dtm), "1E,2E,3E,4E,5E,6E,7E,8E,9E,AE,BE,CE,DE,EE,FE,0E,");
  // Digit 1 stands at column 5, over the blank of the label.
  EXPECT_EQ(Row(18), "DTM=1E 2E 3E 4E 5E 6E 7E 8E 9E AE BE CE DE EE FE 0E");
  EXPECT_EQ(Row(1), std::string(s.in.TitleLine.view().substr(0, 50)) + " << Input:  SPS=0 >>");
}

TEST_F(EntryTest, WithoutDtmModeByeAndDtmGoOutOfUse) {
  SpsSlot& sp = Sps0(*this);
  sp.Tel[Tg::BYE].Dig[0] = "1";
  for (std::size_t k = 0; k < 16; ++k) sp.Tel[Tg::DTM].Dig[k] = "1E";
  Keys(std::string(8, '\r') + "\r\r" + "\r\r" + "Y");  // no BYE row
  TransmitScreen(s, 0);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Digits(sp.Tel[Tg::BYE]), "N,,,,,,,,,,,,,,,,");
  EXPECT_EQ(Digits(sp.Tel[Tg::DTM]), "N,,,,,,,,,,,,,,,,");
}

TEST_F(EntryTest, FollowOnTelegramsAskToneBeforePreamble) {
  for (int i = 0; i < 8; ++i) Keys(Unused);
  Keys("\r" + Unused);
  Keys(TelegramKeys({"5"}, 0) + Put("ZV2", 3) + Put("40", 4) + Put("60", 4));  // STF
  Keys(Unused + "Y");
  TransmitScreen(s, 0);
  EXPECT_EQ(KeysLeft(), 0u);
  const Telegram& stf = Sps0(*this).Tel[Tg::STF];
  EXPECT_EQ(stf.TON, "ZV2");
  EXPECT_EQ(stf.PRE, "40");
  EXPECT_EQ(stf.DUR, "60");
  EXPECT_EQ(stf.Fol1, "N");
}

TEST_F(EntryTest, ReceiveTelegramFollowOnsTakeStandardTimes) {
  Telegram& dec = Sps0(*this).Tel[Tg::DEC];
  dec.Pre1 = "100";
  dec.Dur2 = "100";
  Keys(TelegramKeys({"1", "2"}, 0) + Put("SDE", 3) + Put("SDE", 3));  // DEC, both follow-ons
  Keys(Put("FDE", 3));                                                // PDE refers to FDE
  Keys("Y\r");                                                        // SIL
  Keys(Unused + Unused + Unused + "Y");                               // CLD, ADE, SDE
  ReceiveScreen(s, 0);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(Digits(dec), "1,2,,,,,,,,,,,,,,,");
  EXPECT_EQ(dec.TON, "S");
  EXPECT_EQ(dec.Fol1, "SDE");
  EXPECT_EQ(dec.Fol2, "SDE");
  EXPECT_EQ(dec.Pre1, "S");
  EXPECT_EQ(dec.Dur2, "S");
  EXPECT_EQ(Sps0(*this).Tel[Tg::PDE].Dig[0], "FDE");
  EXPECT_EQ(Sps0(*this).SIL, "Y");
  EXPECT_EQ(Row(3), "Signal-Digits    (RX - Telegrams)                               FOL");
  EXPECT_EQ(Row(5), Line({{1, "DEC="}, {5, "1"}, {8, "2"}, {11, "N"}, {65, "SDE"}}));
}

TEST(AcknowledgeProposal, FromTheBzvTelegramsInUse) {
  struct Case {
    std::string spsTon;
    std::string enc, snc, tnc, tof, toe;  // the telegram's TON, or "-" for not in use
    std::string proposal;
  };
  const Case cases[] = {
      {"ZV1", "-", "-", "-", "-", "-", "N"},
      {"ZV1", "BZV", "S", "BZV", "BZV", "ZV1", "14"},
      {"BZV", "S", "S", "S", "-", "S", "125"},
      {"BZV", "ZV1", "-", "S", "BZV", "S", "45"},
  };
  for (const Case& c : cases) {
    SpsSlot sp;
    sp.TON = c.spsTon;
    const std::pair<Tg::Key, const std::string*> tels[] = {
        {Tg::ENC, &c.enc}, {Tg::SNC, &c.snc}, {Tg::TNC, &c.tnc}, {Tg::TOF, &c.tof}, {Tg::TOE, &c.toe}};
    for (auto [key, ton] : tels) {
      if (*ton == "-") continue;
      sp.Tel[key].Dig[0] = "1";
      sp.Tel[key].TON = *ton;
    }
    EXPECT_EQ(AcknowledgeProposal(sp), c.proposal) << c.spsTon << c.enc << c.snc << c.tof << c.toe;
  }
}

TEST_F(EntryTest, AcknowledgeFieldsAfterATelegramADE) {
  SpsSlot& sp = Sps0(*this);
  sp.TON = "BZV";
  sp.Tel[Tg::ENC].Dig[0] = "1";
  sp.Tel[Tg::TOE].Dig[0] = "2";
  Keys(Unused + Unused + "\r" + Unused);               // DEC, PDE, SIL, CLD
  Keys(TelegramKeys({"9"}, ReceiveRowParts));          // ADE
  Press(plat::key::F3);                                // ACE: the proposal
  Keys("\r" + Put("3", 2) + Put("2.5", 4));            // REP, RTI
  Keys(Unused + "Y");                                  // SDE
  ReceiveScreen(s, 0);
  EXPECT_EQ(KeysLeft(), 0u);
  EXPECT_EQ(sp.ACE, "15");
  EXPECT_EQ(sp.REP, "3");
  EXPECT_EQ(sp.RTI, "2.5");
  EXPECT_EQ(Row(10), Line({{1, ",ACE="}, {6, "15"}}));
}

}  // namespace
}  // namespace fp::test
