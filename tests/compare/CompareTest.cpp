// The differences of two orders and of two images: what is named, with which values and
// which image ranges, and that nothing that differs goes unsaid.
#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <random>

#include "compare/Differences.h"
#include "orderdata/OrderFile.h"
#include "promcalc/PromCalculation.h"
#include "RichOrder.h"

namespace fp::cmp {
namespace {

// Three channels on the default type, personality 0 with an ENC telegram.
OrderRecord SmallOrder() {
  OrderRecord o;
  for (int c = 1; c <= 3; ++c) {
    ChannelSlot& ch = o.Channel(c);
    ch.CHF = std::to_string(c);
    // Frequencies are held with FrequencyOffset added, while the texts expected below are without
    // it: channel 2 holds 150.025 plus the offset and reads "150.025000".
    ch.TXF = ch.RXF = 150.0 + 0.0125 * c + FrequencyOffset;
  }
  o.Sps[0].TON = "ZV1";
  Telegram& enc = o.Sps[0].Tel[Tg::ENC];
  enc.Dig[0] = "1";
  enc.Dig[1] = "2";
  enc.Dig[2] = "3";
  return o;
}

// The order is taken by value, so the calculation works on a copy and one order can serve several
// images. The crystal letter is the reporter's answer if the calculation asks which crystal to
// use.
PromImage Computed(OrderRecord o, const ProductionData& prod = ProductionData{}, char crystal = 'S') {
  PromImage image;
  QuietReporter quiet(crystal);
  PromCalculation(o, prod, image, quiet);
  return image;
}

// Comparing the list of names checks count, order and spelling at once, and a failure prints the
// names that came out.
std::vector<std::string> Fields(const std::vector<Difference>& d) {
  std::vector<std::string> out;
  for (const auto& x : d) out.push_back(x.field);
  return out;
}

using Range = std::pair<std::uint16_t, std::uint16_t>;

TEST(CompareOrders, EqualOrdersHaveNoDifference) {
  EXPECT_TRUE(CompareOrders(SmallOrder(), SmallOrder()).empty());
  EXPECT_TRUE(CompareOrders(OrderRecord(), OrderRecord()).empty());
}

// Two spellings of one number are one value (RTI 1.0 and 1, as a decode writes it back); a
// serial number of digits is no number.
TEST(CompareOrders, ANumberIsComparedByItsValueATextAsItStands) {
  OrderRecord a = SmallOrder(), b = SmallOrder();
  a.Sps[0].RTI = "1.0";
  b.Sps[0].RTI = "1";
  EXPECT_TRUE(CompareOrders(a, b).empty()) << ::testing::PrintToString(Fields(CompareOrders(a, b)));
  // 1.5 must still differ from 1, so the comparison by value may not cut off the decimals.
  b.Sps[0].RTI = "1.5";
  EXPECT_EQ(Fields(CompareOrders(a, b)), std::vector<std::string>{"personality 0 RTI"});
  OrderRecord c = SmallOrder(), d = SmallOrder();
  c.Fnr = "000123";
  d.Fnr = "123";
  EXPECT_EQ(Fields(CompareOrders(c, d)), std::vector<std::string>{"Fnr"});
}

TEST(CompareOrders, OneEditGivesOneDifferenceWithBothValuesAsTheFileWritesThem) {
  // The edit is a plain function pointer, so the lambdas below cannot capture anything. The last
  // member of each wanted difference is empty because orders, unlike images, have no byte ranges.
  struct Case {
    const char* what;
    void (*edit)(OrderRecord&);
    Difference want;
  };
  const Case cases[] = {
      {"serial number", [](OrderRecord& o) { o.Fnr = "F9316M000042"; }, {"Fnr", "F9116M000001", "F9316M000042", {}}},
      {"option H", [](OrderRecord& o) { o.OptH = "B"; }, {"Opt H", "0", "B", {}}},
      {"comment added", [](OrderRecord& o) { o.Txt = "Smith, Bern"; }, {"Txt", "", "Smith, Bern", {}}},
      {"time-off timer", [](OrderRecord& o) { o.TIO = "60"; }, {"TIO", "N", "60", {}}},
      {"transmit frequency", [](OrderRecord& o) { o.Channel(2).TXF = 151.025 + FrequencyOffset; },
       {"channel 2 TXF", "150.025000", "151.025000", {}}},
      {"a low frequency without its aligning blank", [](OrderRecord& o) { o.Channel(1).RXF = 80 + FrequencyOffset; },
       {"channel 1 RXF", "150.012500", "80.000000", {}}},
      {"power flag", [](OrderRecord& o) { o.Channel(3).POW = true; }, {"channel 3 POW", "N", "Y", {}}},
      {"channel personality", [](OrderRecord& o) { o.Channel(3).SPS = 2; }, {"channel 3 SPS", "0", "2", {}}},
      {"channel added",
       [](OrderRecord& o) {
         // The difference is named after the slot, 4, and not after the CHF text "12", which
         // appears only inside the block.
         o.Channel(4).CHF = "12";
         o.Channel(4).TXF = o.Channel(4).RXF = 150.1 + FrequencyOffset;
       },
       {"channel 4", "", "CHF=12,TXF=150.100000,RXF=150.100000,CGE=N,CGD=N,POW=N,PLG=N,SPS=0", {}}},
      {"channel removed", [](OrderRecord& o) { o.Channel(3).CHF = "N"; },
       {"channel 3", "CHF=3,TXF=150.037500,RXF=150.037500,CGE=N,CGD=N,POW=N,PLG=N,SPS=0", "", {}}},
      {"group break-down time, not the privacy one", [](OrderRecord& o) { o.Sps[0].GrpBDT = "N"; },
       {"personality 0 GRP BDT", "3", "N", {}}},
      {"a digit of a telegram", [](OrderRecord& o) { o.Sps[0].Tel[Tg::ENC].Dig[2] = "4"; },
       {"personality 0 ENC", "1.2.3..............,TON=S,PRE=S,DUR=S,FOL=N",
        "1.2.4..............,TON=S,PRE=S,DUR=S,FOL=N", {}}},
      {"telegram taken into use", [](OrderRecord& o) { o.Sps[0].Tel[Tg::DEC].Dig[0] = "7"; },
       {"personality 0 DEC", "", "7................,TON=S,PRE=S,DUR=S,FOL=N", {}}},
  };
  for (const Case& c : cases) {
    // Each case edits a new order, so no edit carries over into the next case.
    OrderRecord b = SmallOrder();
    c.edit(b);
    const auto d = CompareOrders(SmallOrder(), b);
    // An assertion that stops is needed here: d[0] is read next and does not exist in an empty
    // list. It also ends the loop, so later cases do not run after a failure.
    ASSERT_EQ(d.size(), 1u) << c.what << ": " << ::testing::PrintToString(Fields(d));
    EXPECT_EQ(d[0], c.want) << c.what << ": " << d[0].field << " [" << d[0].a << "] [" << d[0].b << "]";
  }
}

TEST(CompareOrders, EveryFieldIsNamedAsTheOrderFileNamesIt) {
  OrderRecord b = SmallOrder();
  // Fields without a setter are passed over. Any field added to the tables with a setter must also
  // be added to the wanted names, at its place in the order.
  for (const OrderField& f : OrderFields)
    if (f.text.set) f.text.set(b, "Z");
  for (const SpsField& f : SpsFields)
    if (f.text.set) f.text.set(b.Sps[0], "Z");
  // ENC already has "1" as its first digit and the others are unused; "9" makes every telegram
  // differ from the small order, either by a digit or by being in use.
  for (Telegram& t : b.Sps[0].Tel) t.Dig[0] = "9";
  std::vector<std::string> want = {"Txt", "Fnr", "Typ", "Opt A", "Opt B", "Opt C", "Opt E", "Opt G", "Opt H", "Cb",
                                   "CBT", "CNU", "IOL", "ODA", "TIO", "CDI", "CGG", "RPL", "MIV", "MAV", "DEV",
                                   "GCV", "ACA", "ALT", "AFB", "GTE"};
  // Telegram names stand among the plain fields here, for example REP before RTI and SDE after
  // ACE. The comparison must therefore merge both kinds into one sequence, not list one table
  // after the other.
  for (const char* f : {"ADI", "SDI", "PRI", "PRI BDT", "MAT", "MAC", "PTA", "PTA PLG", "TKA", "TKA PLG", "SKA",
                        "SKA PLG", "CCT", "TON", "PRE", "DUR", "BAS", "PAU", "TON DTM", "GRP", "POS", "GRP BDT",
                        "ENC", "SNC", "TNC", "TOF", "TOE", "IDT", "AC1", "AC2", "AC3", "ACT", "HUT", "BYE", "DTM",
                        "STF", "TTF", "FTF", "DEC", "PDE", "SIL", "CLD", "ADE", "REP", "RTI", "ACE", "SDE", "TDE",
                        "FDE"})
    want.push_back(std::string("personality 0 ") + f);
  EXPECT_EQ(Fields(CompareOrders(SmallOrder(), b)), want);
}

TEST(CompareOrders, APersonalityOnOneSideIsOneDifferenceWithItsBlock) {
  OrderRecord b = SmallOrder();
  // This switch brings the personality into use. The block below starts with "SPS=2", the number
  // of the personality, and not with the "Y" stored here.
  b.Sps[2].SPS = "Y";
  b.Sps[2].Tel[Tg::ENC].Dig[0] = "5";  // its telegrams are not listed one by one
  const auto d = CompareOrders(SmallOrder(), b);
  ASSERT_EQ(Fields(d), std::vector<std::string>{"personality 2"});
  EXPECT_EQ(d[0].a, "");
  EXPECT_TRUE(d[0].b.starts_with("SPS=2 ADI=0 SDI=0 PRI=N,BDT=N,MAT=Y,MAC=Y")) << d[0].b;
  EXPECT_NE(d[0].b.find("ENC=5..."), std::string::npos) << d[0].b;
  EXPECT_TRUE(d[0].b.ends_with("FDE=N")) << d[0].b;
}

TEST(CompareOrders, DifferencesComeInTheOrderOfTheOrderFile) {
  OrderRecord b = SmallOrder();
  // The four edits are made in exactly the reverse of the expected order, so the result cannot
  // pass by following the order of the edits.
  b.Sps[0].ADI = "2";
  b.Channel(2).CGE = "67.0";
  b.GTE = "Y";
  b.Txt = "x";
  EXPECT_EQ(Fields(CompareOrders(SmallOrder(), b)),
            (std::vector<std::string>{"Txt", "GTE", "channel 2 CGE", "personality 0 ADI"}));
}

TEST(CompareImages, OneTransmitFrequencyIsExactlyThatFieldWithItsBytes) {
  const OrderRecord a = SmallOrder();
  OrderRecord b = a;
  b.Channel(2).TXF = 151.025 + FrequencyOffset;
  const PromImage ia = Computed(a), ib = Computed(b);
  const auto d = CompareImages(ia.bytes, ib.bytes);
  ASSERT_EQ(d.size(), 1u) << ::testing::PrintToString(Fields(d));
  EXPECT_EQ(d[0].field, "channel 2 TXF");
  EXPECT_EQ(d[0].a, "150.025000");
  EXPECT_EQ(d[0].b, "151.025000");
  // The channel's entry, and the transmit half of its synthesizer entry.
  const int tno = ia.bytes[img::chan::Entry(2) + img::chan::EntryTNo];
  // The transmit range below is worked out from the first image's entry number, so it holds for
  // both images only if they use the same synthesizer entry.
  ASSERT_EQ(tno, ib.bytes[img::chan::Entry(2) + img::chan::EntryTNo]);
  const auto tx = static_cast<std::uint16_t>(img::synth::Entry(tno) + img::synth::TransmitHalf);
  // Both ends of a range belong to it: 0110H to 0113H is four bytes, and tx to tx + 2 the three
  // bytes of a half. The cast is needed because tx + 2 is an int, which braces do not narrow.
  EXPECT_EQ(d[0].offsets, (std::vector<Range>{{0x0110, 0x0113}, {tx, static_cast<std::uint16_t>(tx + 2)}}));
  // Every byte that differs but the checksum lies in them.
  for (std::size_t i = 0; i < PromSize; ++i) {
    // The checksum follows any change of the image, so it differs without being part of the field.
    if (ia.bytes[i] == ib.bytes[i] || i == img::gen::Checksum) continue;
    EXPECT_TRUE(std::any_of(d[0].offsets.begin(), d[0].offsets.end(),
                            [&](const Range& r) { return i >= r.first && i <= r.second; }))
        << "byte " << i;
  }
  // The first range is written out, while the second depends on the synthesizer entry. A
  // difference holding only that range lets OffsetsText produce its text.
  EXPECT_EQ(Describe(d[0], "the radio", "F123.OBJ"),
            "channel 2 TXF 150.025000 in the radio, 151.025000 in F123.OBJ (bytes 0110H-0113H, " + OffsetsText({"", "", "", {d[0].offsets[1]}}) + ")");
}

TEST(CompareImages, EqualImagesHaveNoDifference) {
  const PromImage i = Computed(SmallOrder());
  EXPECT_TRUE(CompareImages(i.bytes, i.bytes).empty());
  EXPECT_TRUE(CompareImages(i.bytes, i.bytes, false).empty());
}

TEST(CompareImages, ChannelsAddedAreOneDifferenceEach) {
  OrderRecord b = SmallOrder();
  // Two channels are added so that the shared count, which goes from 3 to 5, cannot merge them
  // into one difference.
  for (int c = 4; c <= 5; ++c) {
    b.Channel(c).CHF = std::to_string(c);
    b.Channel(c).TXF = b.Channel(c).RXF = 150.0 + 0.0125 * c + FrequencyOffset;
  }
  const auto d = CompareImages(Computed(SmallOrder()).bytes, Computed(b).bytes);
  ASSERT_EQ(Fields(d), (std::vector<std::string>{"channel 4", "channel 5"}));
  EXPECT_EQ(d[0].a, "");
  EXPECT_EQ(d[0].b, "CHF=4,TXF=150.050000,RXF=150.050000,CGE=N,CGD=N,POW=N,PLG=N,SPS=0");
  // Only the first 30 characters are compared, which end inside "TXF"; they show the wording for a
  // thing present on one side only.
  EXPECT_EQ(Describe(d[1], "A", "B").substr(0, 30), "channel 5: only in B (CHF=5,TX");
  // The channel count and the entry of the channel are among its bytes.
  const auto& r = d[0].offsets;
  auto holds = [&](std::uint16_t at) {
    return std::any_of(r.begin(), r.end(), [&](const Range& x) { return at >= x.first && at <= x.second; });
  };
  EXPECT_TRUE(holds(img::chan::Count));
  EXPECT_TRUE(holds(img::chan::Entry(4)));
  EXPECT_TRUE(holds(img::chan::Entry(4) + 3));
}

TEST(CompareImages, TheTextLineIsNoFieldAndIsListedAsBytesBySection) {
  ProductionData other;
  other.PromTextLine = "made in shop    ";
  const auto d = CompareImages(Computed(SmallOrder()).bytes, Computed(SmallOrder(), other).bytes);
  ASSERT_EQ(d.size(), 1u) << ::testing::PrintToString(Fields(d));
  // "made in s|ervice| " against "made in s|hop   | ": the tenth to the fifteenth character.
  EXPECT_EQ(d[0].field, "bytes 07F9H-07FEH");
  // The text starts at 07F0H, so its tenth character is at 07F9H. The sixteenth is a blank in both
  // texts, which is why the range ends at 07FEH.
  EXPECT_EQ(d[0].offsets, (std::vector<Range>{{0x07F9, 0x07FE}}));
  // The second address counts from the start of the section: 07F9H less 0039H puts that start at
  // 07C0H.
  EXPECT_EQ(Describe(d[0], "A", "B"),
            "bytes 07F9H-07FEH (Manufact+0039H..+003EH): 65 72 76 69 63 65 in A, 68 6F 70 20 20 20 in B");
}

TEST(CompareImages, TheOtherCrystalAnswerIsNoFieldAndItsBytesAreListed) {
  OrderRecord o = SmallOrder();
  o.Channel(2).TXF = o.Channel(2).RXF = 140.4875 + FrequencyOffset;  // self-quieting: the question comes
  o.Channel(1).CGD = "67.0";  // a decoder tone, whose dividers follow the crystal
  const PromImage std = Computed(o, {}, 'S'), alt = Computed(o, {}, 'A');
  const auto d = CompareImages(std.bytes, alt.bytes);
  ASSERT_FALSE(d.empty());
  // No field may take the blame for the crystal, not even channel 1 CGD, whose divider bytes
  // change although its tone is the same.
  for (const auto& x : d) EXPECT_TRUE(x.field.starts_with("bytes ")) << x.field;
  EXPECT_EQ(d[0].field, "bytes 0026H");
  EXPECT_EQ(Describe(d[0], "A", "B"), "bytes 0026H (Environment+0006H): 00 in A, 01 in B");
  for (std::size_t i = 0; i < PromSize; ++i) {
    if (std.bytes[i] == alt.bytes[i] || i == img::gen::Checksum) continue;
    // Only the first range is looked at, so a listed run of bytes must carry its whole extent
    // there; a second range would count as unsaid.
    EXPECT_TRUE(std::any_of(d.begin(), d.end(), [&](const Difference& x) {
      return i >= x.offsets[0].first && i <= x.offsets[0].second;
    })) << "byte " << i;
  }
}

// Single-field edits found by an independent corpus: the image diff names the edited field and
// nothing else. CS of the channel guard is one byte of the image, not a channel's: it is named
// as used or not, and a channel without a tone where CS is used reads "N or CS"; the check byte
// follows every change.
TEST(CompareImages, ASingleFieldEditNamesThatFieldOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    const char* a;
    const char* b;
  };
  const auto read = [](const std::string& name) {
    std::ifstream in(std::string(RZN_COMPARE_CASES) + "/" + name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // ASSERT cannot be used here, because it returns without a value and the lambda returns an
    // image. An unreadable case is therefore reported, and the calculation still goes on.
    EXPECT_FALSE(text.empty()) << name;
    ProductionData prod;
    // Both images of a pair get the same year and week, so production data cannot add a difference
    // of its own.
    prod.ProdYear = "93";
    prod.ProdWeek = "07";
    OrderRecord o;
    // The defaults go in first, so that the values read from the text replace them and not the
    // other way round.
    LoadDefaults(o, prod);
    ReadOrderText(text, o);
    return Computed(o, prod);
  };
  for (const Case& c : {Case{"diff-0020", {"channel 1 CGE"}, "71.9", "N or CS"},
                        Case{"diff-0075", {"channel 3 CGD", "channel guard decoder CS"}, "N or CS", "0"},
                        Case{"diff-0097", {"personality 2 CCT"}, "N", "214"}}) {
    const PromImage a = read(std::string(c.name) + "-a.DTA"), b = read(std::string(c.name) + "-b.DTA");
    const auto d = CompareImages(a.bytes, b.bytes, false);
    EXPECT_EQ(Fields(d), c.fields) << c.name;
    // A missing difference has already been reported by the line above; going on would read d[0]
    // of an empty list.
    if (d.empty()) continue;
    EXPECT_EQ(d[0].a, c.a) << c.name;
    EXPECT_EQ(d[0].b, c.b) << c.name;
  }
}

TEST(CompareImages, TheRadiosOwnBytesAreLeftOutOnlyWhenAsked) {
  const PromImage image = Computed(SmallOrder());
  PromImage radio = image;
  radio.bytes[img::gen::Option] = 0x00;     // the PROM type byte, not option H
  radio.bytes[img::gen::Checksum] = 0x5A;
  radio.bytes[img::gen::RadioOwn] = 0x3C;
  // With false, none of the three bytes changed above is reported, not even the option byte, which
  // otherwise reads as Opt H.
  EXPECT_TRUE(CompareImages(radio.bytes, image.bytes, false).empty());
  const auto d = CompareImages(radio.bytes, image.bytes, true);
  EXPECT_EQ(Fields(d), (std::vector<std::string>{"Opt H", "bytes 0005H"})) << "the check byte follows the others";
  // The check byte alone differing is a difference of its own: one of the two is damaged there.
  PromImage damaged = image;
  // Flipping one bit leaves every other byte equal, so the check byte has no other difference to
  // follow and must be listed itself.
  damaged.bytes[img::gen::Checksum] ^= 0x01;
  EXPECT_EQ(Fields(CompareImages(damaged.bytes, image.bytes, true)), std::vector<std::string>{"bytes 0002H"});
  // Anything else the radio holds otherwise is said all the same.
  radio.bytes[img::mfg::SerialNo + 11] = '9';
  const auto other = CompareImages(radio.bytes, image.bytes, false);
  ASSERT_EQ(Fields(other), std::vector<std::string>{"Fnr"});
  // One character changed, the last at 07CCH + 11 = 07D7H, but the range covers all twelve bytes
  // of the serial number: a field is reported with its full extent.
  EXPECT_EQ(other[0].offsets, (std::vector<Range>{{0x07CC, 0x07D7}}));
}

TEST(CompareImages, AnyByteChangedIsSaid) {
  const PromImage image = Computed(SmallOrder());
  // The fixed seed gives the same sequence on every run, so a byte that fails will fail again.
  std::mt19937 rnd(26);
  for (std::size_t at = 0; at < PromSize; ++at) {
    PromImage other = image;
    // 1 + rnd() % 255 lies between 1 and 255, so the XOR never leaves the byte as it was. The loop
    // also reaches the check byte and the radio's own byte, so the call without a third argument
    // must report those too.
    other.bytes[at] = static_cast<std::uint8_t>(other.bytes[at] ^ (1u + rnd() % 255));
    EXPECT_FALSE(CompareImages(image.bytes, other.bytes).empty()) << "byte " << at;
  }
}

TEST(CompareImages, AnyByteChangedInARichImageIsSaid) {
  // 99 channels with tones, four personalities with most telegrams.
  OrderRecord o;
  test::SetRichChannels(o);
  test::SetRichPersonalities(o);
  const PromImage image = Computed(o);
  for (std::size_t at = 0; at < PromSize; at += 7) {
    PromImage other = image;
    // The complement changes all eight bits, so the byte differs whatever it held.
    other.bytes[at] = static_cast<std::uint8_t>(~other.bytes[at]);
    EXPECT_FALSE(CompareImages(image.bytes, other.bytes).empty()) << "byte " << at;
  }
}

TEST(CompareImages, RandomBytesAndShortInputDoNotBreakIt) {
  std::mt19937 rnd(7);
  std::vector<std::uint8_t> noise(PromSize);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rnd());
  const PromImage image = Computed(SmallOrder());
  const auto d = CompareImages(image.bytes, noise);
  EXPECT_FALSE(d.empty());
  // The 100 bytes are a true beginning of the image, so nothing differs as far as they go. The
  // missing rest must count as a difference by itself, and the comparison may not read past the
  // shorter end.
  const std::vector<std::uint8_t> shortOne(image.bytes.begin(), image.bytes.begin() + 100);
  EXPECT_FALSE(CompareImages(image.bytes, shortOne).empty());
  EXPECT_TRUE(CompareImages(std::span<const std::uint8_t>(), std::span<const std::uint8_t>()).empty());
}

TEST(Describe, SaysEachKindOfDifferenceInOneLine) {
  struct Case {
    Difference d;
    const char* want;
  };
  // An empty side reads in two ways: a telegram is said to be "only in" the other side, while a
  // plain field shows its empty value as "". Quotes also make trailing blanks visible, as in "N
  // ". Without ranges the bracket is left out, and a range of one byte such as {5, 5} is written
  // as a single address.
  const Case cases[] = {
      {{"Fnr", "F9116M000001", "F9316M000042", {{0x07CC, 0x07D7}}},
       "Fnr F9116M000001 in the radio, F9316M000042 in F123.OBJ (bytes 07CCH-07D7H)"},
      {{"Txt", "", "Smith", {}}, "Txt \"\" in the radio, Smith in F123.OBJ"},
      {{"RPL", "N   ", "N", {}}, "RPL \"N   \" in the radio, N in F123.OBJ"},
      {{"personality 0 DEC", "7................,TON=S,PRE=S,DUR=S,FOL=N", "", {}},
       "personality 0 DEC: only in the radio (7................,TON=S,PRE=S,DUR=S,FOL=N)"},
      {{"personality 0 TON DTM", "", "Y", {}}, "personality 0 TON DTM \"\" in the radio, Y in F123.OBJ"},
      {{"bytes 0005H", "3C", "00", {{5, 5}}}, "bytes 0005H (Gener. Def.+0005H): 3C in the radio, 00 in F123.OBJ"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.d, "the radio", "F123.OBJ"), c.want);
}

}  // namespace
}  // namespace fp::cmp
