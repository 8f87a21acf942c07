/*
 * Checks how order file text turns into an OrderRecord. Most tests build a short text with Lines,
 * let Read put it into a default order and look at single fields, so a field that the text does
 * not set must still show its default. The round trip tests go the other way round: they fill a
 * record, write it with OrderFileText, read it back and compare. OrderFileReader is driven
 * directly where the size of the pieces matters, and then Finish has to follow the last Feed
 * before the record is looked at.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/orderdata/OrderFileTestUtil.h"

namespace fp {
namespace {

using test::Lines;
using test::Read;

// An order with something in every kind of field, as the entry screens would leave it.
OrderRecord FullOrder() {
  OrderRecord o;
  // The first part has 33 characters and 47 blanks follow, so "second line" starts at offset 80:
  // both comment lines lie in one text, and the run of blanks has to survive the file.
  o.Txt = std::string("First line, with commas, and more") + std::string(47, ' ') + "second line";
  o.TYP = "RZN6772S10CxR";
  o.OptA = "L";
  o.OptB = "H";
  o.OptC = "D";
  o.OptG = "B";
  o.OptH = "A";
  o.CB = "6402";
  o.CBT = "5";
  // Set by hand to agree with CBT "5", because the reader derives it from the CBT line and the
  // record read back would otherwise differ.
  o.CbType = 5;
  o.CNU = "1234";
  o.ODA = "2";
  o.TIO = "2540";
  o.CGG = "A";
  o.RPL = "6.5";
  o.MIV = "3";
  o.MAV = "6";
  o.ACA = "N";
  o.ALT = "0";
  const double tx[] = {174.0125, 200.5, 209.9875}, rx[] = {190.0125, 224.975, 80.0};
  for (int i = 1; i <= 3; ++i) {
    // Slots 1 to 3 are filled without a gap: the reader gives out slots in file order, so a gap
    // would not come back where it was.
    ChannelSlot& c = o.Channel(i);
    c.CHF = std::to_string(i * 10);
    c.TXF = tx[i - 1] + FrequencyOffset;  // as read from a text: the converted number plus the offset
    c.RXF = rx[i - 1] + FrequencyOffset;
    c.CGE = i == 1 ? "CS" : "3";
    // POW becomes Y, N, Y and PLG N, N, Y over the three slots, so a switch read into the wrong
    // field or slot shows up.
    c.POW = i != 2;
    c.PLG = i == 3;
    c.SPS = i - 1;
  }
  // Personality 0 is in use by default, so two personalities are written and the lines of each
  // have to find their own.
  o.Sps[1].SPS = "Y";
  SpsSlot& p = o.Sps[1];
  p.ADI = "3";
  p.PRI = "Y";
  p.PriBDT = "10";
  p.MAC = "N";
  p.TON = "BZV";
  p.PRE = "1000";
  p.PAU = "15";
  p.DtmMode = "Y";
  p.GRP = "F";
  p.POS = "18";
  p.IDT = "254";
  p.SIL = "Y";
  p.REP = "15";
  p.RTI = "25.4";
  p.ACE = "1245";
  Telegram& enc = p.Tel[Tg::ENC];
  enc.Dig[0] = "1";
  enc.Dig[1] = "2E";
  // Index 15 is the last of the sixteen digits. With the places between left empty, the text is
  // "1.2E.", thirteen bare dots and "0E.", and the reader has to count the dots to put "0E" back.
  enc.Dig[15] = "0E";
  enc.TON = "ZV1";
  enc.PRE = "10";
  enc.Fol1 = "STF";
  enc.Pre1 = "1000";
  enc.Dur1 = "2540";
  enc.Fol2 = "TTF";
  enc.Pre2 = "2";
  enc.Dur2 = "70";
  // Three characters are the most a digit holds.
  p.Tel[Tg::SNC].Dig[0] = "ENC";
  p.Tel[Tg::TOE].Dig[0] = "5";
  Telegram& ade = p.Tel[Tg::ADE];
  ade.Dig[0] = "7";
  ade.Dig[1] = "8";
  // The follow-on keeps its default PRE and DUR, and REP, RTI and ACE come behind it on the same
  // ADE line.
  ade.Fol1 = "SDE";
  return o;
}

// Comparing the records shows that nothing was lost on reading; comparing the texts shows that a
// second writing gives the same file. The order name is no part of the record, so it comes back
// through OrderFileRead.
TEST(OrderFileRead, WrittenOrderReadsBackAndWritesTheSameBytes) {
  OrderRecord o = FullOrder();
  const std::string text = OrderFileText(o, "ORDER1");
  OrderFileRead info;
  OrderRecord back = Read(text, &info);
  EXPECT_TRUE(info.hasOrderName);
  EXPECT_EQ(info.orderName, "ORDER1");
  EXPECT_EQ(info.valuErrors, 0);
  EXPECT_EQ(back, o);
  EXPECT_EQ(OrderFileText(back, "ORDER1"), text);
}

TEST(OrderFileRead, DefaultOrderReadsBackUnchanged) {
  OrderRecord o;
  EXPECT_EQ(Read(OrderFileText(o, "TEMP")), o);
}

TEST(OrderFileRead, CrLfAndLfAndPiecesOfAnySizeReadAlike) {
  const std::string crlf = OrderFileText(FullOrder(), "X");
  std::string lf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  OrderRecord whole = Read(crlf);
  EXPECT_EQ(Read(lf), whole);

  OrderRecord bytewise;
  OrderFileReader reader(bytewise);
  // Pieces of one byte split keys, values and the CR LF pairs, so the reader must carry an
  // unfinished line from one Feed to the next.
  for (char c : crlf) reader.Feed(std::string_view(&c, 1));
  reader.Finish();
  EXPECT_EQ(bytewise, whole);

  // The last line may lack its line end.
  EXPECT_EQ(Read("CNU=77").CNU, "77");
  // A carriage return that ends the text is not taken into the value, even with no line feed
  // behind it.
  EXPECT_EQ(Read("CNU=77\r").CNU, "77");
}

TEST(OrderFileRead, EightyMegahertzChannel) {
  OrderRecord o = Read("CHF=1,TXF= 80.000000,RXF= 80.000000,CGE=N,CGD=N,POW=N,PLG=N,SPS=0\r\n");
  // The offset added to a converted frequency is 0.0000001, so 80 is held as 80.0000001. Six
  // decimals do not show it, and the text comes out as it was read.
  EXPECT_DOUBLE_EQ(o.Channel(1).TXF, 80.0000001);
  EXPECT_EQ(FrequencyText(o.Channel(1).TXF), " 80.000000");
  EXPECT_EQ(ChannelsInUse(o), 1);
}

TEST(OrderFileRead, ChannelLinesFillSlotsInFileOrder) {
  OrderRecord o = Read(Lines({
      "CHF=5,TXF=450.125000,RXF=460.125000,CGE=CS,CGD=2,POW=Y,PLG=N,SPS=1",
      "CHF=9,TXF=451.000000,RXF=461.000000,CGE=N,CGD=N,POW=N,PLG=Y,SPS=3",
  }));
  ASSERT_EQ(ChannelsInUse(o), 2);
  // The slot comes from the position of the line, not from its number: channel 5 is in slot 1 and
  // channel 9 in slot 2.
  EXPECT_EQ(o.Channel(1).CHF, "5");
  EXPECT_EQ(o.Channel(2).CHF, "9");
  EXPECT_DOUBLE_EQ(o.Channel(1).TXF, 450.1250001);
  EXPECT_DOUBLE_EQ(o.Channel(2).RXF, 461.0000001);
  EXPECT_EQ(o.Channel(1).CGE, "CS");
  EXPECT_EQ(o.Channel(1).CGD, "2");
  EXPECT_TRUE(o.Channel(1).POW);
  EXPECT_FALSE(o.Channel(1).PLG);
  EXPECT_TRUE(o.Channel(2).PLG);
  EXPECT_EQ(o.Channel(1).SPS, 1);
  EXPECT_EQ(o.Channel(2).SPS, 3);
}

TEST(OrderFileRead, ChannelLineWithoutItsSubFields) {
  OrderRecord o = Read("CHF=7\n");
  const ChannelSlot& c = o.Channel(1);
  EXPECT_EQ(c.CHF, "7");
  // Plain 0 tells a missing sub-field from one that did not convert, which gives 0 plus
  // FrequencyOffset.
  EXPECT_EQ(c.TXF, 0);  // no ",TXF=": the field keeps its default
  EXPECT_EQ(c.CGE, "N");
  EXPECT_FALSE(c.POW);
  EXPECT_EQ(c.SPS, 0);
}

TEST(OrderFileRead, AHundredthChannelOverwritesSlot99) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 101; ++i) lines.push_back("CHF=" + std::to_string(i % 100) + ",TXF=150");
  OrderRecord o = Read(Lines(lines));
  EXPECT_EQ(ChannelsInUse(o), 99);
  EXPECT_EQ(o.Channel(98).CHF, "98");
  EXPECT_EQ(o.Channel(99).CHF, "1");

  // The overwriting line is the whole channel: what it lacks takes the default, not the value
  // of the line before.
  lines.resize(99);
  lines.back() = "CHF=99,TXF=150,RXF=160,CGE=CS,CGD=CS,POW=Y,PLG=Y,SPS=2";
  lines.push_back("CHF=7");
  const ChannelSlot c = Read(Lines(lines)).Channel(99);
  EXPECT_EQ(c.CHF, "7");
  EXPECT_EQ(c.TXF, 0);
  EXPECT_EQ(c.RXF, 0);
  EXPECT_EQ(c.CGE, "N");
  EXPECT_EQ(c.CGD, "N");
  EXPECT_FALSE(c.POW);
  EXPECT_FALSE(c.PLG);
  EXPECT_EQ(c.SPS, 0);
}

// The skipped line leaves no gap: channel 4, though on the second line, takes slot 1.
TEST(OrderFileRead, ChannelLineMarkedNotInUseFillsNoSlot) {
  OrderRecord o = Read(Lines({"CHF=N,TXF=150", "CHF=4,TXF=151"}));
  ASSERT_EQ(ChannelsInUse(o), 1);
  EXPECT_EQ(o.Channel(1).CHF, "4");
}

// PRE and DUR can stand three times on one line, so their place decides whose they are: before the
// first FOL they belong to the telegram, behind the first FOL to Fol1 and behind the second to
// Fol2. For SNC the three PRE are 20, 2 and N. FOL=N ends the chain.
TEST(OrderFileRead, FollowOnsTakeTheirPartsInOrder) {
  OrderRecord o = Read(Lines({
      "SPS=0",
      "ENC=1.2.3..............,TON=ZV1,PRE=S,DUR=S,FOL=STF,PRE=1000,DUR=70,FOL=N",
      "SNC=4...............,TON=S,PRE=20,DUR=30,FOL=STF,PRE=2,DUR=40,FOL=TTF,PRE=N,DUR=2540",
  }));
  const Telegram& enc = o.Sps[0].Tel[Tg::ENC];
  EXPECT_EQ(enc.Dig[0], "1");
  EXPECT_EQ(enc.Dig[2], "3");
  EXPECT_TRUE(enc.Dig[3].empty());
  EXPECT_EQ(enc.TON, "ZV1");
  EXPECT_EQ(enc.Fol1, "STF");
  EXPECT_EQ(enc.Pre1, "1000");
  EXPECT_EQ(enc.Dur1, "70");
  EXPECT_FALSE(enc.HasFol2());

  const Telegram& snc = o.Sps[0].Tel[Tg::SNC];
  EXPECT_EQ(snc.PRE, "20");
  EXPECT_EQ(snc.DUR, "30");
  EXPECT_EQ(snc.Pre1, "2");
  EXPECT_EQ(snc.Dur1, "40");
  EXPECT_EQ(snc.Fol2, "TTF");
  EXPECT_EQ(snc.Pre2, "N");
  EXPECT_EQ(snc.Dur2, "2540");
}

TEST(OrderFileRead, TelegramDigitsAndAbsentParts) {
  OrderRecord o = Read(Lines({
      "SPS=0",
      "ENC=12",          // no dots: every digit empty, but in use; TON/PRE/DUR "S", no follow-on
      "SNC=AB.CDEF.G",   // digits cut at three characters, text after the last dot dropped
      "TNC=N,TON=ZV1",   // "N": out of use whatever follows
      "TOF=,TON=ZV1",    // empty: out of use
  }));
  const auto& t = o.Sps[0].Tel;
  EXPECT_TRUE(t[Tg::ENC].InUse());
  for (const auto& d : t[Tg::ENC].Dig) EXPECT_TRUE(d.empty());
  EXPECT_EQ(t[Tg::ENC].TON, "S");
  EXPECT_EQ(t[Tg::ENC].Fol1, "N");
  EXPECT_EQ(t[Tg::SNC].Dig[0], "AB");
  EXPECT_EQ(t[Tg::SNC].Dig[1], "CDE");
  EXPECT_TRUE(t[Tg::SNC].Dig[2].empty());
  EXPECT_FALSE(t[Tg::TNC].InUse());
  // The TON=ZV1 on the line of a telegram out of use is not taken over; the default "S" stays.
  EXPECT_EQ(t[Tg::TNC].TON, "S");
  EXPECT_FALSE(t[Tg::TOF].InUse());
}

// The text of CBT is kept as it stands even when it is no good, but CbType follows it only for a
// usable value: "5" gives 5, while "7", "0", "X" and the empty text leave 1.
TEST(OrderFileRead, NoCbtLineKeepsTheDefaultAndCbTypeFollowsAGoodCbt) {
  OrderRecord none = Read("Cb =6402\n");
  EXPECT_EQ(none.CB, "6402");
  EXPECT_EQ(none.CBT, "1");
  EXPECT_EQ(none.CbType, 1);

  struct Case {
    const char* cbt;
    int cbType;
  } cases[] = {{"5", 5}, {"3", 3}, {"1", 1}, {"7", 1}, {"0", 1}, {"", 1}, {"X", 1}};
  for (const Case& c : cases) {
    OrderRecord o = Read(std::string("Cb =6402\nCBT=") + c.cbt + "\n");
    EXPECT_EQ(o.CBT, c.cbt);
    EXPECT_EQ(o.CbType, c.cbType) << c.cbt;
  }
}

// A personality line belongs to the last "SPS=" before it. General and channel lines in between do
// not end that: "CNU=42" stands between two lines that both go to personality 2. "END=***" does
// not stop the reading either.
TEST(OrderFileRead, LinesInAnotherOrderGoToTheLastPersonality) {
  OrderRecord o = Read(Lines({
      "END=***",
      "SPS=2",
      "ADI=5",
      "CNU=42",
      "TON=ZV2,PRE=100,DUR=200,BAS=Y,PAU=12,DTM=Y",
      "SPS=1",
      "ADI=6",
      "Typ=RZN6662S25CxP",
      "HUT=1.,TON=S",
      "CHF=3,TXF=450",
  }));
  EXPECT_EQ(o.CNU, "42");
  EXPECT_EQ(o.TYP, "RZN6662S25CxP");
  EXPECT_EQ(ChannelsInUse(o), 1);
  EXPECT_TRUE(o.Sps[1].InUse());
  EXPECT_TRUE(o.Sps[2].InUse());
  EXPECT_FALSE(o.Sps[3].InUse());
  EXPECT_EQ(o.Sps[2].ADI, "5");
  EXPECT_EQ(o.Sps[1].ADI, "6");
  EXPECT_EQ(o.Sps[0].ADI, "0");
  EXPECT_EQ(o.Sps[2].TON, "ZV2");
  EXPECT_EQ(o.Sps[2].PRE, "100");
  EXPECT_EQ(o.Sps[2].BAS, "Y");
  EXPECT_EQ(o.Sps[2].PAU, "12");
  EXPECT_EQ(o.Sps[2].DtmMode, "Y");
  EXPECT_TRUE(o.Sps[1].Tel[Tg::HUT].InUse());
  EXPECT_FALSE(o.Sps[2].Tel[Tg::HUT].InUse());
}

TEST(OrderFileRead, LinesWithNoPersonalityToGoToAreSkipped) {
  OrderFileRead info;
  OrderRecord o = Read(Lines({
                           "ADI=1",      // before the first "SPS="
                           "SPS=7",      // not 0 to 3
                           "ADI=2",
                           "SPS=-1",
                           "ADI=3",
                           "SPS=X",      // does not convert: personality 0
                           "SDI=2",
                           "SPS=1.6",    // rounded: personality 2
                           "SDI=1",
                       }),
                       &info);
  EXPECT_EQ(o.Sps[0].ADI, "0");
  EXPECT_EQ(o.Sps[0].SDI, "2");
  EXPECT_EQ(o.Sps[2].SDI, "1");
  EXPECT_TRUE(o.Sps[2].InUse());
  for (const SpsSlot& p : o.Sps) EXPECT_NE(p.ADI, "1");
  EXPECT_FALSE(o.Sps[3].InUse());
  // Just "SPS=X" counts as an error. 7 and -1 do convert; they are merely out of range, and the
  // lines behind them are skipped until the next usable "SPS=".
  EXPECT_EQ(info.valuErrors, 1);
}

TEST(OrderFileRead, ShortEmptyUnknownAndOverlongLinesAreSkipped) {
  OrderRecord o = Read(Lines({
      "", "CN", "\r", "XYZ=1", "Prg=RZN6000:WJ_R9.9", "cnu=5", "=CNU=5", "END=***",
      "IOL=2" + std::string(300, ' ') + ",X",
      "ODA=2" + std::string(260, ' ') + ",TIO=100",  // the sub-field lies behind character 255
      "CNU=",
  }));
  EXPECT_EQ(o.CNU, "");
  EXPECT_EQ(o.IOL, "2");
  EXPECT_EQ(o.ODA, "2");
  EXPECT_EQ(o.TIO, "N");
  // Compared with a default order that has the same three changes, the record shows that the
  // skipped lines left no trace in other fields. Keys are matched with their case, so "cnu=5" is
  // an unknown line.
  OrderRecord defaults;
  defaults.CNU = "";
  defaults.IOL = "2";
  defaults.ODA = "2";
  EXPECT_EQ(o, defaults);
}

// "CNU" alone works like "CNU=": it empties the field rather than leaving it. For a telegram the
// empty value means out of use, so the bare "ENC" undoes the ENC line before it.
TEST(OrderFileRead, ABareKeyOfThreeCharactersHasAnEmptyValue) {
  OrderRecord o = Read(Lines({
      "Cb =6402", "Txt=note", "SPS=0", "ENC=1.2.3..............,TON=ZV1,PRE=S,DUR=S,FOL=N",
      "DEC=4.5.6..............,TON=ZV1,PRE=S,DUR=S,FOL=N",
      "Cb ", "Txt", "ENC", "CNU", "SPS", "DE",
  }));
  EXPECT_EQ(o.CB, "");
  EXPECT_EQ(o.Txt, "");
  EXPECT_EQ(o.CNU, "");
  EXPECT_FALSE(o.Sps[0].Tel[Tg::ENC].InUse());
  EXPECT_TRUE(o.Sps[0].Tel[Tg::DEC].InUse());  // "DE" is shorter than a key: skipped
  EXPECT_TRUE(o.Sps[0].InUse());
}

TEST(OrderFileRead, LineOfExactly255CharactersKeepsItsLastCharacter) {
  std::string txt = "Txt=" + std::string(240, 'a');
  // 4 + 240 characters are there already; 10 times 'b' and the 'c' make 255.
  txt += std::string(255 - txt.size() - 1, 'b') + "c";
  ASSERT_EQ(txt.size(), 255u);
  OrderRecord o = Read(txt + "\r\n");
  // Txt holds 240 of the 251 characters behind the key, so the exact cut at 255 is looked at with
  // the ODA line below.
  EXPECT_EQ(o.Txt.size(), 240u);

  const std::string oda = "ODA=1" + std::string(242, ' ') + ",TIO=";  // 252 characters
  EXPECT_EQ(Read(oda + "12\r\n").TIO, "12");
  EXPECT_EQ(Read(oda + "123\r\n").TIO, "123");   // 255: all taken
  EXPECT_EQ(Read(oda + "1234\r\n").TIO, "123");  // 256: the last one is not
  EXPECT_EQ(Read(oda + "123").TIO, "123");         // no line end
}

TEST(OrderFileRead, CommentWithCommasIsReadWhole) {
  OrderRecord o = Read("Txt=Customer: Smith, Jones, and Co., Bern,,TIO=7\r\n");
  EXPECT_EQ(o.Txt, "Customer: Smith, Jones, and Co., Bern,,TIO=7");
  // ",TIO=" is a sub-field of the ODA line; within a comment it is plain text and sets nothing.
  EXPECT_EQ(o.TIO, "N");
}

// Traced for "HA GB EF CD BH AL": A and B are found and each takes the blank behind it, C takes D.
// E is not found behind that and takes the next character, a blank; G likewise takes B; H is found
// in "BH" and takes the blank. An option with nothing left on the line keeps its default, which is
// F for E and 0 for the others.
TEST(OrderFileRead, OptionsByLetter) {
  struct Case {
    const char* line;
    const char* opts;  // A B C E G H
  } cases[] = {
      {"Opt=AL BH CD EF GB HA", "LHDFBA"},
      {"Opt=AH BL", "HL0F00"},              // each letter is searched behind the one before
      {"Opt=HA GB EF CD BH AL", "  D B "},  // so letters out of order find the wrong places
      {"Opt=xyz", "xyzF00"},                // letters not found take the next character
      {"Opt=A", "000F00"},                  // a letter ending a line cut short leaves its option
      {"Opt=", "000F00"},
  };
  for (const Case& c : cases) {
    OrderRecord o = Read(std::string(c.line) + "\n");
    // Each option here is one character long, so the position in the joined text tells which
    // option is wrong.
    std::string got = o.OptA.str() + o.OptB.str() + o.OptC.str() + o.OptE.str() + o.OptG.str() +
                      o.OptH.str();
    EXPECT_EQ(got, c.opts) << c.line;
  }
}

TEST(OrderFileRead, SubFieldsOfGeneralAndPersonalityLines) {
  OrderRecord o = Read(Lines({
      "ODA=0,TIO=100 ",  // taken as it stands, four characters
      "ACA=5,ALT=25,X",
      "SPS=0",
      "PRI=Y,BDT=10 ,MAT=N,MAC=N",
      "PTA=1,PLG=Y",
      "GRP=3,POS=12345678,BDT=254",
      "TOE=1.,IDT=99",
      "PDE=N,SIL=Y",
      "ADE=1.,REP=5 ,RTI=1.5,ACE=ABCDEFGH",
      "ACT=2.5",
  }));
  // TIO and ALT keep blanks and commas as they stand, whereas BDT and REP lose the blank behind
  // the number. ACE is cut at six characters.
  EXPECT_EQ(o.TIO, "100 ");
  EXPECT_EQ(o.ALT, "25,X");
  const SpsSlot& p = o.Sps[0];
  EXPECT_EQ(p.PRI, "Y");
  // BDT stands on both the PRI and the GRP line; the key at the start of the line decides between
  // PriBDT and GrpBDT.
  EXPECT_EQ(p.PriBDT, "10");
  EXPECT_EQ(p.MAT, "N");
  EXPECT_EQ(p.MAC, "N");
  EXPECT_EQ(p.PTA, "1");
  EXPECT_EQ(p.PtaPLG, "Y");
  EXPECT_EQ(p.GRP, "3");
  EXPECT_EQ(p.POS, "12345678");
  EXPECT_EQ(p.GrpBDT, "254");
  EXPECT_EQ(p.IDT, "99");
  EXPECT_EQ(p.SIL, "Y");
  EXPECT_EQ(p.REP, "5");
  EXPECT_EQ(p.RTI, "1.5");
  EXPECT_EQ(p.ACE, "ABCDEF");
  EXPECT_EQ(p.ACT, "2.5");
}

// The receive screen takes blanks for ACE as the empty text; the line then ends with ",ACE=".
TEST(OrderFileRead, EmptyFieldAtTheEndOfItsLineReadsBackEmpty) {
  // The default ACE is "N", so an empty ACE that was taken for a missing one would come back as
  // "N".
  OrderRecord o;
  o.Sps[0].ACE = "";
  const std::vector<std::string> lines = OrderFileLines(o, "X");
  EXPECT_EQ(test::LineOf(lines, "ADE="), "ADE=N,REP=0,RTI=1.0,ACE=");
  EXPECT_EQ(Read(OrderFileText(o, "X")).Sps[0].ACE, "");

  OrderRecord r = Read(Lines({
      "ODA=2,TIO=",
      "ACA=5,ALT=",
      "SPS=0",
      "PRI=Y,BDT=10,MAT=N,MAC=",
      "PTA=1,PLG=",
      "TON=ZV1,PRE=S,DUR=S,BAS=N,PAU=3,DTM=",
      "GRP=3,POS=1,BDT=",
      "TOE=5.,TON=S,IDT=",
      "PDE=N,SIL=",
      "ADE=N,REP=1,RTI=1.0,ACE=",
  }));
  EXPECT_EQ(r.ODA, "2");
  EXPECT_EQ(r.TIO, "");
  EXPECT_EQ(r.ALT, "");
  const SpsSlot& p = r.Sps[0];
  EXPECT_EQ(p.MAT, "N");
  EXPECT_EQ(p.MAC, "");
  EXPECT_EQ(p.PtaPLG, "");
  EXPECT_EQ(p.DtmMode, "");
  EXPECT_EQ(p.GrpBDT, "");
  EXPECT_EQ(p.IDT, "");
  EXPECT_EQ(p.SIL, "");
  EXPECT_EQ(p.ACE, "");
  EXPECT_EQ(p.REP, "1");

  // MAT and BAS stand before another sub-field: empty, they end at its key, wherever it stands.
  OrderRecord inner = Read(Lines({"SPS=0", "PRI=Y,MAC=N,MAT=", "TON=ZV1,BAS="}));
  EXPECT_EQ(inner.Sps[0].MAT, "");
  EXPECT_EQ(inner.Sps[0].BAS, "");
  EXPECT_EQ(Read(Lines({"SPS=0", "TON=BEE,PRE=S,DUR=S,BAS=,PAU=3,DTM=N"})).Sps[0].BAS, "");
  const OrderRecord mat = Read(Lines({"SPS=0", "PRI=Y,BDT=N,MAT=,MAC=Y"}));
  EXPECT_EQ(mat.Sps[0].MAT, "");
  EXPECT_EQ(mat.Sps[0].MAC, "Y");
  // A comma that an earlier reading of such a line made MAT is written back and read as before.
  EXPECT_EQ(Read(Lines({"SPS=0", "PRI=Y,BDT=N,MAT=,,MAC=Y"})).Sps[0].MAT, ",");
  // MAT takes one character, so what follows it up to the next key is dropped.
  EXPECT_EQ(Read(Lines({"SPS=0", "PRI=Y,BDT=N,MAT=NY,MAC=Y"})).Sps[0].MAT, "N");
}

// An option emptied is written as its letter alone and read back empty; a blank stays a blank.
TEST(OrderFileRead, EmptyAndBlankOptions) {
  OrderRecord o = Read(Lines({"Opt=A B0 C  ED G0 H"}));
  // A blank followed by the letter of the next option is the separator, so A is empty. C has two
  // blanks before E: the first is its value and the second the separator. H, the last option, is
  // empty when the line ends behind it.
  EXPECT_EQ(o.OptA, "");
  EXPECT_EQ(o.OptB, "0");
  EXPECT_EQ(o.OptC, " ");
  EXPECT_EQ(o.OptE, "D");
  EXPECT_EQ(o.OptG, "0");
  EXPECT_EQ(o.OptH, "");
}

TEST(OrderFileRead, OrderNameMustBeAPlainFileName) {
  OrderFileRead info;
  Read("Ord=Bern12345\n", &info);
  EXPECT_TRUE(info.hasOrderName);
  // The name is cut to eight characters.
  EXPECT_EQ(info.orderName, "Bern1234");
  // The length 8 is given because a plain C string would end at the zero byte and become the
  // acceptable name "a". Read replaces the whole of info each time, so the good name from before
  // does not linger.
  for (const std::string& bad : {std::string("Ord=../etc\n"), std::string("Ord=a/b\n"),
                                 std::string("Ord=..\n"), std::string("Ord=a\0b\n", 8)}) {
    Read(bad, &info);
    EXPECT_FALSE(info.hasOrderName) << bad;
  }
}

TEST(OrderFileRead, NumbersThatDoNotConvertCountAndGiveZero) {
  OrderFileRead info;
  OrderRecord o = Read("CHF=1,TXF=abc,RXF=1e99,SPS=Q\n", &info);
  EXPECT_EQ(o.Channel(1).TXF, FrequencyOffset);
  EXPECT_EQ(o.Channel(1).RXF, FrequencyOffset);  // does not fit the file's ten characters
  EXPECT_EQ(o.Channel(1).SPS, 0);
  // The three are TXF, RXF and SPS. A new reading starts its count at zero.
  EXPECT_EQ(info.valuErrors, 3);

  // Nine digits before the point are written as "802000000.000000", whose first ten characters
  // "802000000." do not convert: such a frequency would not read back.
  o = Read("CHF=1,TXF= 802000000,RXF=-12345678\nCHF=2,TXF=80200000,RXF=1234567890\n", &info);
  EXPECT_EQ(o.Channel(1).TXF, FrequencyOffset);
  // The minus sign takes a place as well: "-12345678." fills the ten characters and ends in the
  // point, like nine digits without a sign.
  EXPECT_EQ(o.Channel(1).RXF, FrequencyOffset);
  EXPECT_EQ(info.valuErrors, 2);
  // Eight digits leave "80200000.0" in the first ten characters and ten digits leave "1234567890".
  // Both convert, so these two are accepted.
  EXPECT_EQ(FrequencyText(o.Channel(2).TXF), "80200000.000000");
  EXPECT_EQ(FrequencyText(o.Channel(2).RXF), "1234567890.000000");
  EXPECT_EQ(Read(OrderFileText(o, "X")), o);

  // A negative frequency of one digit is written behind a blank (" -5.000000"), which reads
  // as "0-5.000000"; from two digits on ("-10.000000") it reads back.
  o = Read("CHF=1,TXF=-5,RXF=-0.5\nCHF=2,TXF=-10,RXF=-12.5\n", &info);
  EXPECT_EQ(o.Channel(1).TXF, FrequencyOffset);
  EXPECT_EQ(o.Channel(1).RXF, FrequencyOffset);
  EXPECT_EQ(info.valuErrors, 2);
  // The sign, two digits, the point and six decimals make exactly ten characters, so no blank is
  // put before the minus sign.
  EXPECT_EQ(FrequencyText(o.Channel(2).TXF), "-10.000000");
  EXPECT_EQ(Read(OrderFileText(o, "X")), o);
}

TEST(OrderFileRead, GarbageReadsWithoutFault) {
  std::string junk;
  unsigned x = 12345;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps around, and the fixed start value gives the same bytes on each
    // run, so a failure can be repeated.
    x = x * 1103515245u + 12345u;
    junk += static_cast<char>(x >> 24);
  }
  // The overlong line must end at its line feed, so that "SPS=3" behind it is seen as a line of
  // its own again. The text then stops in the middle of a channel line.
  junk += std::string(100000, 'A') + "\nSPS=3\n" + std::string(100000, '\0') + "\nCHF=";
  OrderRecord o;
  ReadOrderText(junk, o);
  EXPECT_TRUE(o.Sps[3].InUse());
}

TEST(OrderFileRead, FiftyMegabytesInConstantMemory) {
  std::string block;
  block += "CHF=1,TXF=450.000000,RXF=450.000000,CGE=N,CGD=N,POW=N,PLG=N,SPS=0\r\n";
  block += "SPS=1\r\nENC=1.2.3.4.5.6.7.8.9.0.1.2.3.4.5.6.,TON=ZV1,FOL=STF,PRE=1,FOL=TTF\r\n";
  block += std::string(5000, 'x') + "\r\n";
  std::string big;
  while (big.size() < 50u * 1000 * 1000) big += block;
  OrderRecord o;
  OrderFileReader reader(o);
  // The whole text goes in as one piece, the opposite of the bytewise reading above.
  reader.Feed(big);
  reader.Finish();
  // Thousands of channel lines were read, but those after the 99th all went into the last slot.
  EXPECT_EQ(ChannelsInUse(o), 99);
  // The first follow-on has no DUR, yet the second FOL is still found behind its PRE.
  EXPECT_EQ(o.Sps[1].Tel[Tg::ENC].Fol2, "TTF");
}

}  // namespace
}  // namespace fp
