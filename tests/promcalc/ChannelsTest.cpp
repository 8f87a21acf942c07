// The channel definition and the synthesizer section, against divider values worked out by
// hand from the formulas (stored frequency = entered value + 0.1 Hz).
#include <gtest/gtest.h>

#include <string>

#include "CalcFixture.h"
#include "promcalc/PromCalculation.h"

namespace fp::test {
namespace {

using Kind = RecordingReporter::Kind;

// Type 114, 151.0 MHz both ways. Receive: band row 7, s = 196.0000001 MHz, raster 1
// (6.25 kHz), P = 64, X / P = 490.00000025: N = 490 (1EAH), A = 0. Transmit: row 7,
// X / P = 377.50000025: N = 377 (179H), A = 32.
TEST(Channels, WorkedExample) {
  ChannelRun r(OneChannelOrder("RZN6114S25CxL", 151.0, 151.0));
  EXPECT_EQ(r.synth(0), (ByteRun{0x71, 0xEA, 0x01, 0x71, 0x79, 0x41}));
  EXPECT_EQ(At(r.image, 0x0100, 12),
            (ByteRun{0xC1, 0x0C, 0xC2, 0xA0, 0x00, 0x01, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00}));
  EXPECT_EQ(r.entry(1), (ByteRun{0x01, 0x00, 0xFF, 0x00}));
  EXPECT_EQ(At(r.image, 0x02A0, 4), (ByteRun{0x12, 0x80, 0x17, 0x20}));
  EXPECT_EQ(r.synth(1), ByteRun(6, 0xFF));  // one channel, one entry
  EXPECT_EQ(r.image.get8(0x0026), 0xFF);    // only the alternative crystal writes it here
  EXPECT_TRUE(r.out.asked.empty());
  EXPECT_EQ(r.out.lines, (std::vector<std::string>{"- CHANNEL DEFINITION", "  Reference-Xtal:   7.400000"}));
}

TEST(Channels, ProgressOnTheStatusRow) {
  OrderRecord o = OneChannelOrder("RZN6112S25CxL", 151.0, 151.0);
  SetChannel(o, 2, "2", 152.0, 152.0);
  SetChannel(o, 3, "3", 151.0, 151.0);
  ChannelRun r(o);
  EXPECT_EQ(r.out.statuses(),
            (std::vector<std::string>{" preparing info-tables ...", "Selfquietingtest...", "2", "3",
                                      "1", "2", "3", " synthesizer-calculations ...", "1", "2", ""}));
}

// 150.0 MHz entered lies above the boundary once stored: receive row 7, not 6 (and 149.3 on
// the transmit side, row 7, not 6). Receive X / P = 487.50000025: N = 487 (1E7H), A = 32.
// Transmit 149.3: X / P = 373.25000025: N = 373 (175H), A = 16.
TEST(Channels, BandBoundaryBelongsToTheRowAbove) {
  ChannelRun r(OneChannelOrder("RZN6112S25CxL", 150.0, 149.3));
  EXPECT_EQ(r.synth(0), (ByteRun{0x71, 0xE7, 0x41, 0x71, 0x75, 0x21}));
  EXPECT_EQ(BandIndex(r.ctx, 150.0 + FrequencyOffset, Side::Receive), 7);
  EXPECT_EQ(BandIndex(r.ctx, 150.0, Side::Receive), 6);
  EXPECT_EQ(BandIndex(r.ctx, 136.0, Side::Receive), 0);  // row 0 takes its low end
  EXPECT_EQ(BandIndex(r.ctx, 174.0, Side::Transmit), 15);
  EXPECT_TRUE(r.out.asked.empty());
}

// 140.4875 MHz is a listed self-quieting frequency of band '1' (no crystal harmonic within
// 12.5 kHz: 76 x 1.85 = 140.6 MHz).
TEST(Channels, ListedSelfQuietingFrequencyAsksForTheCrystal) {
  const char* question = "Always Selfquieting! Take what?   (S)td / (A)lternative";
  {
    ChannelRun r(OneChannelOrder("RZN6112S25CxL", 140.4875, 140.4875), "A");
    EXPECT_EQ(r.out.asked, (std::vector<std::string>{question}));
    EXPECT_DOUBLE_EQ(r.ctx.RefCrystal, 7.375);
    EXPECT_EQ(r.image.get8(0x0026), 0x01);
    EXPECT_EQ(At(r.image, 0x02A0, 4), (ByteRun{0x12, 0x70, 0x17, 0x0C}));
    EXPECT_EQ(r.out.lines.back(), "  Reference-Xtal:   7.375000");
  }
  {
    ChannelRun r(OneChannelOrder("RZN6112S25CxL", 140.4875, 140.4875), "S");
    EXPECT_EQ(r.out.asked, (std::vector<std::string>{question}));
    EXPECT_DOUBLE_EQ(r.ctx.RefCrystal, 7.4);
    EXPECT_EQ(r.image.get8(0x0026), 0xFF);
    EXPECT_EQ(At(r.image, 0x02A0, 4), (ByteRun{0x12, 0x80, 0x17, 0x20}));
  }
  // The question comes once, whatever number of channels is marked; any key but A keeps 7.4.
  OrderRecord o = OneChannelOrder("RZN6112S25CxL", 140.4875, 140.4875);
  SetChannel(o, 2, "2", 149.85, 149.85);  // 81 x 7.4 / 4 MHz
  ChannelRun r(o, "X");
  EXPECT_EQ(r.out.asked, (std::vector<std::string>{question}));
  EXPECT_DOUBLE_EQ(r.ctx.RefCrystal, 7.4);
}

TEST(Channels, CrystalHarmonicOnAReceiveChannelAsks) {
  // 81 x 1.85 MHz = 149.85 MHz, 10 kHz inside the 12.5 kHz window of spacing '2'.
  ChannelRun r(OneChannelOrder("RZN6112S25CxL", 149.86, 149.86), "A");
  EXPECT_EQ(r.out.asked.size(), 1u);
  EXPECT_EQ(r.image.get8(0x0026), 0x01);
  // With spacing '4' (7 kHz) the same channel is clear.
  ChannelRun clear(OneChannelOrder("RZN6114S25CxL", 149.86, 149.86));
  EXPECT_TRUE(clear.out.asked.empty());
}

// Type 664: one raster of 3.125 kHz, prescaler 128, no raster check. Receive 450.0 MHz:
// s = (450.0000001 - 45) / 2, X / P = 506.250000125: N = 506 (1FAH), A = 32, band 66 row 12.
// Transmit: s = 225.00000005, X / P = 562.500000125: N = 562 (232H), A = 64, row 11.
TEST(Channels, Type664) {
  OrderRecord o = OneChannelOrder("RZN6664S25CxL", 450.0, 450.0);
  SetChannel(o, 2, "2", 450.001, 450.001);  // on no 3.125 kHz step, and no warning
  ChannelRun r(o);
  EXPECT_EQ(r.synth(0), (ByteRun{0xC1, 0xFA, 0x41, 0xB2, 0x32, 0x81}));
  EXPECT_EQ(At(r.image, 0x02A0, 4), (ByteRun{0x25, 0x00, 0x00, 0x00}));
  EXPECT_EQ(r.entry(2)[1], 0x01);
  EXPECT_TRUE(r.out.asked.empty());
}

// Type 113 (spacing digit '3') on the 5 kHz raster: raster 2, control bit 3 set. Receive
// 150.005 MHz: X / P = 195.0050001 / 0.005 / 64 = 609.39062531: N = 609 (261H), A = 25.
// Transmit: X / P = 468.76562531: N = 468 (1D4H), A = 49.
TEST(Channels, Type113OnTheFiveKilohertzRaster) {
  ChannelRun r(OneChannelOrder("RZN6113S25CxL", 150.005, 150.005));
  EXPECT_EQ(r.synth(0), (ByteRun{0x7A, 0x61, 0x33, 0x79, 0xD4, 0x63}));
  EXPECT_TRUE(r.out.asked.empty());
  // Spacing '3' takes raster 2 even for a frequency on both rasters, and the type's raster
  // even for one only on the other raster.
  EXPECT_EQ(RasterSelect(r.ctx, 150.0 + FrequencyOffset), 1);
  ChannelRun r2(OneChannelOrder("RZN6112S25CxL", 150.005, 150.005));
  EXPECT_EQ(RasterSelect(r2.ctx, 150.005 + FrequencyOffset), 0);
}

// 150.001 MHz: fractions 0.16 (6.25 kHz) and 0.2 (5 kHz): the warning, and raster 1 with the
// smaller fraction. X / P = 195.0010001 / 0.00625 / 64 = 487.50250025: N = 487, A = 32.
TEST(Channels, FrequencyOnNeitherRaster) {
  ChannelRun r(OneChannelOrder("RZN6113S25CxL", 150.001, 150.0));
  EXPECT_EQ(r.out.asked, (std::vector<std::string>{"WARNING:  Channelfrequency not in raster!"}));
  EXPECT_EQ(At(r.image, img::synth::Entry(0), 3), (ByteRun{0x71, 0xE7, 0x41}));
  // The transmit half, on both rasters, takes raster 2 of spacing '3': 150.0000001 / 0.005 /
  // 64 = 468.75000031: N = 468 (1D4H), A = 48.
  EXPECT_EQ(At(r.image, img::synth::Entry(0) + 3, 3), (ByteRun{0x79, 0xD4, 0x61}));
  // Nearer the 5 kHz raster: 150.0058 gives the fractions 0.928 and 0.16, so raster 2.
  EXPECT_EQ(RasterSelect(r.ctx, 150.0058 + FrequencyOffset), 1);
}

TEST(Channels, SharedFrequencyPairsShareATechnicalNumber) {
  OrderRecord o = OneChannelOrder("RZN6112S25CxL", 151.0, 151.0);
  SetChannel(o, 2, "12", 152.0, 151.5);
  SetChannel(o, 3, "3", 151.0, 151.0);   // as channel 1
  SetChannel(o, 4, "4", 151.5, 152.0);   // the pair of channel 2 swapped: a pair of its own
  SetChannel(o, 6, "6", 160.0, 160.0);   // after the unused slot 5: not part of the image
  ChannelSlot& c2 = o.Channel(2);
  c2.SPS = 2;
  c2.PLG = true;
  c2.POW = true;
  ChannelRun r(o);
  EXPECT_EQ(r.image.get8(0x0104), 0x02);  // a two-character channel number
  EXPECT_EQ(r.image.get8(0x0105), 0x04);
  EXPECT_EQ(r.entry(1), (ByteRun{0x01, 0x00, 0xFF, 0x00}));
  EXPECT_EQ(r.entry(2), (ByteRun{0x0C, 0x01, 0xFF, 0xC2}));
  EXPECT_EQ(r.entry(3), (ByteRun{0x03, 0x00, 0xFF, 0x00}));
  EXPECT_EQ(r.entry(4), (ByteRun{0x04, 0x02, 0xFF, 0x00}));
  EXPECT_EQ(r.entry(5), ByteRun(4, 0xFF));
  EXPECT_EQ(r.order.Channel(3).TNo, 0);
  EXPECT_EQ(r.order.Channel(4).TNo, 2);
  EXPECT_NE(r.synth(2), ByteRun(6, 0xFF));
  EXPECT_EQ(r.synth(3), ByteRun(6, 0xFF));
  // Channel 2's entry: receive 152.0 (row 7), transmit 151.5 (row 8).
  EXPECT_EQ(r.synth(1)[0] >> 4, 7);
  EXPECT_EQ(r.synth(1)[3] >> 4, 8);
}

TEST(Channels, ChannelNumberDigits) {
  ChannelRun one(OneChannelOrder("RZN6112S25CxL", 151.0, 151.0));
  EXPECT_EQ(one.image.get8(0x0104), 0x00);
  OrderRecord o = OneChannelOrder("RZN6112S25CxL", 151.0, 151.0);
  SetChannel(o, 2, "9", 151.0, 151.0);
  ChannelRun two(o);
  EXPECT_EQ(two.image.get8(0x0104), 0x01);
  EXPECT_EQ(two.image.get8(0x0105), 0x02);
}

// 163 x 11.13 / 12 MHz = 151.1825 MHz, 2.5 kHz from the channel.
TEST(Channels, ClockHarmonicSetsTheChannelFlag) {
  OrderRecord o = OneChannelOrder("RZN6112S25CxL", 151.18, 151.18);
  SetChannel(o, 2, "2", 151.165, 151.165);  // 17.5 kHz away, outside the 12.5 kHz window
  ChannelRun r(o);
  EXPECT_EQ(r.entry(1)[3], 0x20);
  EXPECT_TRUE(ClockHarmonicOnChannel(r.ctx, 1));
  EXPECT_EQ(r.entry(2)[3], 0x00);
}

TEST(Channels, Band77TakesOptionAForTransmitAndOptionBForReceive) {
  // Transmit 200.0 MHz with OptA "H": row 5 of the H table (row 12 of the L table); receive
  // 200.0 MHz with OptB "L": row 12 of the L table.
  OrderRecord o = OneChannelOrder("RZN6772S25CxL", 200.0, 200.0);
  o.OptA = "H";
  o.OptB = "L";
  ChannelRun r(o);
  EXPECT_EQ(r.synth(0)[0] >> 4, 12);
  EXPECT_EQ(r.synth(0)[3] >> 4, 5);

  // A transmit option that is neither L nor H: the message once, index 0 on that side.
  OrderRecord wrong = OneChannelOrder("RZN6772S25CxL", 200.0, 200.0);
  wrong.OptA = "0";
  wrong.OptB = "H";
  ChannelRun w(wrong);
  EXPECT_EQ(w.out.asked, (std::vector<std::string>{"ERROR: wrong Options!"}));
  EXPECT_EQ(w.synth(0)[3] >> 4, 0);
  EXPECT_EQ(w.synth(0)[0] >> 4, 5);
}

TEST(Channels, TheChannelScreensBand77ExampleComputesWithoutBandErrors) {
  // RZN6772S25CxL, A "L", B "H": the channel screen takes transmit 174 to 210 MHz and receive
  // 190 to 225 MHz; the whole calculation finds every frequency in its table.
  OrderRecord o;
  o.TYP = "RZN6772S25CxL";
  o.OptA = "L";
  o.OptB = "H";
  SetChannel(o, 1, "1", 190.5, 175.0);  // rx: H row 0; tx: L row 0
  SetChannel(o, 2, "2", 220.0, 200.0);  // rx: H row 14; tx: L row 12
  SetChannel(o, 3, "3", 224.9, 209.9);  // rx: H row 15; tx: L row 15
  ProductionData prod;
  PromImage image;
  RecordingReporter out;
  PromCalculation(o, prod, image, out);
  for (const std::string& m : out.asked) {
    EXPECT_EQ(m.find("Band-Range"), std::string::npos) << m;
    EXPECT_EQ(m.find("wrong Options"), std::string::npos) << m;
  }
  const int rxRow[] = {0, 14, 15}, txRow[] = {0, 12, 15};
  for (int t = 0; t < 3; ++t) {
    const ByteRun e = At(image, img::synth::Entry(t), img::synth::EntrySize);
    EXPECT_EQ(e[0] >> 4, rxRow[t]) << "technical number " << t;
    EXPECT_EQ(e[3] >> 4, txRow[t]) << "technical number " << t;
  }
}

TEST(Channels, FrequencyOutsideTheBandAndDividersOutOfLimits) {
  // 500 MHz on a band-11 type: no band row (index 0), and N = 545 / 0.00625 / 64 = 1362.5.
  ChannelRun r(OneChannelOrder("RZN6112S25CxL", 500.0, 151.0));
  EXPECT_EQ(r.out.asked, (std::vector<std::string>{"ERROR:  Frequency not in any Band-Range !!!",
                                                   "ERROR:  N or A out of limits!"}));
  // The bytes are written all the same: N = 1362 (552H), A = 32.
  EXPECT_EQ(At(r.image, img::synth::Entry(0), 3), (ByteRun{0x01, 0x52, 0x41}));
}

TEST(Channels, NinetyNineDistinctChannelsFillBothTables) {
  OrderRecord o;
  for (int c = 1; c <= 99; ++c) SetChannel(o, c, std::to_string(c), 150.0 + 0.025 * c, 150.0 + 0.025 * c);
  ChannelRun r(o);
  EXPECT_EQ(r.image.get8(0x0104), 0x02);
  EXPECT_EQ(r.image.get8(0x0105), 0x63);
  EXPECT_EQ(r.entry(99), (ByteRun{0x63, 0x62, 0xFF, r.entry(99)[3]}));
  EXPECT_EQ(At(r.image, 0x0298, 8), ByteRun(8, 0xFF));
  EXPECT_NE(r.synth(98), ByteRun(6, 0xFF));
  EXPECT_EQ(At(r.image, 0x04F6, 10), ByteRun(10, 0xFF));
  EXPECT_EQ(r.order.Channel(99).TNo, 98);
}

TEST(Channels, NoChannel) {
  ChannelRun r(OrderRecord{});
  EXPECT_EQ(r.image.get8(0x0105), 0x00);
  EXPECT_EQ(r.synth(0), ByteRun(6, 0xFF));
  EXPECT_EQ(r.entry(1), ByteRun(4, 0xFF));
}

TEST(Channels, BadFrequenciesStayInsideTheImage) {
  OrderRecord o = OneChannelOrder("RZN6112S25CxL", 1e300, -1e300);
  o.Channel(1).CHF = "X";
  ChannelRun r(o);
  EXPECT_EQ(r.out.valuErrs, 1);
  EXPECT_EQ(r.entry(1)[0], 0x00);
  EXPECT_FALSE(r.out.asked.empty());
}

}  // namespace
}  // namespace fp::test
