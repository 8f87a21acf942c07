// The bus routine step by step: what it stores, what it sends and which modem control
// values it writes, for the exchanges the radio starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "burn/BusDriver.h"
#include "burn/Frame.h"

namespace {

using burn::BusDriver;
using burn::BusState;
using burn::DriverAction;
using burn::DriverActions;
using Bytes = std::vector<std::uint8_t>;

// Bits of the UART's modem status as lines() hands them over: bit 4 is CTS, bit 5 is DSR.
constexpr std::uint8_t CtsUp = 0x10, Down = 0x00, Dsr = 0x20;

// Drives the routine and keeps what it did as text: "M0B" a modem control write, "S21" a
// byte sent, "C" service_req cleared.
struct Routine {
  // The routine works on this state by reference, so a test can preset ring positions here and
  // read them back after each step.
  BusState s;
  BusDriver drv{s};
  std::vector<std::string> did;

  // Plays the part of the edge. The routine only lists its actions, so the modem control value and
  // service_req change here, in list order. "M" therefore records the value ApplyModem returns for
  // the state at that moment, not the operand in the action.
  void apply(DriverActions& out) {
    char buf[8];
    for (const DriverAction& a : out) {
      switch (a.kind) {
        case DriverAction::Kind::Send:
          std::snprintf(buf, sizeof buf, "S%02X", a.value);
          break;
        case DriverAction::Kind::Modem:
          std::snprintf(buf, sizeof buf, "M%02X", burn::ApplyModem(s, a.op, a.value));
          break;
        case DriverAction::Kind::ClearServiceReq:
          s.service_req = 0;
          std::snprintf(buf, sizeof buf, "C");
          break;
      }
      did.push_back(buf);
    }
    out.clear();
  }
  void lines(std::uint8_t st) {
    DriverActions out;
    drv.modem(st, out);
    apply(out);
  }
  // Each byte gets its own action list, applied before the next byte goes in, so the routine sees
  // the state its earlier actions left.
  void bytes(const Bytes& bs) {
    for (std::uint8_t b : bs) {
      DriverActions out;
      drv.byte(b, out);
      apply(out);
    }
  }
  void timeout() {
    DriverActions out;
    drv.timeout(out);
    apply(out);
  }
  // The radio owns the bus for these bytes, then releases it.
  void radioSends(const Bytes& bs) {
    lines(CtsUp);
    bytes(bs);
    lines(Down);
  }
  // Stops before `to`, so equal positions give an empty result. Stepping with NextRx lets a range
  // run over the end of the ring.
  Bytes ring(std::uint16_t from, std::uint16_t to) const {
    Bytes r;
    for (std::uint16_t p = from; p != to; p = BusState::NextRx(p)) r.push_back(s.ringbuffer[p]);
    return r;
  }
  // A frame waiting in the transmit ring as h_txcomm leaves it.
  void queueTx(const Bytes& wire) {
    // The count byte goes first and is not part of what is sent: the five bytes 61 20 01 01 BE
    // take six places. The modem control value is stored directly, so no "M" entry appears in
    // `did` for the request.
    std::uint16_t p = s.p_txskriv;
    s.tx_buffer[p] = static_cast<std::uint8_t>(wire.size());
    p = BusState::NextTx(p);
    for (std::uint8_t b : wire) {
      s.tx_buffer[p] = b;
      p = BusState::NextTx(p);
    }
    s.p_txskriv = p;
    s.service_req = 0xFF;
    s.modem_control = burn::mcr::Request;
  }
};

using Did = std::vector<std::string>;

// The high half of 20 announces two data bytes and the low half is type 0. The check byte is the
// complement of the XOR of all bytes before it: 61^20^01^01 is 41, which gives BE. The ring keeps
// count, type and data without the lead and check bytes, hence four places.
TEST(BusDriver, GoodFrameBecomesVisibleAndIsAcknowledgedAfterCtsDrops) {
  Routine r;
  r.lines(CtsUp);
  r.bytes({0x61, 0x20, 0x01, 0x01});
  EXPECT_EQ(r.did, (Did{"M0B"}));  // DTR and RTS up once the data are in
  EXPECT_TRUE(r.s.rxEmpty()) << "nothing visible before the check byte";
  r.bytes({0xBE});
  EXPECT_EQ(r.did, (Did{"M0B"})) << "the answer waits for CTS to drop";
  EXPECT_EQ(r.drv.awaiting(), burn::Await::CtsDrop);
  r.lines(Down);
  EXPECT_EQ(r.did, (Did{"M0B", "S21", "M08"}));
  EXPECT_EQ(r.s.p_skriv, 4);
  EXPECT_EQ(r.ring(0, 4), (Bytes{2, 0, 0x01, 0x01}));
  EXPECT_EQ(r.drv.awaiting(), burn::Await::Entry);
}

// BF is one bit away from the right check BE. The bytes were already stored behind p_skriv1, so
// that position has to fall back to p_skriv, or the repeated frame would land after the bad one.
TEST(BusDriver, BadCheckIsDroppedAnsweredA100AndTheRepeatedFrameTaken) {
  Routine r;
  r.radioSends({0x61, 0x20, 0x01, 0x01, 0xBF});
  EXPECT_EQ(r.did, (Did{"M0B", "SA1", "S00", "M08"}));
  EXPECT_EQ(r.s.p_skriv, 0);
  EXPECT_EQ(r.s.p_skriv1, 0);
  EXPECT_EQ(r.drv.awaiting(), burn::Await::Byte) << "the repeated frame is awaited without CTS";
  r.did.clear();
  r.bytes({0x61, 0x20, 0x01, 0x01, 0xBE});
  r.lines(Down);
  EXPECT_EQ(r.did, (Did{"M0B", "S21", "M08"}));
  EXPECT_EQ(r.ring(0, r.s.p_skriv), (Bytes{2, 0, 0x01, 0x01}));
}

// Count 0 and type 5 are still stored, so a reader can step from record to record by count plus
// two.
TEST(BusDriver, FrameWithoutDataTakesTwoRingBytes) {
  Routine r;
  r.radioSends(burn::BuildFrame(5, {}));
  EXPECT_EQ(r.ring(0, r.s.p_skriv), (Bytes{0, 5}));
  EXPECT_EQ(r.did, (Did{"M0B", "S21", "M08"}));
}

// The first frame fills places 0 to 3, so `at` is 4. The request, type 4 with first data byte 04,
// moves p_laes from 0 to 4, and the unread frame before it is skipped.
TEST(BusDriver, CodeplugRequestMovesTheReadPositionToItsFrame) {
  Routine r;
  r.radioSends(burn::BuildFrame(0, Bytes{0x01, 0x02}));  // unread before the request
  const std::uint16_t at = r.s.p_skriv;
  EXPECT_EQ(r.s.codeplug_req, 0);
  r.radioSends(burn::BuildFrame(4, Bytes{0x04, 0x1E, 0x02}));
  EXPECT_EQ(r.s.codeplug_req, 1);
  EXPECT_EQ(r.s.p_laes, at);
  EXPECT_EQ(r.ring(r.s.p_laes, r.s.p_skriv), (Bytes{3, 4, 0x04, 0x1E, 0x02}));
}

// Flipping one bit of the check byte must leave both the flag and p_laes alone, since moving the
// read position would lose unread frames for a request that was never received whole.
TEST(BusDriver, CodeplugRequestWithBadCheckRaisesNoFlag) {
  Routine r;
  Bytes f = burn::BuildFrame(4, Bytes{0x04, 0x00, 0x0D});
  f.back() ^= 1;
  r.radioSends(f);
  EXPECT_EQ(r.s.codeplug_req, 0);
  EXPECT_EQ(r.s.p_laes, 0);
}

// With no request pending DTR goes up alone first (09) and RTS joins it (0B). The tests that queue
// a frame see no 09, as their stored modem control value already holds the request.
TEST(BusDriver, GrantWithNothingWaitingIsAnswered21) {
  Routine r;
  r.radioSends({0xE1});
  EXPECT_EQ(r.did, (Did{"M09", "M0B", "S21", "M08"}));
  EXPECT_EQ(r.s.service_req, 0);
}

// p_send moves past the frame to p_txskriv, while p_send1 stays at its count byte so that the same
// frame can be sent again on A1 00.
TEST(BusDriver, GrantSendsTheWaitingFrameAndClearsTheRequest) {
  Routine r;
  r.queueTx({0x61, 0x20, 0x01, 0x01, 0xBE});
  r.lines(CtsUp);
  r.bytes({0xE1});
  EXPECT_TRUE(r.did.empty()) << "nothing is sent while the radio holds CTS";
  r.lines(Down);
  EXPECT_EQ(r.did, (Did{"M0B", "S61", "S20", "S01", "S01", "SBE", "M0B", "C", "M08"}));
  EXPECT_EQ(r.s.p_send, r.s.p_txskriv);
  EXPECT_EQ(r.s.p_send1, 0);
}

// Two rounds show that a resend leaves p_send1 where it was. Only 00 after A1 asks for the frame;
// 01 gets a plain 21.
TEST(BusDriver, A100SendsTheLastFrameAgainEveryTime) {
  Routine r;
  const Bytes f = burn::BuildFrame(4, Bytes{0x08, 0xC0, 0x10, 1, 2, 3, 4, 5, 6, 7, 8});
  r.queueTx(f);
  r.radioSends({0xE1});
  Did again{"M0B"};
  for (std::uint8_t b : f) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "S%02X", b);
    again.push_back(buf);
  }
  // Unlike a grant, a resend has no second 0B and no "C", because it does not touch the service
  // request.
  again.push_back("M08");
  for (int i = 0; i < 2; ++i) {
    r.did.clear();
    r.radioSends({0xA1, 0x00});
    EXPECT_EQ(r.did, again) << "resend " << i + 1;
  }
  r.did.clear();
  r.radioSends({0xA1, 0x01});
  EXPECT_EQ(r.did, (Did{"M0B", "S21", "M08"}));
  r.did.clear();
  r.radioSends({0x21, 0x33});  // an acknowledgement and a stray byte: nothing to do
  EXPECT_TRUE(r.did.empty());
}

// The frame goes out twice here, once for A1 00 and once for the grant. If the resend moved p_send
// or cleared service_req, the grant would find nothing waiting.
TEST(BusDriver, A100BeforeAnyGrantLeavesTheWaitingFrameForTheGrant) {
  Routine r;
  const Bytes f = burn::BuildFrame(4, Bytes{0x02});
  r.queueTx(f);
  r.radioSends({0xA1, 0x00});  // p_send1 is still at the waiting frame: it goes out
  EXPECT_EQ(r.s.p_send, 0) << "a resend does not take the waiting frame for sent";
  EXPECT_EQ(r.s.service_req, 0xFF);
  r.did.clear();
  r.radioSends({0xE1});
  Did grant{"M0B"};
  for (std::uint8_t b : f) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "S%02X", b);
    grant.push_back(buf);
  }
  grant.insert(grant.end(), {"M0B", "C", "M08"});
  EXPECT_EQ(r.did, grant) << "the grant sends the frame that waits";
  EXPECT_EQ(r.s.p_send, r.s.p_txskriv);
}

// The closing value is 09 instead of 08: RTS drops but DTR stays up, because DTR is what asks the
// radio for the bus.
TEST(BusDriver, AnsweringTheRadioKeepsDtrUpWhileAFrameWaits) {
  Routine r;
  r.queueTx(burn::BuildFrame(4, Bytes{0x02}));
  r.radioSends(burn::BuildFrame(4, Bytes{0x04, 0x00, 0x0D}));
  EXPECT_EQ(r.did, (Did{"M0B", "S21", "M09"})) << "the service request must survive the exchange";
  r.did.clear();
  r.radioSends({0xA1, 0x01});
  EXPECT_EQ(r.did.back(), "M09");
}

// All positions of a ring are set to the same place, which makes it empty just before its end.
TEST(BusDriver, BothRingsWrapFromTheirLastByteToTheFirst) {
  Routine r;
  const std::uint16_t nearEnd = BusState::p_buffer_slut - 1;
  r.s.p_skriv1 = r.s.p_skriv = r.s.p_laes = nearEnd;
  r.radioSends(burn::BuildFrame(4, Bytes{0x09, 0xC0, 0x00}));
  EXPECT_EQ(r.s.p_skriv, 3);  // 5 bytes from the second-to-last: 1998 1999 0 1 2
  EXPECT_EQ(r.ring(nearEnd, r.s.p_skriv), (Bytes{3, 4, 0x09, 0xC0, 0x00}));

  // Count byte and five wire bytes start at the third place from the end, so three fit there and
  // three go to places 0 to 2, leaving p_txskriv at 3.
  const std::uint16_t txNearEnd = BusState::p_txbuffer_slut - 2;
  r.s.p_txskriv = r.s.p_send = r.s.p_send1 = txNearEnd;
  const Bytes f = burn::BuildFrame(0, Bytes{0x01, 0x01});
  r.queueTx(f);
  EXPECT_EQ(r.s.p_txskriv, 6 - 3);
  r.did.clear();
  r.radioSends({0xE1});
  EXPECT_EQ(r.did, (Did{"M0B", "S61", "S20", "S01", "S01", "SBE", "M0B", "C", "M08"}));
  EXPECT_EQ(r.s.p_send, r.s.p_txskriv);
}

// 30 announces three data bytes but only one comes, so the bound runs out inside the frame. The
// second routine has a complete frame without data and its right check, 9E, and runs out while CTS
// stays up. The two faults tell these cases apart.
TEST(BusDriver, ABoundThatRunsOutGivesUpTheExchangeAndSaysWhat) {
  Routine r;
  r.lines(CtsUp);
  r.bytes({0x61, 0x30, 0x04});
  r.timeout();
  EXPECT_EQ(r.s.fault, burn::LinkFault::FrameByte);
  EXPECT_EQ(r.s.p_skriv1, r.s.p_skriv) << "the partial frame is dropped";
  EXPECT_EQ(r.drv.awaiting(), burn::Await::Entry);
  EXPECT_EQ(r.did.back(), "M08");

  Routine stuck;
  stuck.radioSends({});
  stuck.lines(CtsUp);
  stuck.bytes({0x61, 0x00, static_cast<std::uint8_t>(~0x61)});
  EXPECT_EQ(stuck.drv.awaiting(), burn::Await::CtsDrop);
  stuck.timeout();
  EXPECT_EQ(stuck.s.fault, burn::LinkFault::CtsDrop);
}

// CTS going up and down with no byte between must bring the routine back to Entry, ready for the
// next exchange.
TEST(BusDriver, CtsPulseWithoutALeadByteIsNoFault) {
  Routine r;
  r.radioSends({});
  EXPECT_EQ(r.drv.awaiting(), burn::Await::Entry);
  EXPECT_EQ(r.s.fault, burn::LinkFault::None);
}

// Low DSR alone is no fault; it is the change to high that reports the radio as off.
TEST(BusDriver, DsrRisingWhileLiveMeansTheRadioWasSwitchedOff) {
  Routine r;
  r.lines(Down);
  EXPECT_EQ(r.s.fault, burn::LinkFault::None);
  r.lines(Dsr);
  EXPECT_EQ(r.s.fault, burn::LinkFault::RadioOff);
}

}  // namespace
