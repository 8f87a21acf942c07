// The line trace, on a scripted line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/SerialTrace.h"
#include "tests/platform/ScriptedLine.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(SerialTrace, AppendsEveryByteAndEveryLineChangeWithTimeAndDirection) {
  std::string path = "/tmp/rzn-trace-" + std::to_string(::getpid()) + ".txt";
  ::unlink(path.c_str());
  { std::ofstream(path) << "earlier run\n"; }

  auto inner = std::make_unique<test::ScriptedLine>();
  // Ownership moves into the trace below; this pointer only scripts the wire and is not used after
  // line.reset().
  auto* wire = inner.get();
  wire->inputLines = plat::modem::DSR;
  // Every call of the clock adds one millisecond, so the expected stamps 100 to 109 also prove one
  // call per entry: an extra or missing call would shift all later ones. Only the opening entry
  // asks for the date.
  int tick = 0;
  std::string error;
  auto line = plat::TraceSerialLine(std::move(inner), path, "COM1 unix:/tmp/radio", error, [&](bool withDate) {
    return std::string(withDate ? "2026-12-22 " : "") + "10:00:00." + std::to_string(100 + tick++);
  });
  ASSERT_TRUE(line) << error;
  line->setLine(0xA7);
  line->setModemControl(plat::modem::DTR | plat::modem::RTS);
  // Two bytes in one write still give two tx entries, each with its own time.
  const std::uint8_t out[] = {0x18, 0x1B};
  line->write(out, 2);
  wire->received.push_back(0x3F);
  // The input lines change before the read, yet the byte is logged first (106) and the change
  // after it (107).
  wire->inputLines = plat::modem::DSR | plat::modem::CTS;
  EXPECT_EQ(line->read(0), 0x3F);
  line->setModemControl(0);
  // Destroying the line writes the close entry, so this has to come before the file is compared.
  line.reset();

  EXPECT_EQ(ReadAll(path),
            "earlier run\n"
            "--- 2026-12-22 10:00:00.100 COM1 unix:/tmp/radio opened\n"
            "10:00:00.101 in    DSR\n"
            "10:00:00.102 set   A7 2400 8N2\n"
            "10:00:00.103 out   DTR RTS\n"
            "10:00:00.104 tx    18\n"
            "10:00:00.105 tx    1B\n"
            "10:00:00.106 rx    3F\n"
            "10:00:00.107 in    CTS DSR\n"
            "10:00:00.108 out   all down\n"
            "10:00:00.109 close \n");
  ::unlink(path.c_str());
}

TEST(SerialTrace, AFileThatCannotBeWrittenIsReported) {
  std::string error;
  auto line = plat::TraceSerialLine(std::make_unique<test::ScriptedLine>(), "/nonexistent-dir/trace.txt", "COM1", error);
  EXPECT_FALSE(line);
  EXPECT_NE(error.find("/nonexistent-dir/trace.txt"), std::string::npos);
}

}  // namespace
