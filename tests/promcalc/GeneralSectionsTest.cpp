// The general definitions, radio environment, keyboard and audio sections, the screen output
// of the calculation and the checksum, against bytes worked out from the image map.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "CalcFixture.h"
#include "promcalc/PromCalculation.h"

namespace fp::test {
namespace {

// Runs the whole calculation on an order and compares stretches of the finished image, the
// reporter's record and the returned result with fixed values. Calculated does the run in its
// constructor body, when its order, production data, image and reporter already exist, so a test
// fills an OrderRecord first and then only reads members. The table of cases goes through the same
// path, and the last test works on PromImage and StoreChecksum directly, without an order.
struct Calculated {
  explicit Calculated(OrderRecord o = OrderRecord{}, std::string_view answers = "")
      : order(std::move(o)), out(answers) {
    result = PromCalculation(order, prod, image, out);
  }
  OrderRecord order;
  ProductionData prod;
  PromImage image;
  RecordingReporter out;
  CalcResult result{};
};

TEST(GeneralSections, DefaultOrder) {
  Calculated c;
  const PromImage& p = c.image;
  // General definitions; 0002H is the checksum, checked below.
  EXPECT_EQ(At(p, 0x0000, 2), (ByteRun{0x10, 0x80}));
  // The codeplug number stands at 0003H high byte first, the bit of the CB type at 0006H and the
  // group tone entry at 0007H; the cases further down change each of them on its own.
  EXPECT_EQ(At(p, 0x0003, 5), (ByteRun{0x00, 0x01, 0x00, 0x01, 0x00}));
  // Section pointers are the target offset plus C000H, high byte first: C0 3A leads to 003AH,
  // where three more pointers lead to the key blocks, and C0 A0 to the audio bytes. FF FF is the
  // cleared state.
  EXPECT_EQ(At(p, 0x0008, 14), (ByteRun{0xC0, 0x20, 0xC0, 0x3A, 0xFF, 0xFF, 0xC1, 0x00, 0xC0, 0xA0,
                                        0xC7, 0x00, 0xC7, 0xC0}));
  EXPECT_EQ(At(p, 0x0016, 10), ByteRun(10, 0xFF));
  // Environment: ODA "1", TIO "N", IOL "1", ALT "1.0"; no channel, so the 7.4 MHz crystal.
  EXPECT_EQ(At(p, 0x0020, 26),
            (ByteRun{0xC0, 0x27, 0xC0, 0x30, 0x0F, 0x0A, 0x00, 0x07, 0xFF, 0x00, 0x01, 0x06, 0x03,
                     0x04, 0xFF, 0xFF, 0x00, 0x01, 0x01, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Keyboard: table 1 for CB 6001, its group key 15H at 0055H dropped (GTE "N").
  EXPECT_EQ(At(p, 0x003A, 6), (ByteRun{0xC0, 0x40, 0xC0, 0x60, 0xC0, 0x80}));
  // Index 15H of this block is 0055H: the table holds 15H there, and the 0AH seen here is what a
  // dropped key becomes. Indexes 0FH and 10H hold the volume keys 0CH and 0BH, which stay because
  // MAV and MIV differ.
  EXPECT_EQ(At(p, 0x0040, 32),
            (ByteRun{0x01, 0x01, 0x02, 0x03, 0x1D, 0x04, 0x05, 0x06, 0x13, 0x07, 0x08,
                     0x09, 0x14, 0x0A, 0x0E, 0x0C, 0x0B, 0x10, 0x0D, 0x12, 0x21, 0x0A,
                     0x00, 0x0A, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(At(p, 0x0060, 32),
            (ByteRun{0x00, 0x01, 0x02, 0x03, 0x18, 0x04, 0x05, 0x06, 0x19, 0x07, 0x08,
                     0x09, 0x1A, 0x0A, 0x20, 0x0C, 0x0B, 0x1C, 0x0A, 0x1F, 0x1E, 0x16,
                     0x00, 0x17, 0x1B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(At(p, 0x0080, 32),
            (ByteRun{0x00, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x13, 0x0A, 0x0A,
                     0x0A, 0x14, 0x0A, 0x0E, 0x0C, 0x0B, 0x0A, 0x0A, 0x24, 0x22, 0x0A,
                     0x0A, 0x23, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(p.get8(0x0006), 0x01);
  EXPECT_EQ(p.get8(0x0007), 0x00);
  // Audio: MAV 8 MIV 0, DEV "N" GCV "P", AFB "Y", ACA 6, ALT 1.0.
  EXPECT_EQ(At(p, 0x00A0, 32),
            (ByteRun{0x00, 0x80, 0xFF, 0x34, 0xF1, 0xFF, 0xF3, 0x02, 0x6B, 0x0A, 0x6C,
                     0x0A, 0xF2, 0x02, 0xF4, 0x1E, 0xF8, 0x0A, 0xF6, 0x15, 0xF7, 0x19,
                     0xEE, 0xFF, 0xFA, 0x5A, 0xF9, 0x02, 0xFD, 0x14, 0x5F, 0x07}));
  // No channel: the header of the channel section and the reference words of type 112.
  EXPECT_EQ(At(p, 0x0100, 12),
            (ByteRun{0xC1, 0x0C, 0xC2, 0xA0, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00}));
  EXPECT_EQ(At(p, 0x02A0, 4), (ByteRun{0x12, 0x80, 0x17, 0x20}));
  EXPECT_EQ(At(p, 0x02A4, 6), ByteRun(6, 0xFF));

  // A step that changed a byte after the check byte was stored would move this sum away from zero.
  EXPECT_EQ(p.sum(), 0x00);
  EXPECT_TRUE(c.out.asked.empty());
  EXPECT_EQ(c.out.valuErrs, 0);
  EXPECT_DOUBLE_EQ(c.result.RefCrystal, 7.4);
}

TEST(GeneralSections, ScreenOutputOfTheFirstSteps) {
  Calculated c;
  ASSERT_GE(c.out.events.size(), 1u);
  EXPECT_EQ(c.out.events.front().kind, RecordingReporter::Kind::Clear);
  const std::vector<std::string> first = {
      "*** PROMCALCULATIONS RZN6000-Package WJ ***",
      "",
      "- GENERAL DEFINITIONS",
      "- RADIO ENVIRONMENT",
      "- KEYBOARD DEFINITION",
      "- AUDIO DEFINITION",
      "- CHANNEL DEFINITION",
      "  Reference-Xtal:   7.400000",
  };
  ASSERT_GE(c.out.lines.size(), first.size());
  // The 8 has to follow the length of first: with a line added to first alone, the two vectors
  // differ in length and the comparison fails.
  EXPECT_EQ(std::vector<std::string>(c.out.lines.begin(), c.out.lines.begin() + 8), first);
}

// One change to the default order and the bytes it gives.
struct OrderCase {
  // Becomes the last part of the test's name, so GoogleTest needs it unique and made of letters
  // and digits.
  const char* name;
  std::function<void(OrderRecord&)> change;
  std::size_t offset;
  ByteRun bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OrderCase; without it a failure would print the struct as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OrderCases : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderCases, GiveTheirBytes) {
  OrderRecord o;
  GetParam().change(o);
  Calculated c(o);
  EXPECT_EQ(At(c.image, GetParam().offset, GetParam().bytes.size()), GetParam().bytes);
  EXPECT_EQ(c.image.sum(), 0x00);
}

void Cb(OrderRecord& o, const char* cb, const char* cbt, int type) {
  o.CB = cb;
  o.CBT = cbt;
  // The bit at 0006H is 1 shifted left by CbType - 1: type 1 gives 01H, type 3 gives 04H, type 5
  // gives 10H. Setting this field alone to 0 leaves out the bit, the key blocks and their
  // pointers.
  o.CbType = type;
}

// Halves round up: CNU 998.5 gives 999 = 03E7H. TIO counts tens of seconds, so 15 gives 1.5 and
// then 02H, and 2540 gives 254 = FEH. ALT is rounded before it is multiplied by ten for the audio
// bytes: 2.5 gives 3 at 0031H and 30 = 1EH at 00A9H, not 25. Volumes share bytes by nibble, MAV
// over MIV at 00A1H and DEV over GCV at 00A2H, where "N" and "P" give FH: DEV 4 with GCV "P" is
// 4FH. The 102 bytes from 003AH end at 009FH, with the third key block.
const OrderCase Cases[] = {
    {"OptionHB", [](OrderRecord& o) { o.OptH = "B"; }, 0x0000, {0x00}},
    {"OptionHA", [](OrderRecord& o) { o.OptH = "A"; }, 0x0000, {0x10}},
    {"CodeplugNumber", [](OrderRecord& o) { o.CNU = "1234"; }, 0x0003, {0x04, 0xD2}},
    {"CodeplugNumberRounded", [](OrderRecord& o) { o.CNU = "998.5"; }, 0x0003, {0x03, 0xE7}},
    {"OnOffDisable2", [](OrderRecord& o) { o.ODA = "2"; }, 0x0027, {0x0B}},
    {"OnOffDisable0", [](OrderRecord& o) { o.ODA = "0"; }, 0x0027, {0x01}},
    {"TimeOffTimer100s", [](OrderRecord& o) { o.TIO = "100"; }, 0x0028, {0x0A}},
    {"TimeOffTimer2540s", [](OrderRecord& o) { o.TIO = "2540"; }, 0x0028, {0xFE}},
    {"TimeOffTimer15sRoundsUp", [](OrderRecord& o) { o.TIO = "15"; }, 0x0028, {0x02}},
    {"IoLines2", [](OrderRecord& o) { o.IOL = "2"; }, 0x0029, {0x00, 0x01, 0x05, 0x03, 0x04}},
    {"AlarmNone", [](OrderRecord& o) { o.ALT = "N"; }, 0x0031, {0xFF}},
    {"AlarmNoneAudio", [](OrderRecord& o) { o.ALT = "N"; }, 0x00A9, {0x00, 0x6C, 0x00}},
    {"Alarm25", [](OrderRecord& o) { o.ALT = "25"; }, 0x0031, {0x19}},
    {"Alarm25Audio", [](OrderRecord& o) { o.ALT = "25"; }, 0x00A9, {0xFA, 0x6C, 0xFA}},
    {"AlarmHalfRoundsAway", [](OrderRecord& o) { o.ALT = "2.5"; }, 0x0031, {0x03}},
    {"AlarmHalfAudioIsTenTimesRounded", [](OrderRecord& o) { o.ALT = "2.5"; }, 0x00A9, {0x1E}},
    {"CbType2", [](OrderRecord& o) { Cb(o, "6101", "2", 2); }, 0x0006, {0x02}},
    {"CbType2Audio", [](OrderRecord& o) { Cb(o, "6101", "2", 2); }, 0x00A0, {0x02}},
    {"CbType2Table1", [](OrderRecord& o) { Cb(o, "6101", "2", 2); }, 0x0040, {0x01, 0x01, 0x02}},
    {"CbType3", [](OrderRecord& o) { Cb(o, "6202", "3", 3); }, 0x0006, {0x04}},
    {"CbType3Table2", [](OrderRecord& o) { Cb(o, "6202", "3", 3); }, 0x0040, {0x01, 0x2A, 0x26}},
    {"CbType3Block2Empty", [](OrderRecord& o) { Cb(o, "6202", "3", 3); }, 0x0060, ByteRun(32, 0xFF)},
    {"CbType4Table1", [](OrderRecord& o) { Cb(o, "6201", "4", 4); }, 0x0006, {0x08}},
    {"CbType5", [](OrderRecord& o) { Cb(o, "6402", "5", 5); }, 0x0006, {0x10}},
    {"CbType5Table3", [](OrderRecord& o) { Cb(o, "6402", "5", 5); }, 0x0040, {0x01, 0x0C, 0x27}},
    {"CbType5Block3Empty", [](OrderRecord& o) { Cb(o, "6402", "5", 5); }, 0x0080, ByteRun(32, 0xFF)},
    {"CbTypeUnknownNoTable", [](OrderRecord& o) { o.CbType = 0; }, 0x003A, ByteRun(102, 0xFF)},
    {"CbTypeUnknownNoBit", [](OrderRecord& o) { o.CbType = 0; }, 0x0006, {0x00}},
    {"GroupToneEntry", [](OrderRecord& o) { o.GTE = "Y"; }, 0x0007, {0x01}},
    {"GroupToneKeyKept", [](OrderRecord& o) { o.GTE = "Y"; }, 0x0055, {0x15}},
    // Equal volumes drop the volume keys 0BH/0CH from 0040H to 008BH only.
    {"EqualVolumesBlock1", [](OrderRecord& o) { o.MIV = "5"; o.MAV = "5"; }, 0x004F, {0x0A, 0x0A}},
    {"EqualVolumesBlock2", [](OrderRecord& o) { o.MIV = "5"; o.MAV = "5"; }, 0x006F, {0x0A, 0x0A}},
    {"EqualVolumesBlock3Kept", [](OrderRecord& o) { o.MIV = "5"; o.MAV = "5"; }, 0x008F, {0x0C, 0x0B}},
    {"EqualVolumesAudio", [](OrderRecord& o) { o.MIV = "5"; o.MAV = "5"; }, 0x00A1, {0x55}},
    {"Volumes", [](OrderRecord& o) { o.DEV = "3"; o.GCV = "5"; }, 0x00A2, {0x35}},
    {"DefaultVolumeOnly", [](OrderRecord& o) { o.DEV = "4"; }, 0x00A2, {0x4F}},
    {"NoFeedback", [](OrderRecord& o) { o.AFB = "N"; }, 0x00A5, {0x00, 0xF3, 0x00}},
    {"NoAlert", [](OrderRecord& o) { o.ACA = "N"; }, 0x00A8, {0x0B, 0x0A, 0x0C}},
    {"ChannelGuardOnAChannel",
     [](OrderRecord& o) {
       SetChannel(o, 1, "1", 151.0, 151.0);
       o.Channel(1).CGD = "67.0";
     },
     0x00A0, {0x01}},
    {"ChannelGuardAndCb6101",
     [](OrderRecord& o) {
       Cb(o, "6101", "2", 2);
       SetChannel(o, 1, "1", 151.0, 151.0);
       // CGE with "CS" sets bit 0 just as CGD with a tone does; with bit 1 from CB type 2 the byte
       // is 01H + 02H = 03H.
       o.Channel(1).CGE = "CS";
     },
     0x00A0, {0x03}},
};

INSTANTIATE_TEST_SUITE_P(Order, OrderCases, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(GeneralSections, IoLinesOutOfRangeAreReportedAndLeftFree) {
  OrderRecord o;
  o.IOL = "3";
  Calculated c(o);
  EXPECT_EQ(c.out.asked, (std::vector<std::string>{"ERROR:  IOL not in [1..2]"}));
  EXPECT_EQ(At(c.image, 0x0029, 5), ByteRun(5, 0xFF));
  // The calculation went on.
  EXPECT_EQ(c.image.get8(0x0030), 0x00);
  // The audio section is computed after the environment section that reported, so its byte shows
  // that the message did not end the run.
  EXPECT_EQ(c.image.get8(0x00A3), 0x34);
  EXPECT_EQ(c.image.sum(), 0x00);
}

TEST(GeneralSections, UnreadableNumberCountsAsZeroWithTheMark) {
  OrderRecord o;
  o.CNU = "1,5";
  Calculated c(o);
  // The comma spoils the whole text: the number is 0, not the 1 in front of it.
  EXPECT_EQ(At(c.image, 0x0003, 2), (ByteRun{0x00, 0x00}));
  EXPECT_EQ(c.out.valuErrs, 1);
  // The mark stands on the screen after the heading of the step that met it.
  EXPECT_EQ(c.out.lines.at(3), " ValuErr - RADIO ENVIRONMENT");
}

TEST(GeneralSections, EveryCalculationStartsFromAClearedImage) {
  OrderRecord o;
  ProductionData prod;
  PromImage image;
  image.bytes.fill(0x00);
  // A leftover at an offset that the default order leaves free: no section's data covers it, so
  // FFH can come back only if the image is cleared first.
  image.set8(0x0016, 0x12);
  RecordingReporter out;
  PromCalculation(o, prod, image, out);
  EXPECT_EQ(image.get8(0x0016), 0xFF);
  EXPECT_EQ(image.get8(0x06E0), 0xFF);  // the identity section is never written
  EXPECT_EQ(image.sum(), 0x00);
}

TEST(PromImageMap, PointersChecksumAndBounds) {
  PromImage p;
  p.setPointer(0x0100, 0x010C);
  EXPECT_EQ(At(p, 0x0100, 2), (ByteRun{0xC1, 0x0C}));
  EXPECT_EQ(p.pointerTarget(0x0100), 0x010C);
  p.set16be(0x02A0, 0x1280);
  EXPECT_EQ(At(p, 0x02A0, 2), (ByteRun{0x12, 0x80}));
  // Writes past the end are dropped, reads give FFH.
  p.set8(PromSize, 0x00);
  p.set16be(PromSize - 1, 0x1234);
  // The word straddles the end: its high byte 12H lands in the last byte and the low byte 34H is
  // dropped.
  EXPECT_EQ(p.get8(PromSize - 1), 0x12);
  EXPECT_EQ(p.get8(PromSize + 5), 0xFF);
  // All FFH: with 0002H taken as 00H the other 2047 bytes FFH sum to 01H mod 256, so the check
  // byte is FFH (and 2048 x FFH sum to 00H); storing twice is stable.
  PromImage cleared;
  StoreChecksum(cleared);
  EXPECT_EQ(cleared.get8(0x0002), 0xFF);
  // FFH to 01H adds 2 mod 256, so the other bytes now sum to 03H and the check byte becomes FDH.
  // The second store gives the same value only because the old check byte is left out of the sum.
  cleared.set8(0x0010, 0x01);
  StoreChecksum(cleared);
  const std::uint8_t once = cleared.get8(0x0002);
  StoreChecksum(cleared);
  EXPECT_EQ(cleared.get8(0x0002), once);
  EXPECT_EQ(cleared.sum(), 0x00);
}

}  // namespace
}  // namespace fp::test
