// The virtual serial line, PC side against the device side, over a real socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

#include "serial/SerialLine.h"
#include "serial/VirtualLine.h"

using plat::VirtualLineDevice;
using plat::VirtualLineEvent;
namespace modem = plat::modem;

namespace {

// Names must stay short: a Unix socket address holds only about a hundred characters, and one test
// below copies the path into it without a length check.
std::string SocketPath() {
  static int n = 0;
  return "/tmp/rzn-vline-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".sock";
}

// A device listening with the given lines and a PC side connected to it.
struct Wire {
  std::string path = SocketPath();
  VirtualLineDevice dev;
  std::unique_ptr<plat::SerialLine> pc;

  // Opening waits for the device's modem lines, so it runs on a second thread while this one
  // accepts. Doing both in turn on one thread would fail. A constructor cannot use ASSERT, so each
  // test checks pc itself before using it.
  explicit Wire(std::uint8_t deviceLines = 0) {
    EXPECT_TRUE(dev.listen(path)) << dev.error();
    // Set before accept, so that the first message to the PC already carries these lines.
    dev.setModemStatus(deviceLines);
    auto opening = std::async(std::launch::async, [this] { return plat::OpenSerialLine("unix:" + path); });
    EXPECT_TRUE(dev.accept(2000)) << dev.error();
    auto r = opening.get();
    EXPECT_TRUE(r.line) << r.error;
    pc = std::move(r.line);
  }
};

TEST(VirtualLine, OpeningExchangesTheLinesOfBothSides) {
  Wire w(modem::DSR);
  ASSERT_TRUE(w.pc);
  // Needs no wait: opening does not succeed until the device's lines have come in.
  EXPECT_EQ(w.pc->modemStatus(), modem::DSR);
  // The PC announces its own lines on opening too, all down. Most tests take this event off the
  // queue before they look at anything else.
  EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Modem, 0}));
  EXPECT_EQ(w.dev.next(0).kind, VirtualLineEvent::Timeout);
}

TEST(VirtualLine, CarriesDataBothWays) {
  Wire w;
  ASSERT_TRUE(w.pc);
  w.dev.next(1000);  // the PC's first modem message
  // The set includes 0x00 and 0xFF, which must arrive as plain data and not as an end mark or a
  // negative result.
  const std::uint8_t out[] = {0x18, 0x1B, 0x00, 0xFF};
  ASSERT_TRUE(w.pc->write(out, sizeof out));
  for (std::uint8_t b : out) EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Data, b}));

  EXPECT_FALSE(w.pc->dataReady());
  // -1 means that no byte came within the time given; a lost line gives -2 instead.
  EXPECT_EQ(w.pc->read(0), -1);
  ASSERT_TRUE(w.dev.send({0x3F, 0x3E}));
  EXPECT_TRUE(w.pc->waitEvent(1000));
  EXPECT_TRUE(w.pc->dataReady());
  EXPECT_EQ(w.pc->read(1000), 0x3F);
  EXPECT_EQ(w.pc->read(1000), 0x3E);
  EXPECT_EQ(w.pc->read(10), -1);
  EXPECT_TRUE(w.pc->txEmpty());
}

TEST(VirtualLine, SendsTheLineParameterByteOnEverySetUp) {
  Wire w;
  ASSERT_TRUE(w.pc);
  w.dev.next(1000);
  // -1 stands for "no line message yet", which no parameter byte can be mistaken for.
  EXPECT_EQ(w.dev.lineParams(), -1);
  ASSERT_TRUE(w.pc->setLine(0xA7));
  // The same value again still sends a message, unlike modem control, where a repeat sends
  // nothing.
  ASSERT_TRUE(w.pc->setLine(0xA7));
  EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Line, 0xA7}));
  EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Line, 0xA7}));
  EXPECT_EQ(w.dev.lineParams(), 0xA7);
  EXPECT_EQ(w.dev.lineFormat().text(), "2400 8N2");
}

TEST(VirtualLine, ModemMessagesGoOnlyOnAChangeAndCarryOnlyTheirOwnLines) {
  Wire w;
  ASSERT_TRUE(w.pc);
  w.dev.next(1000);
  // Three calls make two messages: DTR goes out, its repeat is dropped, and 0xFF is cut down to
  // DTR and RTS, which is a change again.
  w.pc->setModemControl(modem::DTR);
  w.pc->setModemControl(modem::DTR);
  w.pc->setModemControl(0xFF);  // only DTR and RTS leave the PC
  EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Modem, modem::DTR}));
  EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Modem, modem::DTR | modem::RTS}));
  EXPECT_EQ(w.dev.next(20).kind, VirtualLineEvent::Timeout);
  EXPECT_EQ(w.dev.pcModemControl(), modem::DTR | modem::RTS);

  // With nothing new from the device the wait runs out. The change of lines below ends it although
  // no data byte has come.
  EXPECT_FALSE(w.pc->waitEvent(10));
  w.dev.setModemStatus(modem::CTS | modem::DSR);
  EXPECT_TRUE(w.pc->waitEvent(1000));
  EXPECT_EQ(w.pc->modemStatus(), modem::CTS | modem::DSR);
}

TEST(VirtualLine, ModemChangesAndBytesAreSeenInTheOrderSent) {
  Wire w;
  ASSERT_TRUE(w.pc);
  // Raise CTS, send the lead byte, drop CTS: all at once on the socket.
  w.dev.setModemStatus(modem::CTS);
  w.dev.send(0x61);
  w.dev.setModemStatus(0);
  w.dev.send(0xE1);
  // The device writes each message to the socket before its call returns: all four are there.
  ASSERT_TRUE(w.pc->waitEvent(1000));
  // CTS still reads as up although its drop is already waiting in the socket: a change counts only
  // after the bytes sent before it have been read. Reading 0x61 lets the drop through, so the next
  // status is 0.
  EXPECT_EQ(w.pc->modemStatus(), modem::CTS);
  EXPECT_EQ(w.pc->read(1000), 0x61);
  EXPECT_EQ(w.pc->modemStatus(), 0);
  EXPECT_EQ(w.pc->read(1000), 0xE1);
}

TEST(VirtualLine, MessagesOfUnknownKindAreSkipped) {
  Wire w(modem::DSR);
  ASSERT_TRUE(w.pc);
  w.dev.sendRaw('X', 0x44);
  w.dev.sendRaw('L', 0xFB);  // a line message is the PC's to send
  w.dev.send(0x21);
  // A single read passes over both foreign messages and returns the data byte behind them. The
  // status check after it shows that neither touched the modem lines.
  EXPECT_EQ(w.pc->read(1000), 0x21);
  EXPECT_EQ(w.pc->modemStatus(), modem::DSR);

  // And the device side skips what it does not know as well.
  w.dev.next(1000);
  // Both bytes are payload. Each comes out as its own Data event, so the value of a byte cannot
  // alter how the device reads the message.
  std::uint8_t odd[] = {'D', 0x05};
  w.pc->write(odd, 2);
  EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Data, 'D'}));
  EXPECT_EQ(w.dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Data, 0x05}));
}

TEST(VirtualLine, TheEndOfTheConnectionIsSeenOnBothSides) {
  Wire w(modem::CTS | modem::DSR);
  ASSERT_TRUE(w.pc);
  w.dev.send(0x21);
  w.dev.hangUp();
  EXPECT_EQ(w.pc->read(1000), 0x21);  // what came before the end is still read
  EXPECT_EQ(w.pc->read(1000), -2);
  EXPECT_TRUE(w.pc->lost());
  EXPECT_FALSE(w.pc->waitEvent(1000));
  // CTS and DSR were up until the end; a lost line reports all its inputs as down.
  EXPECT_EQ(w.pc->modemStatus(), 0);
  EXPECT_FALSE(w.pc->write(0x21));
  EXPECT_FALSE(w.pc->error().empty());

  // The other direction, on a fresh wire: here the PC closes, and the device still gets the modem
  // message sent earlier before it sees Closed.
  Wire w2;
  ASSERT_TRUE(w2.pc);
  w2.pc.reset();
  w2.dev.next(1000);  // the PC's first modem message
  EXPECT_EQ(w2.dev.next(1000).kind, VirtualLineEvent::Closed);
}

TEST(VirtualLine, APortWithoutSimulatorIsNotOpenable) {
  auto r = plat::OpenSerialLine("unix:/tmp/rzn-no-such-simulator.sock");
  EXPECT_FALSE(r.line);
  EXPECT_NE(r.error.find("cannot connect"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("rzn-no-such-simulator"), std::string::npos) << r.error;
}

TEST(VirtualLine, ADeviceThatNeverSendsItsLinesIsNotOpenable) {
  std::string path = SocketPath();
  // A bare socket takes the place of VirtualLineDevice, so that nobody ever sends the modem lines.
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Listening is enough for a connect to succeed; no accept is needed.
  ASSERT_EQ(::listen(s, 1), 0);
  auto r = plat::OpenVirtualLine(path);  // connects into the backlog, then waits one second
  EXPECT_FALSE(r.line);
  EXPECT_NE(r.error.find("modem lines"), std::string::npos) << r.error;
  ::close(s);
  ::unlink(path.c_str());
}

TEST(VirtualLine, PacedBytesTakeTheirTimeOnTheWire) {
  Wire w;
  ASSERT_TRUE(w.pc);
  w.pc->setLine(0xFB);  // 9600 8E1: 11 bits, about 1.15 ms a byte
  while (w.dev.lineParams() < 0) w.dev.next(1000);
  // The line message has to be in first, since the time per byte follows from the line parameters.
  w.dev.setPacing(true);
  auto start = std::chrono::steady_clock::now();
  w.dev.send(std::vector<std::uint8_t>(40, 0x55));
  auto took = std::chrono::steady_clock::now() - start;
  // Forty bytes have 39 full gaps between them, 39 * 1145 = 44655 microseconds. Only the lower
  // bound is tested, as a busy machine may take longer. The time is taken around send, which
  // therefore has to wait out the pacing itself.
  EXPECT_GE(took, std::chrono::microseconds(39 * 1145));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(w.pc->read(1000), 0x55);
}

// From the top, three bits give the speed, two the parity, one the stop bits and two the word
// length. 0xA7 is 101 00 1 11: 2400, none, 2 stop bits, 8 data bits. The character length adds the
// start bit: 1 + 8 + 0 + 2 = 11, and for 5E2 1 + 5 + 1 + 2 = 9.
TEST(LineParams, DecodeAsTheBiosDoes) {
  struct Case {
    std::uint8_t params;
    const char* text;
    int bitsPerChar;
  } cases[] = {
      {0xFB, "9600 8E1", 11}, {0xA7, "2400 8N2", 11}, {0xAB, "2400 8O1", 11},
      {0x03, "110 8N1", 10},  {0xE3, "9600 8N1", 10}, {0x1C, "110 5E2", 9},
  };
  for (const auto& c : cases) {
    auto f = plat::DecodeLineParams(c.params);
    EXPECT_EQ(f.text(), c.text) << int(c.params);
    EXPECT_EQ(f.bitsPerChar(), c.bitsPerChar) << int(c.params);
  }
  // 11 bits at 9600 baud take 1145.83 microseconds, rounded to 1146.
  EXPECT_EQ(plat::DecodeLineParams(0xFB).charMicros(), 1146);
}

}  // namespace

namespace {

TEST(VirtualLine, TheDeviceServesOneConnectionAfterAnother) {
  std::string path = SocketPath();
  VirtualLineDevice dev;
  ASSERT_TRUE(dev.listen(path));
  EXPECT_FALSE(dev.accept(0));  // nobody there yet
  // The same listening device takes both connections. Each one starts afresh with the PC's modem
  // message, and Closed must be reported before the next accept.
  for (int run = 0; run < 2; ++run) {
    auto opening = std::async(std::launch::async, [&] { return plat::OpenVirtualLine(path); });
    ASSERT_TRUE(dev.accept(2000)) << dev.error();
    auto r = opening.get();
    ASSERT_TRUE(r.line) << r.error;
    EXPECT_EQ(dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Modem, 0}));
    r.line->write(static_cast<std::uint8_t>(run));
    EXPECT_EQ(dev.next(1000), (VirtualLineEvent{VirtualLineEvent::Data, static_cast<std::uint8_t>(run)}));
    r.line.reset();
    EXPECT_EQ(dev.next(1000).kind, VirtualLineEvent::Closed);
  }
}

TEST(VirtualLine, ListeningRefusesToReplaceAFileThatIsNoSocket) {
  std::string path = SocketPath();
  { std::FILE* f = std::fopen(path.c_str(), "w"); std::fclose(f); }
  VirtualLineDevice dev;
  // The path holds an ordinary empty file, so listen must fail and give its reason in error().
  EXPECT_FALSE(dev.listen(path));
  EXPECT_NE(dev.error().find("not a socket"), std::string::npos);
  ::unlink(path.c_str());
}

}  // namespace

namespace {

TEST(VirtualLine, RznTraceRecordsTheRun) {
  std::string trace = "/tmp/rzn-vline-trace-" + std::to_string(::getpid()) + ".txt";
  ::unlink(trace.c_str());
  ::setenv("RZN_TRACE", trace.c_str(), 1);
  {
    // The variable is read while the line is opened, so it is needed only during this
    // construction. It is unset right after, before an assertion can leave the test and pass it on
    // to later ones. The enclosing block closes the line before the file is read.
    Wire w(modem::DSR);
    ::unsetenv("RZN_TRACE");
    ASSERT_TRUE(w.pc);
    w.pc->write(0x18);
    w.dev.send(0x3F);
    EXPECT_EQ(w.pc->read(1000), 0x3F);
  }
  std::FILE* f = std::fopen(trace.c_str(), "r");
  ASSERT_TRUE(f);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  // Parts are searched for instead of comparing the whole text, because the stamps come from the
  // real clock here.
  EXPECT_NE(text.find("unix:/tmp/rzn-vline-"), std::string::npos) << text;
  EXPECT_NE(text.find(" in    DSR\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" tx    18\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" rx    3F\r\n"), std::string::npos) << text;
  ::unlink(trace.c_str());
}

}  // namespace
