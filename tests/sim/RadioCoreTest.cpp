// The simulated radio on its own: power, the line it insists on, grants, checks and PROM writes.
#include <gtest/gtest.h>

#include <string>

#include "sim/radiosim/RadioCore.h"

namespace {

using radiosim::Out;
using Bytes = std::vector<std::uint8_t>;

// A frame of the service bus as it goes on the wire, written out here rather than taken from
// burnunit, whose frames the radio is there to judge: lead 61H, header N * 16 + T, the N data
// bytes, and the check, NOT of the XOR of all bytes before it.
Bytes WireFrame(int type, const Bytes& data) {
  Bytes f = data;
  f.insert(f.begin(), {0x61, static_cast<std::uint8_t>(data.size() << 4 | static_cast<unsigned>(type))});
  std::uint8_t x = 0;
  for (std::uint8_t b : f) x ^= b;
  f.push_back(static_cast<std::uint8_t>(~x));
  return f;
}

// The PC's frame writing ABH to PROM 0010H: 61H 44H 08H C0H 10H ABH A9H.
const Bytes WriteAB{0x61, 0x44, 0x08, 0xC0, 0x10, 0xAB, 0xA9};

// What the radio sends up to `untilUs`, as text: "M30" modem status, "D61" a byte.
std::string Drain(radiosim::RadioCore& r, std::uint64_t untilUs) {
  std::string s;
  r.tick(untilUs);
  char buf[8];
  while (!r.output().empty() && r.output().front().atUs <= untilUs) {
    const Out o = r.output().front();
    r.output().pop_front();
    std::snprintf(buf, sizeof buf, "%s%c%02X", s.empty() ? "" : " ", o.kind == Out::Kind::Modem ? 'M' : 'D', o.value);
    s += buf;
    r.tick(untilUs);
  }
  return s;
}

TEST(RadioCore, IsOffUntilSwitchedOnAndTalksOnlyOnItsLine) {
  radiosim::RadioConfig cfg;
  cfg.powerOnUs = 1000;
  radiosim::RadioCore r(cfg);
  EXPECT_EQ(Drain(r, 0), "M20") << "DSR up: switched off";
  EXPECT_EQ(Drain(r, 1000), "M00");
  r.onLine(0xA7, 1000);
  r.onModem(0x01, 1000);
  EXPECT_EQ(Drain(r, 100'000), "") << "no grant on a line of 2400 bit/s";
  r.onLine(0xFB, 100'000);
  r.onModem(0x03, 100'000);
  EXPECT_EQ(Drain(r, 200'000), "") << "DTR with RTS is no service request";
  r.onModem(0x01, 200'000);
  EXPECT_EQ(Drain(r, 300'000), "M10 DE1 M00");
}

TEST(RadioCore, AnswersABadCheckWithA100AndStoresTheRepeatedWrite) {
  radiosim::RadioConfig cfg;
  cfg.powerOnUs = 0;
  radiosim::RadioCore r(cfg);
  EXPECT_EQ(Drain(r, 1000), "M20 M00");
  r.onLine(0xFB, 1000);
  r.onModem(0x01, 1000);
  EXPECT_EQ(Drain(r, 10'000), "M10 DE1 M00");
  Bytes f = WriteAB;
  f.back() ^= 0x01;
  r.onModem(0x03, 10'000);  // the PC sends with DTR and RTS up
  for (std::uint8_t b : f) r.onByte(b, 10'000);
  EXPECT_EQ(Drain(r, 20'000), "M10 DA1 D00 M00");
  f.back() ^= 0x01;
  for (std::uint8_t b : f) r.onByte(b, 20'000);
  r.onModem(0x00, 20'000);
  EXPECT_EQ(Drain(r, 30'000), "M10 D21 M00");
  EXPECT_EQ(r.prom()[0x10], 0xAB);
  EXPECT_EQ(r.stats().badChecksReceived, 1);
  EXPECT_EQ(r.stats().promWrites, 1);
}

TEST(RadioCore, TakesThePcsBytesOnlyWithDtrAndRtsUpAndTheBusReleased) {
  radiosim::RadioConfig cfg;
  cfg.powerOnUs = 0;
  cfg.pace = true;
  cfg.thinkUs = 0;
  radiosim::RadioCore r(cfg);
  r.onLine(0xFB, 0);
  r.onModem(0x01, 0);
  EXPECT_EQ(Drain(r, 0), "M20 M00 M10");  // the grant E1H is on the wire until 1145 us
  const Bytes f = WriteAB;
  for (std::uint8_t b : f) r.onByte(b, 1200);  // DTR alone: the box does not pass them on
  EXPECT_EQ(r.stats().lostOnBus, static_cast<int>(f.size()));
  r.onModem(0x03, 500);
  for (std::uint8_t b : f) r.onByte(b, 500);  // the radio still holds CTS
  EXPECT_EQ(r.stats().lostOnBus, 2 * static_cast<int>(f.size()));
  EXPECT_TRUE(r.stats().received.empty());
  EXPECT_EQ(Drain(r, 1145), "DE1 M00");
  for (std::uint8_t b : f) r.onByte(b, 1145);  // bus released, DTR and RTS up: taken
  ASSERT_EQ(r.stats().received.size(), 1u);
  EXPECT_EQ(r.prom()[0x10], 0xAB);
}

TEST(RadioCore, StartsFromAPromFileWhoseTypeAndOwnByteTheOptionsOverride) {
  struct Case {
    std::optional<std::uint8_t> type, c005;
    std::uint8_t wantType, want5;
  } cases[] = {{{}, {}, 0x3C, 0x5A}, {0x10, {}, 0x10, 0x5A}, {{}, 0x00, 0x3C, 0x00}};
  for (const Case& c : cases) {
    radiosim::RadioConfig cfg;
    cfg.prom = {0x3C, 0x80, 0x11, 0x22, 0x33, 0x5A, 0x44};
    cfg.promType = c.type;
    cfg.c005 = c.c005;
    radiosim::RadioCore r(cfg);
    EXPECT_EQ(r.prom()[0], c.wantType);
    EXPECT_EQ(r.prom()[5], c.want5);
    EXPECT_EQ(r.prom()[6], 0x44);
    EXPECT_EQ(r.prom()[7], 0xFF) << "past the file the PROM is blank";
  }
  radiosim::RadioCore blank(radiosim::RadioConfig{});
  EXPECT_EQ(blank.prom()[0], 0x00) << "without a file: a programmable PROM, C005H 00H";
  EXPECT_EQ(blank.prom()[5], 0x00);
  EXPECT_EQ(blank.prom()[1], 0xFF);
}

TEST(RadioCore, PacedBytesTakeElevenBitTimesAt9600) {
  radiosim::RadioConfig cfg;
  cfg.powerOnUs = 0;
  cfg.pace = true;
  cfg.thinkUs = 0;
  radiosim::RadioCore r(cfg);
  r.onLine(0xFB, 0);
  r.onModem(0x01, 0);
  EXPECT_EQ(Drain(r, 0), "M20 M00 M10");
  ASSERT_FALSE(r.output().empty());
  EXPECT_EQ(r.output().front().value, 0xE1);
  EXPECT_EQ(r.output().front().atUs, 1145u) << "the grant byte has left the line after 11 / 9600 s";
}

// The bytes of a wire frame as Drain shows them.
std::string Sent(const Bytes& frame) {
  std::string s;
  char buf[8];
  for (std::uint8_t b : frame) {
    std::snprintf(buf, sizeof buf, " D%02X", b);
    s += buf;
  }
  return s;
}

// A PROM read answered: by default the radio sends the answer and nothing the bus does not
// promise; with extras a poll A1H 01H (the PC answers 21H) and a frame of type 2 follow.
TEST(RadioCore, AnswersAReadWithWhatTheBusPromisesAndExtrasOnlyWhenAsked) {
  for (const bool extras : {false, true}) {
    radiosim::RadioConfig cfg;
    cfg.powerOnUs = 0;
    cfg.extras = extras;
    radiosim::RadioCore r(cfg);
    EXPECT_EQ(Drain(r, 1000), "M20 M00");
    r.onLine(0xFB, 1000);
    r.onModem(0x01, 1000);
    EXPECT_EQ(Drain(r, 10'000), "M10 DE1 M00");
    r.onModem(0x03, 10'000);
    for (std::uint8_t b : WireFrame(4, Bytes{0x07, 0xC0, 0x00, 0x08})) r.onByte(b, 10'000);
    r.onModem(0x00, 10'000);
    const Bytes answer = WireFrame(4, Bytes{0x09, 0xC0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF});
    EXPECT_EQ(Drain(r, 20'000), "M10 D21 M00 M10" + Sent(answer) + " M00");
    r.onModem(0x03, 20'000);
    r.onByte(0x21, 20'000);
    EXPECT_EQ(Drain(r, 30'000), extras ? "M10 DA1 D01 M00" : "") << "after the acknowledgement";
    if (extras) {
      r.onByte(0x21, 30'000);
      EXPECT_EQ(Drain(r, 40'000), "M10" + Sent(WireFrame(2, Bytes{0x00})) + " M00");
      EXPECT_EQ(r.stats().extrasSent, 2);
    }
  }
}

}  // namespace
