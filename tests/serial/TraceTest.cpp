// The line trace, on a scripted line, and the file it is written to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "serial/SerialTrace.h"
#include "tests/serial/ScriptedLine.h"

namespace {

// Binary mode and the unformatted copy keep CR LF as it stands, so tests can compare exact line
// ends. A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string TempPath(const char* what) {
  // The process id keeps parallel runs apart and the counter keeps calls within one run apart. A
  // leftover of the same name is removed because the trace appends and would keep the old text.
  static int n = 0;
  std::string path = "/tmp/rzn-trace-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + what;
  ::unlink(path.c_str());
  return path;
}

// A traced scripted line whose time stamps count up from 10:00:00.100.
struct Traced {
  std::string path;
  test::ScriptedLine* wire = nullptr;
  std::unique_ptr<plat::SerialLine> line;
  std::string error;
  // Each time stamp takes the next millisecond: tick 0 gives .100 and tick 9 gives .109. Expected
  // texts therefore also fix how many stamps were asked for.
  int tick = 0;

  // The clock lambda holds this, so a Traced must stay where it was built and not be copied or
  // moved.
  explicit Traced(std::string tracePath) : path(std::move(tracePath)) {
    auto inner = std::make_unique<test::ScriptedLine>();
    // The plain pointer is taken before the move hands over ownership. It serves to script the
    // line from outside and must not be used once line has been reset.
    wire = inner.get();
    // Set before the trace is laid over the line, so that the first input state recorded is DSR.
    wire->inputLines = plat::modem::DSR;
    line = plat::TraceSerialLine(std::move(inner), path, "COM1 unix:/tmp/radio", error, [this](bool withDate) {
      return std::string(withDate ? "2026-12-22 " : "") + "10:00:00." + std::to_string(100 + tick++);
    });
  }
  // This body runs before the members are destroyed, so the file is gone by the time line closes.
  // A test that wants to read the close line resets line first; one that wants to keep the file
  // clears path.
  ~Traced() { ::unlink(path.c_str()); }
};

TEST(SerialTrace, AppendsEveryByteAndEveryLineChangeWithTimeAndDirection) {
  const std::string path = TempPath(".txt");
  { std::ofstream(path) << "earlier run\r\n"; }
  Traced t(path);
  ASSERT_TRUE(t.line) << t.error;
  t.line->setLine(0xA7);
  t.line->setModemControl(plat::modem::DTR | plat::modem::RTS);
  const std::uint8_t out[] = {0x18, 0x1B};
  t.line->write(out, 2);
  t.wire->received.push_back(0x3F);
  // One byte and one input change wait together. The expected trace has the byte first (rx at
  // .106), then the change (in at .107), both ahead of the next out line.
  t.wire->inputLines = plat::modem::DSR | plat::modem::CTS;
  EXPECT_EQ(t.line->read(0), 0x3F);
  t.line->setModemControl(0);
  // Destroying the line writes the close entry, so this must come before the file is read.
  t.line.reset();

  EXPECT_EQ(ReadAll(path),
            "earlier run\r\n"
            "--- 2026-12-22 10:00:00.100 COM1 unix:/tmp/radio opened\r\n"
            "10:00:00.101 in    DSR\r\n"
            "10:00:00.102 set   A7 2400 8N2\r\n"
            "10:00:00.103 out   DTR RTS\r\n"
            "10:00:00.104 tx    18\r\n"
            "10:00:00.105 tx    1B\r\n"
            "10:00:00.106 rx    3F\r\n"
            "10:00:00.107 in    CTS DSR\r\n"
            "10:00:00.108 out   all down\r\n"
            "10:00:00.109 close\r\n");
}

TEST(SerialTrace, ARefusedLineChangeStandsAsRefusedAndTheLossOfTheLineIsNoted) {
  Traced t(TempPath(".txt"));
  ASSERT_TRUE(t.line) << t.error;
  // The wire now refuses modem control. The trace must still show which lines were asked for,
  // followed by the wire's own reason.
  t.wire->noModemLines = true;
  EXPECT_FALSE(t.line->setModemControl(plat::modem::DTR | plat::modem::RTS));
  t.wire->gone = true;
  EXPECT_EQ(t.line->read(0), -2);
  // The second read reports the loss again, yet the expected text has a single lost entry: the
  // loss is recorded once.
  EXPECT_EQ(t.line->read(0), -2);
  t.line.reset();
  EXPECT_EQ(ReadAll(t.path),
            "--- 2026-12-22 10:00:00.100 COM1 unix:/tmp/radio opened\r\n"
            "10:00:00.101 in    DSR\r\n"
            "10:00:00.102 out   DTR RTS refused: scripted line has no modem lines\r\n"
            "10:00:00.103 in    all down\r\n"
            "10:00:00.104 lost  scripted line gone\r\n"
            "10:00:00.105 close\r\n");
}

TEST(SerialTrace, RefusesWhatCannotTakeATraceBeforeTheRun) {
  const std::string fifo = TempPath(".fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path, says;
  } cases[] = {
      {"/nonexistent-dir/trace.txt", "the trace file /nonexistent-dir/trace.txt (RZN_TRACE) cannot be written"},
      {"/tmp", "the trace file /tmp (RZN_TRACE) is a folder: name a file in it"},
      {fifo, "the trace file " + fifo + " (RZN_TRACE) is a FIFO that nobody reads: start its reader first"},
  };
  // Traced unlinks its path at the end of each pass. That fails harmlessly for the missing folder
  // and for /tmp, and removes the FIFO, which is therefore still there while its own case is
  // tested.
  for (const auto& c : cases) {
    Traced t(c.path);  // a FIFO nobody reads is refused at once, not waited on
    EXPECT_FALSE(t.line);
    EXPECT_NE(t.error.find(c.says), std::string::npos) << t.error;
    if (c.path == fifo) continue;  // looked at only: opening it would end a reader
    ::setenv("RZN_TRACE", c.path.c_str(), 1);
    EXPECT_NE(plat::TraceSettingProblem().find(c.says), std::string::npos) << plat::TraceSettingProblem();
  }
  ::setenv("RZN_TRACE", "/dev/null", 1);
  // The null device is accepted as a trace file here; it is refused below only once RZN_SERIAL
  // names the same device.
  EXPECT_EQ(plat::TraceSettingProblem(), "");
  ::setenv("RZN_SERIAL", "/dev/null", 1);  // a trace into the port itself would go to the radio
  EXPECT_EQ(plat::TraceSettingProblem(),
            "the trace file /dev/null (RZN_TRACE) is the serial port COM1 (RZN_SERIAL) itself: name a file");
  ::unsetenv("RZN_SERIAL");
  ::unsetenv("RZN_TRACE");
  EXPECT_EQ(plat::TraceSettingProblem(), "");
}

TEST(SerialTrace, AFileThatTakesNothingIsReportedAndTheRunGoesOn) {
  Traced t("/dev/full");
  // /dev/full opens normally and fails on writing with "no space left", so the trouble cannot show
  // at opening.
  ASSERT_TRUE(t.line) << t.error;
  EXPECT_TRUE(t.line->write(0x18));
  // Zero lines, because even the opening entry did not get through. The write above still
  // succeeds: a failing trace does not fail the line.
  EXPECT_NE(t.line->traceFailure().find("the trace file /dev/full (RZN_TRACE) could not be written after 0 lines"),
            std::string::npos)
      << t.line->traceFailure();
  // An empty path keeps the destructor from unlinking the device file.
  t.path.clear();
}

TEST(SerialTrace, AFifoWhoseReaderLeftIsReportedWithoutEndingTheProgram) {
  const std::string fifo = TempPath(".fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader must exist before the trace opens the FIFO, or the trace is refused. O_NONBLOCK
  // lets this end open without waiting for a writer.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Traced t(fifo);
  ASSERT_TRUE(t.line) << t.error;
  EXPECT_EQ(t.line->traceFailure(), "");
  ::close(reader);
  EXPECT_TRUE(t.line->write(0x18));  // SIGPIPE is not taken: the test would end here
  // The two lines are the opened entry and the first in entry, written while the reader was there.
  // The tx entry is the one that meets the broken pipe.
  EXPECT_NE(t.line->traceFailure().find("could not be written after 2 lines (Broken pipe)"), std::string::npos)
      << t.line->traceFailure();
}

TEST(SerialTraceDeathTest, ASignalThatEndsTheProgramLeavesACloseLine) {
  const std::string path = TempPath(".txt");
  // The statement runs in a child process, so the path is made outside it for the parent to read.
  // KilledBySignal demands that the signal itself ends the child: writing the close line must not
  // turn it into a normal exit.
  EXPECT_EXIT(
      {
        Traced t(path);
        t.path.clear();  // the file stays for the test to read
        ::raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find(" in    DSR\r\n"), std::string::npos) << text;
  const std::string tail = " close by SIGTERM\r\n";
  // Without this check a shorter text would make the subtraction below wrap around and substr
  // throw.
  ASSERT_GE(text.size(), tail.size()) << text;
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  ::unlink(path.c_str());
}

}  // namespace
