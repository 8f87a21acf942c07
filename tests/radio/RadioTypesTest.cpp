/*
 * Checks the lookups that turn a radio's type string and option letters into frequency limits,
 * band tables, prescaler and option lists. Each test calls the functions directly with literal
 * arguments, so the tests share no state and can run in any order. Limits are looked up per side,
 * where an unknown type still gets a usable range; band tables are looked up per model, where a
 * type that does not fit gets a null table instead.
 */
#include "radio/RadioTypes.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

TEST(RadioTypes, EachSideTakesItsBandDigitAndItsOption) {
  struct Case {
    const char* typ;
    const char *optA, *optB;
    FrequencyLimits tx, rx;
  };
  // In "RZN6582S25CxL" the character after the 6 sets the transmit band and the next one the
  // receive band: 5 gives 350 to 410, 8 gives 806 to 870. The first option belongs to transmit,
  // the second to receive, so "L", "H" on a 77 type gives 174 to 210 and 190 to 225.
  const Case cases[] = {
      {"RZN6112S25CxL", "0", "0", {136, 174}, {136, 174}},
      {"RZN6772S25CxL", "L", "H", {174, 210}, {190, 225}},
      {"RZN6772S25CxL", "H", "L", {190, 225}, {174, 210}},
      {"RZN6772S25CxL", "0", "X", {190, 225}, {190, 225}},  // an unknown option: the last row
      {"RZN6582S25CxL", "0", "0", {350, 410}, {806, 870}},
      {"RZN6242S25CxL", "0", "0", {66, 960}, {66, 960}},    // unknown digits: all bands
      {"RZN", "0", "0", {66, 960}, {66, 960}},
  };
  for (const Case& c : cases) {
    const RadioBand& tx = SideBand(c.typ, Side::Transmit, c.optA, c.optB);
    const RadioBand& rx = SideBand(c.typ, Side::Receive, c.optA, c.optB);
    EXPECT_EQ(tx.limits.lower, c.tx.lower) << c.typ << c.optA << c.optB;
    EXPECT_EQ(tx.limits.upper, c.tx.upper) << c.typ << c.optA << c.optB;
    EXPECT_EQ(rx.limits.lower, c.rx.lower) << c.typ << c.optA << c.optB;
    EXPECT_EQ(rx.limits.upper, c.rx.upper) << c.typ << c.optA << c.optB;
  }
}

TEST(RadioTypes, OnlyAModelWithEqualBandDigitsHasBandTables) {
  EXPECT_NE(ModelBand("RZN6664S25CxL", "").bands, nullptr);
  EXPECT_EQ(ModelBand("RZN6134S25CxL", "").bands, nullptr);  // mixed digits
  EXPECT_EQ(ModelBand("RZN6554S25CxL", "").bands, nullptr);  // a band of the screens only
  EXPECT_FALSE(TakesOption(ModelBand("RZN6774S25CxL", "0"), "0"));
  EXPECT_TRUE(TakesOption(ModelBand("RZN6774S25CxL", "H"), "H"));
  EXPECT_TRUE(TakesOption(ModelBand("RZN6114S25CxL", "L"), "L"));  // no options: any
}

TEST(RadioTypes, PlansByModel) {
  EXPECT_TRUE(PlanOf("RZN6664S25CxL").singleRaster);
  EXPECT_EQ(PlanOf("RZN6664S25CxL").prescaler, 128);
  EXPECT_EQ(PlanOf("RZN6663S25CxL").prescaler, 64);
  EXPECT_EQ(PlanOf("RZN6332S25CxL").prescaler, 40);
  EXPECT_EQ(PlanOf("RZN6774S25CxL").prescaler, 128);
  EXPECT_EQ(PlanOf("RZN6114S25CxL").prescaler, 64);
  EXPECT_EQ(PlanOf("RZN6364S25CxL").prescaler, 64);
}

TEST(RadioTypes, ModelListAndOptionsOfTheGeneralScreen) {
  // Each entry ends in a caret, the last one too, and holds the three digits that follow "RZN6" in
  // a type string.
  EXPECT_EQ(ModelList(), "112^113^114^332^333^334^662^663^664^772^773^774^");
  const OptionChoice seven = OptionsOf('7');
  EXPECT_EQ(seven.syntax, "L^H^");
  EXPECT_EQ(seven.deflt, "L");
  EXPECT_TRUE(seven.withOptions);
  const OptionChoice one = OptionsOf('1');
  EXPECT_EQ(one.syntax, "0^");
  EXPECT_EQ(one.deflt, "0");
  EXPECT_FALSE(one.withOptions);
}

TEST(RadioTypes, SpacingDigits) {
  EXPECT_EQ(SpacingFor('2').halfWindow, 0.0125);
  EXPECT_EQ(SpacingFor('3').defaultRaster, 1);
  EXPECT_EQ(SpacingFor('4').halfWindow, 0.007);
  EXPECT_EQ(SpacingFor('x').halfWindow, 0);
}

}  // namespace
}  // namespace fp
