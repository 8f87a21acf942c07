/*
 * Checks the order record in memory and the tables around it: what loading defaults resets and
 * what it leaves, when telegrams and channels count as in use, and how control box texts and types
 * map to each other. The reset tests first fill fields with other values, so that a default found
 * afterwards must come from the call. The production data passed in carry just a year and a week,
 * which shape the serial number.
 */
#include <gtest/gtest.h>

#include "orderdata/OrderRecord.h"
#include "orderdata/ControlBox.h"

namespace fp {
namespace {

ProductionData Prod(std::string_view year, std::string_view week) {
  ProductionData p;
  p.ProdYear = year;
  p.ProdWeek = week;
  return p;
}

TEST(OrderRecord, DefaultOrderHasNothingInUseButPersonalityZero) {
  OrderRecord o;
  o.Channel(1).CHF = "1";
  o.Sps[2].SPS = "Y";
  o.Sps[1].Tel[Tg::HUT].Dig[0] = "12";
  o.Sps[1].Tel[Tg::HUT].Dig[1] = "3";
  o.CbType = 5;
  o.EncTones[14] = 218.1;
  LoadDefaults(o, Prod("89", "11"));

  EXPECT_EQ(ChannelsInUse(o), 0);
  for (const ChannelSlot& c : o.Channels) EXPECT_FALSE(c.InUse());
  EXPECT_TRUE(o.Sps[0].InUse());
  for (int p = 1; p < SpsCount; ++p) EXPECT_FALSE(o.Sps[static_cast<std::size_t>(p)].InUse());
  for (const SpsSlot& p : o.Sps)
    for (const Telegram& t : p.Tel) {
      EXPECT_FALSE(t.InUse());
      EXPECT_EQ(t.Dig[0], "N");
      for (int k = 1; k < DigitCount; ++k) EXPECT_TRUE(t.Dig[static_cast<std::size_t>(k)].empty());
    }
  EXPECT_EQ(o.CbType, 1);
  EXPECT_EQ(o.EncTones[14], 0);
  // Comparing with a new record also covers fields not named above. It holds because a new record
  // already carries the serial number of year 89, week 11.
  EXPECT_EQ(o, OrderRecord{});
}

TEST(OrderRecord, DefaultsOfTheGeneralPart) {
  OrderRecord o;
  LoadDefaults(o, Prod("89", "11"));
  EXPECT_TRUE(o.Txt.empty());
  EXPECT_EQ(o.Fnr, "F9116M000001");
  EXPECT_EQ(o.TYP, "RZN6112S25CxL");
  EXPECT_EQ(std::string(o.OptA.view()) + o.OptB.str() + o.OptC.str() + o.OptE.str() + o.OptG.str() +
                o.OptH.str(),
            "000F00");
  EXPECT_EQ(o.CB, "6001");
  EXPECT_EQ(o.CBT, "1");
  EXPECT_EQ(o.CNU, "0001");
  EXPECT_EQ(o.TIO, "N");
  EXPECT_EQ(o.RPL, "N");
  EXPECT_EQ(o.ALT, "1.0");
  EXPECT_EQ(o.GCV, "P");
  const SpsSlot& p = o.Sps[0];
  EXPECT_EQ(p.PAU, "3");
  EXPECT_EQ(p.GrpBDT, "3");
  EXPECT_EQ(p.ACT, "0.15");
  EXPECT_EQ(p.RTI, "1.0");
  EXPECT_EQ(p.PRE, "S");
  EXPECT_EQ(p.TON, "N");
}

// The number is F, the second character of the year, the week as given and a fixed 6M000001.
// Nothing is padded: year 90 and week 5 give F056M000001, one character shorter than usual.
TEST(OrderRecord, SerialNumberFollowsTheProductionData) {
  struct Case {
    std::string_view year, week, fnr;
  } cases[] = {
      {"89", "11", "F9116M000001"},
      {"9", "11", "F116M000001"},   // a one-character year gives no year digit
      {"", "11", "F116M000001"},
      {"90", "5", "F056M000001"},
      {"90", "", "F06M000001"},
  };
  for (const Case& c : cases) {
    OrderRecord o;
    LoadDefaults(o, Prod(c.year, c.week));
    EXPECT_EQ(o.Fnr, c.fnr) << c.year << "/" << c.week;
  }
}

// Loading defaults resets a channel's TNo and TXF but keeps both marks, so a caller who wants them
// blank must also call ClearChannelMarks, which sets them to one space.
TEST(OrderRecord, ChannelMarksSurviveDefaultsAndAreClearedOnlyByClearChannelMarks) {
  OrderRecord o;
  o.Channel(1).CgeMark = "3";
  o.Channel(99).CgdMark = "F";
  o.Channel(99).TNo = 17;
  o.Channel(99).TXF = 450.1250001;
  LoadDefaults(o, Prod("89", "11"));
  EXPECT_EQ(o.Channel(1).CgeMark, "3");
  EXPECT_EQ(o.Channel(99).CgdMark, "F");
  EXPECT_EQ(o.Channel(99).TNo, 0);
  EXPECT_EQ(o.Channel(99).TXF, 0);

  ClearChannelMarks(o);
  for (const ChannelSlot& c : o.Channels) {
    EXPECT_EQ(c.CgeMark, " ");
    EXPECT_EQ(c.CgdMark, " ");
  }
}

TEST(OrderRecord, ResetTelegramTakesEveryPartOutOfUse) {
  Telegram t;
  for (auto& d : t.Dig) d = "1E";
  t.TON = "ZV1";
  t.PRE = "1000";
  t.DUR = "70";
  t.Fol1 = "STF";
  t.Pre1 = "2";
  t.Dur1 = "80";
  t.Fol2 = "TTF";
  t.Pre2 = "N";
  t.Dur2 = "90";
  // Proves that the telegram was in use up to its second follow-on; without this the checks after
  // the reset would show little.
  ASSERT_TRUE(t.HasFol2());
  ResetTelegram(t);
  EXPECT_EQ(t, Telegram{});
  EXPECT_FALSE(t.InUse());
  EXPECT_FALSE(t.HasFol1());
  EXPECT_FALSE(t.HasFol2());
}

TEST(OrderRecord, SecondFollowOnCountsOnlyBehindAFirst) {
  Telegram t;
  t.Fol2 = "TTF";
  EXPECT_FALSE(t.HasFol2());
  t.Fol1 = "STF";
  EXPECT_TRUE(t.HasFol2());
}

// Assigning a longer text keeps its first characters and drops the rest without an error: ABCD in
// a digit becomes ABC.
TEST(OrderRecord, FieldsCutAtTheirMaximumLength) {
  OrderRecord o;
  o.Txt = std::string(300, 'x');
  o.Fnr = "F9116M0000012345";
  o.CNU = "123456";
  o.Channel(1).CGE = "1234567";
  o.Sps[0].Tel[Tg::ENC].Dig[0] = "ABCD";
  o.Sps[0].POS = "123456789";
  EXPECT_EQ(o.Txt.size(), 240u);
  EXPECT_EQ(o.Fnr, "F9116M000001");
  EXPECT_EQ(o.CNU, "12345");
  EXPECT_EQ(o.Channel(1).CGE, "123456");
  EXPECT_EQ(o.Sps[0].Tel[Tg::ENC].Dig[0], "ABC");
  EXPECT_EQ(o.Sps[0].POS, "12345678");
}

// Counting runs from slot 1 to the first gap, so slot 4 is filled yet not counted. With no gap the
// count ends at ChannelCount.
TEST(OrderRecord, ChannelsInUseStopsAtTheFirstFreeSlot) {
  OrderRecord o;
  o.Channel(1).CHF = "1";
  o.Channel(2).CHF = "2";
  o.Channel(4).CHF = "4";
  EXPECT_EQ(ChannelsInUse(o), 2);
  for (ChannelSlot& c : o.Channels) c.CHF = "5";
  EXPECT_EQ(ChannelsInUse(o), ChannelCount);
}

TEST(OrderRecord, ControlBoxTypes) {
  const struct {
    std::string_view cb;
    int type;
    bool shortLists;
  } boxes[] = {{"6001", 1, false}, {"6101", 2, false}, {"6202", 3, true}, {"6201", 4, false}, {"6402", 5, true}};
  // Types do not follow the order of the texts: 6202 is 3 and 6201 is 4. Both lookups must return
  // the same table entry, hence the pointer comparison.
  for (const auto& b : boxes) {
    const ControlBox* byText = ControlBoxByText(b.cb);
    ASSERT_NE(byText, nullptr) << b.cb;
    EXPECT_EQ(byText->type, b.type) << b.cb;
    EXPECT_EQ(ControlBoxByType(b.type), byText) << b.cb;
    EXPECT_EQ(ShortListsOfType(b.type), b.shortLists) << b.cb;
  }
  for (std::string_view bad : {"6403", "", "600", "60011"}) EXPECT_EQ(ControlBoxByText(bad), nullptr) << bad;
  for (int bad : {0, 6, -1}) {
    EXPECT_EQ(ControlBoxByType(bad), nullptr) << bad;
    EXPECT_FALSE(ShortListsOfType(bad)) << bad;
  }
  EXPECT_EQ(ControlBoxTexts(), "6001^6101^6202^6201^6402^");
  EXPECT_EQ(ControlBoxTypeDigits(), "1^2^3^4^5^");
  EXPECT_EQ(CbTypeFromCbt("5"), 5);
  EXPECT_EQ(CbTypeFromCbt("1"), 1);
  // A type needs exactly one digit from 1 to 5; 12 gives 0 rather than being read as 1.
  for (std::string_view bad : {"", "0", "6", "12", "A", " "}) EXPECT_EQ(CbTypeFromCbt(bad), 0) << bad;
}

TEST(OrderRecord, TelegramKeysInFileOrder) {
  EXPECT_EQ(TelegramKeys[Tg::ENC], "ENC");
  EXPECT_EQ(TelegramKeys[Tg::BYE], "BYE");
  EXPECT_EQ(TelegramKeys[Tg::DEC], "DEC");
  EXPECT_EQ(TelegramKeys[Tg::FDE], "FDE");
  // Ties the count to the last index: a telegram put behind FDE makes this fail.
  EXPECT_EQ(Tg::FDE + 1, TelegramCount);
}

}  // namespace
}  // namespace fp
