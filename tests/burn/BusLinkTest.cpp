// The program's side of the link: frame building into the transmit ring and the wait for the
// radio's grant, the display resets, and the delays on the clock.
#include <gtest/gtest.h>

#include <vector>

#include "burn/BusDriver.h"
#include "burn/BusLink.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An edge whose radio grants the bus at the first wait (or never), running the routine in
// place and keeping what it sent and the modem control values written.
struct GrantingEdge : burn::BusEdge {
  GrantingEdge(plat::FakeClock& c, bool willGrant) : clock(c), grants(willGrant) {}
  plat::FakeClock& clock;
  bool grants;
  // Null until start() hands over the state; until then waitChange() only runs the clock.
  burn::BusState* s = nullptr;
  Bytes sent;
  std::vector<std::uint8_t> modem;
  std::uint64_t n = 0;

  bool setLine(std::uint8_t) override { return true; }
  // Values written by the program's side share one list with those the routine causes in
  // waitChange(), so a test can check their order across both.
  bool writeModem(std::uint8_t v) override {
    modem.push_back(v);
    return true;
  }
  std::uint8_t modemStatus() override { return 0; }
  void waitLines(int) override {}
  void start(burn::BusState& st) override { s = &st; }
  void stop() override {}
  std::uint64_t changes() override { return n; }
  // Without a grant the clock jumps straight to the deadline, so a full bound costs no real time.
  // The deadline must not lie before the present time, as the unsigned difference would wrap.
  void waitChange(std::uint64_t, std::uint64_t deadline) override {
    if (!grants || !s) {
      clock.advance(deadline - clock.nowMs());
      return;
    }
    // A new routine on the shared state plays one whole grant: CTS up, E1, CTS down. Its actions
    // are carried out only after all three steps, and the clock does not move.
    burn::BusDriver drv(*s);
    burn::DriverActions out;
    drv.modem(0x10, out);
    drv.byte(0xE1, out);
    drv.modem(0x00, out);
    for (const auto& a : out) {
      if (a.kind == burn::DriverAction::Kind::Send) sent.push_back(a.value);
      if (a.kind == burn::DriverAction::Kind::ClearServiceReq) s->service_req = 0;
      if (a.kind == burn::DriverAction::Kind::Modem) modem.push_back(burn::ApplyModem(*s, a.op, a.value));
    }
    // The changed count is how a caller of changes() can tell that something happened during the
    // wait.
    ++n;
  }
};

// The first two modem values, 08 and 09, come from the program's side, and 0B, 0B, 08 from the
// granted exchange. The frame's five bytes plus the count byte put p_txskriv at 6.
TEST(BusLink, TxcommBuildsTheFrameAndWaitsForTheGrant) {
  plat::FakeClock clock;
  GrantingEdge edge(clock, true);
  burn::BusLink link(edge, clock);
  link.s.resetPositions();
  ASSERT_TRUE(link.hbusinit(1));
  link.install();
  link.hst_int(1);
  link.s.data_antal = 2;
  link.s.data_type = 0;
  link.s.command_data[0] = 0x01;
  link.s.command_data[1] = 0x01;
  ASSERT_TRUE(link.h_txcomm());
  EXPECT_EQ(edge.sent, (Bytes{0x61, 0x20, 0x01, 0x01, 0xBE}));
  EXPECT_EQ(edge.modem, (std::vector<std::uint8_t>{0x08, 0x09, 0x0B, 0x0B, 0x08}));
  EXPECT_EQ(link.s.service_req, 0);
  EXPECT_EQ(clock.slept(), 50u) << "hser_req pauses 50 ms after raising DTR";
  EXPECT_EQ(link.s.p_txskriv, 6);
  EXPECT_EQ(link.s.tx_buffer[0], 5) << "the count byte C = N + 3";
}

// The time is the 50 ms pause after the request plus the whole bound. service_req stays FF, so
// giving up the wait does not withdraw the request.
TEST(BusLink, AGrantThatNeverComesEndsTheWaitAtItsBound) {
  plat::FakeClock clock;
  GrantingEdge edge(clock, false);
  burn::BusLink link(edge, clock);
  link.install();
  link.hst_int(1);
  link.s.data_antal = 1;
  link.s.data_type = 4;
  link.s.command_data[0] = 0x02;
  EXPECT_FALSE(link.h_txcomm());
  EXPECT_EQ(clock.nowMs(), 50u + burn::BusLink::GrantBoundMs);
  EXPECT_EQ(link.s.service_req, 0xFF);
}

// Function 0 drops unread frames by moving p_laes up to p_skriv. Functions 2 and 3 fill with the
// characters '.' and '0', not zero bytes, and end the text with a zero at 16 and 14.
TEST(BusLink, DisplayResetsAndDroppingUnreadFrames) {
  burn::BusState s;
  s.p_skriv = 17;
  EXPECT_EQ(burn::hbusvdu0(s, 0), 0);
  EXPECT_EQ(s.p_laes, 17);
  burn::hbusvdu0(s, 2);
  EXPECT_EQ(std::string(s.display_buffer.begin(), s.display_buffer.begin() + 16), std::string(16, '.'));
  EXPECT_EQ(s.display_buffer[16], 0);
  EXPECT_EQ(s.cursor_pos, 0);
  burn::hbusvdu0(s, 3);
  EXPECT_EQ(std::string(s.led_buffer.begin(), s.led_buffer.begin() + 14), std::string(14, '0'));
  EXPECT_EQ(s.led_buffer[14], 0);
  EXPECT_EQ(burn::hbusvdu0(s, 7), 7);
}

// The check for 0 also covers speed(), which must not sleep on the clock itself.
TEST(BusLink, DelaysRunOnTheClock) {
  plat::FakeClock clock;
  burn::BusTiming t;
  burn::speed(t, clock);
  burn::milliseconds(t, 0);
  EXPECT_EQ(clock.slept(), 0u);
  burn::milliseconds(t, 3000);
  EXPECT_EQ(clock.slept(), 3000u);
}

}  // namespace
