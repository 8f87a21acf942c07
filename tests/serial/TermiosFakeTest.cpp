// The termios backend against a fake device: what it asks of the system, what it makes of the
// answers, and that its waits block instead of spinning.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/serial/FakeSerialCalls.h"

namespace {

using test::FakeSerialCalls;
namespace modem = plat::modem;

// The device is declared before the open result, so it is destroyed after it: closing the line
// still makes calls on the device.
struct Opened {
  FakeSerialCalls dev;
  plat::OpenResult r;

  explicit Opened(std::function<void(FakeSerialCalls&)> prepare = {}) {
    // The device has to be prepared before the line is opened, because opening already reads its
    // lock, terminal and modem line answers. An empty function is skipped; calling one would
    // throw.
    if (prepare) prepare(dev);
    r = plat::OpenTermiosLine("/dev/ttyUSB0", dev);
  }
  plat::SerialLine& line() { return *r.line; }
};

TEST(TermiosBackend, OpensForExclusiveUseWithoutTakingTheTerminalAndDropsDtrAndRts) {
  Opened o;
  ASSERT_TRUE(o.r.line) << o.r.error;
  EXPECT_EQ(o.dev.openFlags, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_TRUE(o.dev.exclusive);
  EXPECT_EQ(o.dev.lockOperation, LOCK_EX | LOCK_NB);
  // The fake starts with both outputs raised, so this holds only if the backend dropped them.
  EXPECT_EQ(o.dev.outputBits & (TIOCM_DTR | TIOCM_RTS), 0);
  o.r.line.reset();
  EXPECT_FALSE(o.dev.exclusive);
  EXPECT_TRUE(o.dev.closed);
}

// The parameter byte packs speed, parity, stop bits and data bits from the top down. 0xAB is 101
// 01 0 11 in binary: 2400 baud, odd parity, one stop bit, eight data bits. 0xA7 differs in its
// middle bits, 00 1, for no parity and two stop bits.
TEST(TermiosBackend, SetsTheLineExactlyAsAsked) {
  struct Case {
    std::uint8_t params;
    speed_t speed;
    tcflag_t cflag;  // of CSIZE | PARENB | PARODD | CSTOPB
  } cases[] = {
      {0xFB, B9600, CS8 | PARENB},           // 9600 8E1, the service bus
      {0xA7, B2400, CS8 | CSTOPB},           // 2400 8N2, PONTO II
      {0xAB, B2400, CS8 | PARENB | PARODD},  // 2400 8O1, PONTO III
  };
  for (const auto& c : cases) {
    Opened o;
    ASSERT_TRUE(o.r.line) << o.r.error;
    ASSERT_TRUE(o.line().setLine(c.params)) << o.line().error();
    const termios& t = o.dev.settings;
    EXPECT_EQ(cfgetospeed(&t), c.speed) << int(c.params);
    EXPECT_EQ(cfgetispeed(&t), c.speed) << int(c.params);
    // All four fields are masked in, so a stop bit or parity bit left over from other settings
    // fails the test as well.
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.cflag) << int(c.params);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
    // HUPCL would drop the modem lines on the last close, and CRTSCTS would hand RTS to the
    // driver, while here the program sets it.
    EXPECT_EQ(t.c_cflag & (HUPCL | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // With both at zero a read() returns at once with what is there; the waiting is done in
    // poll().
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }
}

TEST(TermiosBackend, ASettingReadBackDifferentIsRefusedWithWhatTheDeviceRuns) {
  Opened o([](FakeSerialCalls& d) { d.dropsParity = true; });
  ASSERT_TRUE(o.r.line) << o.r.error;
  // 8N2 has no parity to lose, so the same device accepts it. 8O1 comes back without PARENB and
  // PARODD, which reads as 8N1 in the message below.
  EXPECT_TRUE(o.line().setLine(0xA7));
  EXPECT_FALSE(o.line().setLine(0xAB));
  EXPECT_EQ(o.line().error(), "/dev/ttyUSB0: the line was set up as 2400 8O1, the device runs 2400 8N1");
}

TEST(TermiosBackend, RaisesAndDropsDtrAndRtsAsAskedAndReadsTheInputLines) {
  Opened o([](FakeSerialCalls& d) { d.setInputLines(TIOCM_DSR | TIOCM_CAR); });
  ASSERT_TRUE(o.r.line) << o.r.error;
  ASSERT_TRUE(o.line().setModemControl(modem::DTR));
  ASSERT_TRUE(o.line().setModemControl(modem::DTR | modem::RTS));
  ASSERT_TRUE(o.line().setModemControl(modem::RTS));
  ASSERT_TRUE(o.line().setModemControl(0));
  // Each call changes the outputs in one step: going from both lines to RTS alone leaves no entry
  // in between where both are down.
  EXPECT_EQ(o.dev.outputHistory,
            (std::vector<int>{0, TIOCM_DTR, TIOCM_DTR | TIOCM_RTS, TIOCM_RTS, 0}));  // 0: dropped at opening
  // The device's answer to TIOCMGET carries outputs and inputs together; the status must hold the
  // inputs alone, with TIOCM_CAR shown as DCD.
  EXPECT_EQ(o.line().modemStatus(), modem::DSR | modem::DCD);
}

TEST(TermiosBackend, ADeviceWithoutModemLinesSaysSoAndItsWaitsStillEnd) {
  Opened o([](FakeSerialCalls& d) { d.hasModemLines = false; });
  ASSERT_TRUE(o.r.line) << o.r.error;
  EXPECT_FALSE(o.line().setModemControl(modem::DTR | modem::RTS));
  // rfind() with position 0 matches at the start alone, so this tests a prefix and leaves the rest
  // of the message free.
  EXPECT_EQ(o.line().error().rfind("/dev/ttyUSB0 has no modem lines (DTR, RTS, CTS, DSR)", 0), 0u) << o.line().error();
  EXPECT_EQ(o.line().modemStatus(), 0);
  EXPECT_FALSE(o.line().waitEvent(500));
  // The fake clock shows that the full timeout was waited out, neither cut short nor exceeded.
  EXPECT_EQ(o.dev.nowMs(), 500u);
  EXPECT_LE(o.dev.polls, 3);  // one blocking wait, not a loop of short ones
}

TEST(TermiosBackend, ABusyOrLockedDeviceIsRefusedWithTheReason) {
  // The first and third cases fail in open() itself; the other two open the device and are turned
  // away by the lock or the terminal check.
  struct Case {
    std::function<void(FakeSerialCalls&)> prepare;
    const char* says;
  } cases[] = {
      {[](FakeSerialCalls& d) { d.openErrno = EBUSY; }, "/dev/ttyUSB0: busy, another program has it open"},
      {[](FakeSerialCalls& d) { d.lockedByOther = true; }, "/dev/ttyUSB0: in use by another program"},
      {[](FakeSerialCalls& d) { d.openErrno = ENOENT; }, "/dev/ttyUSB0: no such device"},
      {[](FakeSerialCalls& d) { d.isTty = false; }, "/dev/ttyUSB0: not a serial device"},
  };
  for (const auto& c : cases) {
    Opened o(c.prepare);
    EXPECT_FALSE(o.r.line);
    EXPECT_EQ(o.r.error.rfind(c.says, 0), 0u) << o.r.error;
  }
}

TEST(TermiosBackend, ADeviceThatVanishesEndsEveryWaitAtOnceWithTheLineGone) {
  Opened o;
  ASSERT_TRUE(o.r.line) << o.r.error;
  o.dev.at(50, [](FakeSerialCalls& d) { d.vanish(); });
  // The read starts at 0 ms and the device vanishes at 50, so the wait ends there and not at
  // 10000. The result is -2 for a lost line, where a plain timeout gives -1.
  EXPECT_EQ(o.line().read(10000), -2);
  EXPECT_EQ(o.dev.nowMs(), 50u);
  EXPECT_TRUE(o.line().lost());
  const std::string gone = "/dev/ttyUSB0: the serial line is gone (Input/output error; was the USB adapter pulled out";
  EXPECT_EQ(o.line().error().rfind(gone, 0), 0u) << o.line().error();
  EXPECT_FALSE(o.line().write(0x18));
  EXPECT_FALSE(o.line().setModemControl(modem::DTR));
  EXPECT_FALSE(o.line().setLine(0xA7));
  // The refused calls above must not replace the message: the first cause, the loss of the line,
  // is what the user needs to see.
  EXPECT_EQ(o.line().error().rfind(gone, 0), 0u) << o.line().error();
  EXPECT_FALSE(o.line().waitEvent(10000));
  EXPECT_EQ(o.line().modemStatus(), 0);
  // The clock has not moved since the loss, so the ten-second waitEvent() above returned without
  // waiting.
  EXPECT_EQ(o.dev.nowMs(), 50u);
}

TEST(TermiosBackend, ReadBlocksForItsTimeoutAndTakesBytesAsTheyCome) {
  Opened o;
  ASSERT_TRUE(o.r.line) << o.r.error;
  o.dev.at(300, [](FakeSerialCalls& d) { d.receive({0x3F, 0x0D}); });
  const int pollsBefore = o.dev.polls;
  // The timeout runs out at 100 ms, before the bytes arrive. The next read starts from there and
  // ends at 300, and the second byte came with the first, so a read with timeout 0 finds it.
  EXPECT_EQ(o.line().read(100), -1);
  EXPECT_EQ(o.dev.nowMs(), 100u);
  EXPECT_EQ(o.line().read(1000), 0x3F);
  EXPECT_EQ(o.dev.nowMs(), 300u);
  EXPECT_EQ(o.line().read(0), 0x0D);
  EXPECT_LE(o.dev.polls - pollsBefore, 6);
  ASSERT_TRUE(o.line().write(0x18));
  EXPECT_EQ(o.dev.sent, std::vector<std::uint8_t>{0x18});
}

TEST(TermiosBackend, WaitingForALineChangeLooksEveryFewMillisecondsWithoutTiocmiwait) {
  Opened o;
  ASSERT_TRUE(o.r.line) << o.r.error;
  // The helper thread finds TIOCMIWAIT refused and leaves the waiting to the line.
  while (o.dev.modemWaitsRefused == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The refusal is counted inside the call, before the helper thread has seen the result. This
  // pause gives it real time to act on it; the device's clock stands still meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  o.line().modemStatus();
  o.dev.at(30, [](FakeSerialCalls& d) { d.setInputLines(TIOCM_CTS); });
  const int pollsBefore = o.dev.polls;
  EXPECT_TRUE(o.line().waitEvent(1000));
  EXPECT_EQ(o.dev.nowMs(), 30u);
  // The change comes at 30 ms: 30 / 2 = 15 slices and the first look make 16 polls at most.
  EXPECT_LE(o.dev.polls - pollsBefore, 1 + 15);  // a look at what is there, then slices of 2 ms
  EXPECT_EQ(o.line().modemStatus(), modem::CTS);
}

TEST(TermiosBackend, WithTiocmiwaitAWaitSleepsInLongSlices) {
  // Now the helper thread blocks in waitModemChange() and watches the input lines, so the line
  // itself can poll far less often.
  Opened o([](FakeSerialCalls& d) { d.offersModemWait = true; });
  ASSERT_TRUE(o.r.line) << o.r.error;
  o.line().modemStatus();
  const int pollsBefore = o.dev.polls;
  EXPECT_FALSE(o.line().waitEvent(1000));
  EXPECT_EQ(o.dev.nowMs(), 1000u);
  // 1000 / 20 = 50 slices and the first look make 51 polls; slices of 2 ms would need about 500.
  EXPECT_LE(o.dev.polls - pollsBefore, 1 + 50);  // a look at what is there, then slices of 20 ms
  // Times are absolute on the device's clock, which stands at 1000 after the wait above, so this
  // change comes 10 ms later.
  o.dev.at(1010, [](FakeSerialCalls& d) { d.setInputLines(TIOCM_DSR); });
  EXPECT_TRUE(o.line().waitEvent(1000));
  EXPECT_EQ(o.line().modemStatus(), modem::DSR);
  o.r.line.reset();  // the helper thread in TIOCMIWAIT is woken and ends
  EXPECT_TRUE(o.dev.closed);
}

}  // namespace
