// Every image the calculation makes decodes to an order that computes the same image again:
// the benchmark's 1 000 varied orders and the order files of the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "testkit/OrderMix.h"
#include "RichOrder.h"
#include "RoundTrip.h"
#include "VariedOrders.h"

namespace fp::test {
namespace {

std::string FirstDifference(const PromImage& a, const PromImage& b) {
  for (std::size_t i = 0; i < PromSize; ++i)
    if (a.bytes[i] != b.bytes[i]) {
      std::ostringstream s;
      s << std::hex << "offset " << i << ": " << int(a.bytes[i]) << " then " << int(b.bytes[i]);
      return s.str();
    }
  return "none";
}

std::string Findings(const DecodedImage& d) {
  std::ostringstream s;
  for (const auto& f : d.findings) s << std::hex << f.first << "-" << f.last << " " << f.what << "\n";
  return s.str();
}

// RZN_DECODE_SEED moves the varied orders to other seeds (for a longer search by hand).
unsigned SeedFrom() {
  const char* s = std::getenv("RZN_DECODE_SEED");
  return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 0;
}

struct Tally {
  int clean = 0, cleanExact = 0, withMessages = 0, withMessagesExact = 0;
};

void Check(const OrderRecord& order, const ProductionData& prod, char crystal, const std::string& name, Tally& t) {
  const RoundTripResult r = RoundTrip(order, prod, crystal);
  const bool exact = r.again == r.image && r.decoded.exact();
  if (r.messages == 0) {
    ++t.clean;
    t.cleanExact += exact;
    EXPECT_TRUE(r.again == r.image) << name << ": " << FirstDifference(r.image, r.again) << "\n" << Findings(r.decoded);
    EXPECT_TRUE(r.decoded.exact()) << name << ":\n" << Findings(r.decoded);
  } else {
    ++t.withMessages;
    t.withMessagesExact += exact;
    if (!exact && std::getenv("RZN_DECODE_SHOW")) std::printf("%s (%d messages):\n%s", name.c_str(), r.messages, Findings(r.decoded).c_str());
  }
  // An exact round trip and no finding go together.
  EXPECT_EQ(r.again == r.image, r.decoded.exact()) << name << ":\n" << Findings(r.decoded);
}

TEST(DecodeRoundTrip, EveryOrderOfTheBenchmarkMix) {
  Tally t;
  ProductionData prod;
  prod.ProdYear = "93";
  prod.ProdWeek = "07";
  prod.PromTextLine = "decoded in test ";
  for (int i = 0; i < 1000; ++i) {
    const int channels = 1 + (i * 37) % 99, personalities = 1 + i % 4;
    const OrderRecord order = bench::MakeOrder(channels, personalities, static_cast<unsigned>(i));
    Check(order, prod, i % 2 ? 'A' : 'S', "order " + std::to_string(i), t);
  }
  EXPECT_EQ(t.clean, t.cleanExact);
  std::printf("order mix: %d without messages, %d exact; %d with messages, %d exact\n", t.clean,
              t.cleanExact, t.withMessages, t.withMessagesExact);
}

TEST(DecodeRoundTrip, OrdersOverEverythingTheScreensAllow) {
  Tally t;
  ProductionData prod;
  for (unsigned seed = SeedFrom(); seed < SeedFrom() + 400; ++seed)
    Check(VariedOrder(seed), prod, seed % 3 ? 'S' : 'A', "varied order " + std::to_string(seed), t);
  EXPECT_GT(t.clean, 100);
  std::printf("varied orders: %d without messages, %d exact; %d with messages, %d exact\n", t.clean,
              t.cleanExact, t.withMessages, t.withMessagesExact);
}

// The widened corpus: thousands of orders of the shapes where the two sides part most easily.
TEST(DecodeRoundTrip, OrdersOfEveryShape) {
  Tally t;
  ProductionData prod;
  const unsigned count = std::getenv("RZN_DECODE_MANY") ? 20000 : 3000;
  for (unsigned seed = SeedFrom(); seed < SeedFrom() + count; ++seed) {
    const OrderRecord order = WidenedOrder(seed);
    Check(order, prod, seed % 3 ? 'S' : 'A', "widened order " + std::to_string(seed), t);
  }
  EXPECT_GT(t.clean, 500);
  EXPECT_EQ(t.clean, t.cleanExact);
  std::printf("widened orders: %d without messages, %d exact; %d with messages, %d exact\n", t.clean,
              t.cleanExact, t.withMessages, t.withMessagesExact);
}

// Orders past the first seeds, each a shape that once did not come back: a time two lists
// read differently (3121, 8777, 13692, 15924, 17172, 19342), the personality's system told by
// a follow-on timed as DTM (9248), technical numbers with the same dividers (5481, 11588,
// 11611, 19053), unlisted telegrams of two personalities with other group digits (14450),
// BYE in a decoder list (22587, 22967), BYE or DTM sent as DTM in the decoder list of another
// system (20485, 33152, 37840), a personality whose telegrams name two systems as often, told
// by the standard preamble of a BYE following on in another list (26578).
TEST(DecodeRoundTrip, ShapesFoundPastTheFirstSeeds) {
  Tally t;
  ProductionData prod;
  for (unsigned seed : {3121u, 5481u, 8777u, 9248u, 11588u, 11611u, 13692u, 14450u, 15924u, 17172u, 19053u, 19342u, 20485u, 22587u, 22967u, 26578u, 33152u, 37840u})
    Check(WidenedOrder(seed), prod, seed % 3 ? 'S' : 'A', "widened order " + std::to_string(seed), t);
  EXPECT_EQ(t.clean, 18);
  EXPECT_EQ(t.clean, t.cleanExact);
}

// Plug digits outside C1..C28 (the calculation warns, and codes them all the same) come back
// as they were written.
// Orders found by an independent corpus, kept as fixtures: a decoder telegram no list names
// that holds a "Z" (no encoder telegram can), an empty CGE under a group letter (no tone, but
// the audio byte's channel guard bit), a telegram sent in lists of two tone systems whose one
// time gives both (BEE's 10H + PRE and DTM's PRE / 10). Each comes back byte for byte.
TEST(DecodeRoundTrip, TheCasesOfTheIndependentCorpusComeBackExactly) {
  for (const char* name : {"decode-z-digit-decoder", "decode-empty-cge-group", "decode-list-timing"}) {
    std::ifstream in(std::string(RZN_SOURCE_DIR) + "/tests/decode/cases/" + name + ".DTA", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty()) << name;
    ProductionData prod;
    prod.ProdYear = "93";
    prod.ProdWeek = "07";
    OrderRecord order;
    LoadDefaults(order, prod);
    ReadOrderText(text, order);
    const RoundTripResult r = RoundTrip(order, prod, 'S');
    EXPECT_EQ(r.messages, 0) << name;
    EXPECT_TRUE(r.again == r.image) << name << "\n" << Findings(r.decoded);
  }
}

TEST(DecodeRoundTrip, PlugDigitsOutsideThePlugComeBack) {
  for (const char* plug : {"C0", "C29", "C99"}) {
    OrderRecord order;
    order.Sps[0].SPS = "Y";
    order.Sps[0].TON = "ZV1";
    auto& enc = order.Sps[0].Tel[Tg::ENC];
    enc.Dig[0] = "1";
    enc.Dig[1] = plug;
    enc.Dig[2] = "2";
    const RoundTripResult r = RoundTrip(order, ProductionData{}, 'S');
    EXPECT_GT(r.messages, 0) << plug;
    EXPECT_TRUE(r.again == r.image) << plug << "\n" << Findings(r.decoded);
    EXPECT_EQ(r.decoded.order.Sps[0].Tel[Tg::ENC].Dig[1], plug);
  }
}

// Orders the calculation computes with a message, whose images still hold every field: a band
// option the model does not take, dividers out of their limits (a negative N and A, A = 128,
// N past its ten bits), a frequency below zero whose text the order file does not read back
// ("-4.600000" is written behind a blank). Each comes back as an order giving the same bytes.
TEST(DecodeRoundTrip, FieldsOutOfTheLimitsComeBack) {
  struct Case {
    const char* typ;
    const char* optA;
    const char* optB;
    double txf, rxf;
    const char* txBack;  // the frequencies of the decoded order
    const char* rxBack;
  };
  const Case cases[] = {
      {"RZN6772S25CxL", "L", "X", 180.0, 195.0, "180.000000", "195.000000"},       // option B wrong
      {"RZN6112S25CxL", "0", "0", -14.6, 151.0, "-14.600000", "151.000000"},       // N and A negative
      {"RZN6112S25CxL", "0", "0", -4.6, 151.0, "-414.200000", "151.000000"},       // the same, 1024 N lower
      {"RZN6772S25CxL", "L", "L", 179.997, 180.0, "179.995500", "180.000000"},     // A = 128 (byte 01H)
      {"RZN6112S25CxL", "0", "0", 151.0, -4.6, "151.000000", "405.000000"},        // N past ten bits
      {"RZN6112S25CxL", "0", "0", 151.0, -44.6, "151.000000", "-44.600000"},
  };
  for (const Case& c : cases) {
    OrderRecord order;
    LoadDefaults(order, ProductionData{});
    order.TYP = c.typ;
    order.OptA = c.optA;
    order.OptB = c.optB;
    order.Channel(1).CHF = "1";
    order.Channel(1).TXF = c.txf + FrequencyOffset;
    order.Channel(1).RXF = c.rxf + FrequencyOffset;
    const std::string name = std::string(c.typ) + " " + c.optA + c.optB + " " + FrequencyText(c.txf) + " " + FrequencyText(c.rxf);
    const RoundTripResult r = RoundTrip(order, ProductionData{}, 'S');
    EXPECT_GT(r.messages, 0) << name;
    EXPECT_TRUE(r.again == r.image) << name << ": " << FirstDifference(r.image, r.again) << "\n" << Findings(r.decoded);
    EXPECT_TRUE(r.decoded.exact()) << name << ":\n" << Findings(r.decoded);
    const ChannelSlot& back = r.decoded.order.Channel(1);
    EXPECT_EQ(FrequencyText(back.TXF).substr(FrequencyText(back.TXF).find_first_not_of(' ')), c.txBack) << name;
    EXPECT_EQ(FrequencyText(back.RXF).substr(FrequencyText(back.RXF).find_first_not_of(' ')), c.rxBack) << name;
  }
  // A band option the model does not take is written as "0", which the calculation takes as wrong.
  OrderRecord wrong;
  LoadDefaults(wrong, ProductionData{});
  wrong.TYP = "RZN6772S25CxL";
  wrong.OptA = "L";
  wrong.OptB = "X";
  wrong.Channel(1).CHF = "1";
  wrong.Channel(1).TXF = 180.0 + FrequencyOffset;
  wrong.Channel(1).RXF = 195.0 + FrequencyOffset;
  EXPECT_EQ(RoundTrip(wrong, ProductionData{}, 'S').decoded.order.OptB, "0");
}

TEST(DecodeRoundTrip, TheOrderFilesOfTheTests) {
  Tally t;
  const ProductionData prod;
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(RZN_SOURCE_DIR) / "tests")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".dta" && ext != ".DTA") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    OrderRecord order;
    LoadDefaults(order, prod);
    ReadOrderText(text.str(), order);
    for (char crystal : {'S', 'A'}) Check(order, prod, crystal, entry.path().string(), t);
  }
  OrderRecord rich;
  LoadDefaults(rich, prod);
  SetRichPersonalities(rich);
  SetRichChannels(rich);
  Check(rich, prod, 'S', "the rich order", t);
  EXPECT_GT(t.clean + t.withMessages, 10);
  std::printf("fixtures: %d without messages, %d exact; %d with messages, %d exact\n", t.clean,
              t.cleanExact, t.withMessages, t.withMessagesExact);
}

}  // namespace
}  // namespace fp::test
