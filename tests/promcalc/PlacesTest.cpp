// Every message and ValuErr of the calculation comes with its place in the order.
#include <gtest/gtest.h>

#include <string>

#include "CalcFixture.h"
#include "promcalc/PromCalculation.h"

namespace fp::test {
namespace {

// Runs the calculation on a faulty order and checks that what it reports carries the right place.
// Messages turns the reporter's parallel lists into pairs of message and place text, Has looks for
// an exact pair among them, and the last test checks PlaceText on its own.
struct Reported {
  std::string message;
  std::string place;
};

std::vector<Reported> Messages(OrderRecord o) {
  ProductionData prod;
  PromImage image;
  RecordingReporter out;
  PromCalculation(o, prod, image, out);
  std::vector<Reported> all;
  // EXPECT, because GoogleTest's ASSERT returns without a value and so cannot stand in a function
  // that returns one; the loop below bounds its index by both lists instead.
  EXPECT_EQ(out.places.size(), out.asked.size());
  for (std::size_t i = 0; i < out.asked.size() && i < out.places.size(); ++i)
    all.push_back({out.asked[i], PlaceText(out.places[i])});
  // ValuErrs come after the messages, whatever their order in the run, under a text given here.
  for (const Place& p : out.valuErrPlaces) all.push_back({"ValuErr", PlaceText(p)});
  return all;
}

bool Has(const std::vector<Reported>& all, std::string_view message, std::string_view place) {
  for (const Reported& r : all)
    if (r.message == message && r.place == place) return true;
  return false;
}

TEST(Places, EachMessageNamesItsChannelTelegramOrField) {
  OrderRecord o;
  SetChannel(o, 1, "7", 151.0, 151.0);
  SetChannel(o, 2, "12", 151.0, 500.0);  // transmit outside the band
  o.TIO = "x";
  o.IOL = "3";
  Telegram& enc = o.Sps[0].Tel[Tg::ENC];
  enc.Dig[0] = "C29";  // a plug digit beyond the codeplug
  enc.PRE = "q";
  enc.TON = "ZV1";
  const auto all = Messages(o);
  EXPECT_TRUE(Has(all, "ERROR:  Frequency not in any Band-Range !!!", "channel 2 (CHF 12), transmit"));
  EXPECT_TRUE(Has(all, "ValuErr", "TIO"));
  EXPECT_TRUE(Has(all, "ERROR:  IOL not in [1..2]", "IOL"));
  EXPECT_TRUE(Has(all, "ERROR:  wrong Plug-Digit: <C29>", "personality 0, ENC"));
  EXPECT_TRUE(Has(all, "ValuErr", "personality 0, ENC, PRE"));
  for (const Reported& r : all) EXPECT_FALSE(r.place.empty()) << r.message;
}

TEST(Places, TheCrystalQuestionNamesTheFirstQuietingChannel) {
  OrderRecord o;
  SetChannel(o, 1, "1", 151.0, 151.0);
  // Second in the table but CHF 5, so the place has to give both numbers.
  SetChannel(o, 2, "5", 140.4875, 140.4875);  // a listed receive frequency of band '1'
  const auto all = Messages(o);
  EXPECT_TRUE(Has(all, "Always Selfquieting! Take what?   (S)td / (A)lternative", "channel 2 (CHF 5), receive"));
}

TEST(Places, Text) {
  Place p;
  // An empty place gives no text although personality 0 is a valid number, so an unset personality
  // must hold a value other than 0.
  EXPECT_EQ(PlaceText(p), "");
  p.channel = 3;
  p.chf = "12";
  p.side = Side::Receive;
  EXPECT_EQ(PlaceText(p), "channel 3 (CHF 12), receive");
  Place t;
  t.personality = 1;
  t.telegram = "ENC";
  t.field = "PRE";
  EXPECT_EQ(PlaceText(t), "personality 1, ENC, PRE");
}

}  // namespace
}  // namespace fp::test
