// The serial port module on a scripted line, and once on the virtual serial line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <future>

#include "console/ComPorts.h"
#include "serial/VirtualLine.h"
#include "tests/serial/ScriptedLine.h"

namespace {

using con::ComPorts;
namespace comflag = con::comflag;

// A scripted line that reports its output lines when the module lets it go.
struct ObservedLine : test::ScriptedLine {
  // Points into the fixture, because the value must still be readable after the line itself is
  // destroyed.
  int* linesAtClose;
  explicit ObservedLine(int* at) : linesAtClose(at) {}
  ~ObservedLine() override { *linesAtClose = outputLines; }
};

// The members stand in an order that matters. com owns the open line and is destroyed before
// linesAtClose, c and hm, so the destructor of the line can still write linesAtClose. The pointer
// line does not own anything and is valid only until the port is closed.
struct Fixture {
  plat::HeadlessMachine hm;
  con::Console c{hm.machine};
  test::ScriptedLine* line = nullptr;  // the line of port 0 while it is open
  // Starts at -1 so that "not closed yet" can be told from "closed with all output lines off",
  // which is 0.
  int linesAtClose = -1;
  int opened = 0;
  // Stands in for the opening of a real device. The raw pointer is taken before the move, since l
  // is empty afterwards, and opened counts how often the module asks for a line.
  ComPorts com{c, [this](int) {
                 ++opened;
                 auto l = std::make_unique<ObservedLine>(&linesAtClose);
                 line = l.get();
                 return plat::OpenResult{std::move(l), {}};
               }};
  std::vector<std::uint8_t> ring = std::vector<std::uint8_t>(512);

  // ASSERT_EQ leaves only this function when it fails; the calling test goes on.
  void open() { ASSERT_EQ(com.comopen(0, ring), 0); }
  // n bytes from the other side: first, first + 1 ...; or all 'A', which is neither XON nor XOFF.
  void arrive(std::size_t n, std::uint8_t first) {
    // The value wraps after 255, so a long run also contains 0x11 and 0x13. Use it only while
    // XON/XOFF handling is off, otherwise those bytes are taken as signals.
    for (std::size_t i = 0; i < n; ++i) line->received.push_back(static_cast<std::uint8_t>(first + i));
  }
  void arrive(std::size_t n) { line->received.insert(line->received.end(), n, 'A'); }
  std::size_t count(std::uint8_t b) { return static_cast<std::size_t>(std::count(line->sent.begin(), line->sent.end(), b)); }
};

TEST(ComPorts, OpeningTwiceGivesMinusOne) {
  Fixture f;
  f.open();
  // The second opening is refused before a new line is asked for, so opened stays at 1 and the
  // first line stays in use.
  EXPECT_EQ(f.com.comopen(0, f.ring), -1);
  EXPECT_EQ(f.opened, 1);
  EXPECT_EQ(f.com.comflags(0), comflag::Open);
  EXPECT_EQ(f.line->outputLines, plat::modem::DTR | plat::modem::RTS);
  f.com.comclose(0);
  EXPECT_EQ(f.linesAtClose, 0);  // DTR and RTS dropped, then the line let go
  f.com.comclose(0);             // closing a closed port changes nothing
  EXPECT_EQ(f.com.comopen(0, f.ring), 0);
  EXPECT_EQ(f.opened, 2);
}

TEST(ComPorts, APortThatCannotBeOpenedSaysWhy) {
  plat::HeadlessMachine hm;
  con::Console c{hm.machine};
  ComPorts com{c, [](int) { return plat::OpenResult{nullptr, "/dev/ttyS0: no such device"}; }};
  std::vector<std::uint8_t> ring(512);
  // -2 is a failed opening, -1 a port already open. The reason comes from the opener's result, and
  // the port then behaves as closed: nothing to read, not ready to send, and no program end.
  EXPECT_EQ(com.comopen(0, ring), -2);
  EXPECT_EQ(com.comerror(0), "/dev/ttyS0: no such device");
  EXPECT_EQ(com.comflags(0), 0);
  EXPECT_FALSE(com.comrdy(0));
  EXPECT_EQ(com.comgetc(0), -1);
  EXPECT_FALSE(com.comtxrdy(0));
}

TEST(ComPorts, APortNumberOtherThanZeroOrOneEndsTheProgram) {
  Fixture f;
  // 2 and -1 lie just outside the valid ports on either side. The error arrives as a ProgramExit
  // exception, after its message was written on the screen.
  for (int port : {2, -1}) {
    try {
      f.com.comrdy(port);
      FAIL() << port;
    } catch (const plat::ProgramExit& e) {
      EXPECT_EQ(e.code, con::err::BadPort);
    }
  }
  EXPECT_NE(f.hm.machine.screen.rowTrimmed(0).find("Untrapped error : SyLongJmp (20)"), std::string::npos);
}

// The top three bits choose the rate: A7H and ABH both begin with 101 and give 2400. The divisor
// is 115200 divided by the rate, so 2400 gives 48 and 110 gives 1047 with the fraction dropped.
// The low five bits give the format: 00111 is 8N2, 01011 is 8O1.
TEST(ComPorts, LineParameterBytes) {
  const struct {
    std::uint8_t params;
    int divisor;
    const char* format;
  } cases[] = {
      {0xA7, 48, "2400 8N2"}, {0xAB, 48, "2400 8O1"}, {0x03, 1047, "110 8N1"},
      {0x23, 768, "150 8N1"}, {0xFB, 12, "9600 8E1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComPorts::comdivisor(c.params), c.divisor) << int(c.params);
    EXPECT_EQ(plat::DecodeLineParams(c.params).text(), c.format) << int(c.params);
  }
  Fixture f;
  EXPECT_TRUE(f.com.comsetup(0, 0xAB));  // before the opening: applied at the opening
  f.open();
  EXPECT_TRUE(f.com.comsetup(0, 0xA7));
  EXPECT_EQ(f.line->setups, (std::vector<std::uint8_t>{0xAB, 0xA7}));
}

TEST(ComPorts, WithoutXonXoffHandlingXonAndXoffAreStoredLikeOtherBytes) {
  Fixture f;
  f.open();
  f.line->received = {0x11, 0x13, 0x3E};
  EXPECT_TRUE(f.com.comrdy(0));
  EXPECT_EQ(f.com.comgetc(0), 0x11);
  EXPECT_EQ(f.com.comgetc(0), 0x13);
  EXPECT_EQ(f.com.comgetc(0), 0x3E);
  EXPECT_EQ(f.com.comgetc(0), -1);
  EXPECT_FALSE(f.com.comrdy(0));
  // The 0x13 read above did not hold the sending either.
  EXPECT_TRUE(f.com.comtxrdy(0));
}

TEST(ComPorts, WithXonXoffHandlingTheOtherSideHoldsAndReleasesSending) {
  Fixture f;
  f.open();
  f.com.comflow(0, true);
  f.line->received = {0x13};
  // No read comes before this call: comtxrdy itself takes in the bytes that have arrived, and so
  // meets the XOFF.
  EXPECT_FALSE(f.com.comtxrdy(0));
  EXPECT_TRUE(f.com.comflags(0) & comflag::Held);
  EXPECT_FALSE(f.com.comrdy(0));  // not stored
  // The XON releases the sending and is swallowed; the A behind it goes into the ring.
  f.line->received = {0x11, 'A'};
  EXPECT_TRUE(f.com.comtxrdy(0));
  EXPECT_EQ(f.com.comgetc(0), 'A');
  EXPECT_EQ(f.com.comgetc(0), -1);

  // Being released is not enough, the transmitter must be empty as well.
  f.line->transmitterEmpty = false;
  EXPECT_FALSE(f.com.comtxrdy(0));
}

// The marks are three quarters and one quarter of the ring. 383 bytes send nothing and the 384th
// sends XOFF. Reading down to 129 sends nothing, and the next read leaves 128 and sends XON.
TEST(ComPorts, XoffAt384AndXonAt128InA512ByteRing) {
  Fixture f;
  f.open();
  f.com.comflow(0, true);
  f.arrive(383);
  // Called for its side effect: it moves the bytes from the line into the ring, and the fill level
  // is checked on the way.
  f.com.comrdy(0);
  EXPECT_EQ(f.count(con::XOFF), 0u);
  f.arrive(1);
  f.com.comrdy(0);
  EXPECT_EQ(f.line->sent, (std::vector<std::uint8_t>{con::XOFF}));
  EXPECT_TRUE(f.com.comflags(0) & comflag::XoffSent);
  f.arrive(20);  // the other side may still send a few; no second XOFF
  // 383 + 1 + 20 = 404 bytes are waiting, so 275 reads leave 129.
  for (int i = 0; i < 404 - 129; ++i) f.com.comgetc(0);
  EXPECT_EQ(f.count(con::XON), 0u);  // 129 waiting
  f.com.comgetc(0);
  EXPECT_EQ(f.line->sent, (std::vector<std::uint8_t>{con::XOFF, con::XON}));
  EXPECT_FALSE(f.com.comflags(0) & comflag::XoffSent);
}

TEST(ComPorts, SwitchingXonXoffOffPaysTheOwedXon) {
  Fixture f;
  f.open();
  f.com.comflow(0, true);
  f.line->received = {0x13};
  f.arrive(400);
  f.com.comrdy(0);
  EXPECT_EQ(f.com.comflags(0), comflag::Open | comflag::XonXoff | comflag::XoffSent | comflag::Held);
  // The other side was stopped by an XOFF and would wait on without an XON. It is sent although
  // 400 bytes, far above 128, are still in the ring. The hold from the other side ends too, as no
  // XON would be recognised any more.
  f.com.comflow(0, false);
  EXPECT_EQ(f.line->sent, (std::vector<std::uint8_t>{con::XOFF, con::XON}));
  EXPECT_EQ(f.com.comflags(0), comflag::Open);
}

TEST(ComPorts, The512thByteDropsTheOldest) {
  Fixture f;
  f.open();
  // A ring of 512 holds 511 bytes, so this fills it without loss.
  f.arrive(511, 1);
  f.com.comrdy(0);
  EXPECT_FALSE(f.com.comflags(0) & comflag::Overrun);
  f.arrive(1);
  f.com.comrdy(0);
  EXPECT_TRUE(f.com.comflags(0) & comflag::Overrun);
  // The count goes on until -1, not until 0, because the wrapped byte values include 0. n leaves
  // out the first byte, hence n + 1 below.
  int n = 0, first = f.com.comgetc(0);
  while (f.com.comgetc(0) >= 0) ++n;
  EXPECT_EQ(first, 2);  // byte 1 was lost
  EXPECT_EQ(n + 1, 511);
  f.com.comflush(0);
  EXPECT_FALSE(f.com.comflags(0) & comflag::Overrun);
}

TEST(ComPorts, FlushEmptiesTheRingAndWhatTheLineHolds) {
  Fixture f;
  f.open();
  f.arrive(10);
  f.com.comrdy(0);
  // Ten bytes are already in the ring and these five still wait in the line, so the flush has to
  // clear both places.
  f.arrive(5);
  f.com.comflush(0);
  EXPECT_FALSE(f.com.comrdy(0));
  f.arrive(1, 0x3E);
  EXPECT_EQ(f.com.comgetc(0), 0x3E);
}

TEST(ComPorts, BytesArriveWhileTheProgramSleeps) {
  Fixture f;
  f.open();
  f.com.comflow(0, true);
  f.arrive(400);
  // No port function is called between the arrival and the checks, so the wait of the console must
  // fetch the bytes itself. 400 is above the mark of 384, hence the XOFF.
  f.c.sywait(1);
  EXPECT_EQ(f.line->sent, (std::vector<std::uint8_t>{con::XOFF}));  // sent from within the wait
  EXPECT_TRUE(f.line->received.empty());
}

TEST(ComPorts, SendingAndItsWaits) {
  Fixture f;
  f.open();
  EXPECT_TRUE(f.com.computc(0, 0x18));
  EXPECT_EQ(f.line->sent, (std::vector<std::uint8_t>{0x18}));

  f.com.comflow(0, true);
  f.line->received = {0x13};
  const auto before = f.hm.clock.nowMs();
  // computc first takes in the XOFF, then waits for an XON that does not come. The byte is given
  // up and not sent later: sent still holds just the 0x18.
  EXPECT_FALSE(f.com.computc(0, 0x1B));  // held by XOFF: gives up after its bound
  EXPECT_GE(f.hm.clock.nowMs() - before, static_cast<std::uint64_t>(ComPorts::PutTimeoutMs));
  EXPECT_EQ(f.com.comerror(0), "no XON from the other side");
  EXPECT_EQ(f.line->sent.size(), 1u);

  f.line->gone = true;
  EXPECT_FALSE(f.com.computc(0, 0x1B));
}

TEST(ComPorts, StatusIsLineStatusAndModemStatus) {
  Fixture f;
  f.open();
  f.line->inputLines = plat::modem::DSR | plat::modem::CTS;
  // The high byte is the line status, 60H while the transmitter is empty. The low byte is the
  // modem status, CTS 10H plus DSR 20H.
  EXPECT_EQ(f.com.comstatus(0), 0x6030);
  f.line->transmitterEmpty = false;
  EXPECT_EQ(f.com.comstatus(0), 0x0030);
}

TEST(ComPorts, WaitingForAByteSleepsAndEndsWithTheTime) {
  Fixture f;
  f.open();
  EXPECT_FALSE(f.com.comwait(0, 50));
  EXPECT_GE(f.hm.clock.slept(), 50u);
  f.arrive(1, '>');
  // comwait reports the byte without taking it, so the following comgetc still gets it.
  EXPECT_TRUE(f.com.comwait(0, 50));
  EXPECT_EQ(f.com.comgetc(0), '>');
}

TEST(ComPorts, OverTheVirtualSerialLine) {
  const std::string path = "/tmp/rzn-com-" + std::to_string(::getpid()) + ".sock";
  plat::VirtualLineDevice box;
  ASSERT_TRUE(box.listen(path)) << box.error();
  plat::ScriptedKeyboard keys;
  plat::RealClock clock;
  plat::RecordingSpeaker speaker;
  plat::Machine machine(keys, clock, speaker);
  con::Console c(machine);
  ComPorts com(c, [&](int) { return plat::OpenSerialLine("unix:" + path); });
  std::vector<std::uint8_t> ring(512);

  // Opening and accepting are two ends of one connection, so the opening runs in a second thread.
  // opening.get() ends that thread's work before com is used here again. Should the accept fail,
  // the future's destructor waits for the thread while com and ring still exist.
  auto opening = std::async(std::launch::async, [&] { return com.comopen(0, ring); });
  ASSERT_TRUE(box.accept(2000)) << box.error();
  ASSERT_EQ(opening.get(), 0) << com.comerror(0);
  ASSERT_TRUE(com.comsetup(0, 0xAB));
  ASSERT_TRUE(com.computc(0, 0x18));

  using Ev = plat::VirtualLineEvent;
  // The order is part of the check: lines down, DTR and RTS up, the parameters, then the data
  // byte.
  EXPECT_EQ(box.next(1000), (Ev{Ev::Modem, 0}));
  EXPECT_EQ(box.next(1000), (Ev{Ev::Modem, plat::modem::DTR | plat::modem::RTS}));
  EXPECT_EQ(box.next(1000), (Ev{Ev::Line, 0xAB}));
  EXPECT_EQ(box.next(1000), (Ev{Ev::Data, 0x18}));

  box.send('?');
  EXPECT_TRUE(com.comwait(0, 2000));
  EXPECT_EQ(com.comgetc(0), '?');

  // The lines drop before the connection ends, so the box sees a modem event first and Closed
  // last.
  com.comclose(0);
  EXPECT_EQ(box.next(1000), (Ev{Ev::Modem, 0}));
  EXPECT_EQ(box.next(1000).kind, Ev::Closed);
}

}  // namespace
