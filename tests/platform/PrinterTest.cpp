/*
 * Runs the printers that OpenPrinterFile() and OpenPrinterSpooler() return against real files,
 * FIFOs and small shell scripts that stand in for the print program. The calls follow one path:
 * line() for each line of a listing, finish() to end it, and error() for the text once one of them
 * has failed. The fixture makes a scratch folder before each test and removes it afterwards, so
 * tests can reuse names such as "lpt1".
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Printer.h"
#include "platform/Signals.h"

namespace fs = std::filesystem;

namespace {

struct PrinterDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rzn-printer-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string script(const std::string& name, const std::string& body) {
    fs::path p = dir / name;
    // The temporary stream closes the file at the end of this statement, which has to happen
    // before the script is run: Linux refuses to execute a file that is still open for writing.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
};

TEST_F(PrinterDir, FileGetsTheLinesAppendedWithCrLf) {
  fs::path out = dir / "lpt1.txt";
  std::ofstream(out) << "before\r\n";
  auto p = plat::OpenPrinterFile(out.string());
  EXPECT_TRUE(p->line("ORDER LISTING"));
  EXPECT_TRUE(p->line(""));
  EXPECT_TRUE(p->finish());
  EXPECT_EQ(read(out), "before\r\nORDER LISTING\r\n\r\n");
}

TEST_F(PrinterDir, FileThatCannotBeOpenedSaysWhy) {
  // Opening returns a printer even for an impossible path; the failure shows at the first line().
  auto p = plat::OpenPrinterFile((dir / "no/such/dir/lpt").string());
  EXPECT_FALSE(p->line("x"));
  EXPECT_NE(p->error().find("cannot open"), std::string::npos);
}

TEST_F(PrinterDir, DeviceThatTakesNothingFailsTheLineWithinTheBound) {
  // A FIFO whose reader reads nothing stands for a printer that is switched off.
  fs::path dev = dir / "lpt1";
  ASSERT_EQ(::mkfifo(dev.c_str(), 0600), 0);
  // The reader comes first, and O_NONBLOCK lets its open return at once instead of waiting for a
  // writer.
  int reader = ::open(dev.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto p = plat::OpenPrinterFile(dev.string(), 100);
  // At 80 bytes a line with CR LF, the limit stands for 8,000,000 bytes, far more than a FIFO
  // buffers, so the loop has to end by a refused line and not by the count.
  int taken = 0;
  while (taken < 100000 && p->line(std::string(78, 'x'))) ++taken;
  EXPECT_GT(taken, 0) << "the device took lines until it was full";
  EXPECT_LT(taken, 100000);
  EXPECT_EQ(p->error(), "cannot write to " + dev.string() + ": it took nothing for 100 ms");
  EXPECT_FALSE(p->line("x")) << "a failed printer stays failed";
  ::close(reader);
}

TEST_F(PrinterDir, DeviceWhoseReaderLeavesFailsTheLineAndSaysWhy) {
  // Writing to a FIFO without a reader raises SIGPIPE, which by default would end the test process
  // before the error could be checked.
  plat::IgnoreBrokenPipe();  // as every program does first thing
  fs::path dev = dir / "lpt1";
  ASSERT_EQ(::mkfifo(dev.c_str(), 0600), 0);
  int reader = ::open(dev.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto p = plat::OpenPrinterFile(dev.string(), 100);
  ASSERT_TRUE(p->line("ORDER LISTING")) << p->error();
  char got[10];
  ASSERT_EQ(::read(reader, got, sizeof got), 10);
  ::close(reader);  // the reader leaves after 10 bytes
  EXPECT_FALSE(p->line("second line"));
  EXPECT_EQ(p->error(), "cannot write to " + dev.string() + ": its reader has gone");
  EXPECT_FALSE(p->finish());
}

TEST_F(PrinterDir, DeviceWithoutAReaderIsNamedAsSuch) {
  fs::path dev = dir / "lpt1";
  ASSERT_EQ(::mkfifo(dev.c_str(), 0600), 0);
  auto p = plat::OpenPrinterFile(dev.string(), 100);
  EXPECT_FALSE(p->line("x"));
  EXPECT_NE(p->error().find("nothing reads it"), std::string::npos) << p->error();
}

TEST_F(PrinterDir, SpoolerGetsTheWholeListingAsOneJob) {
  fs::path job = dir / "job.txt";
  auto p = plat::OpenPrinterSpooler(script("fake-lp", "cat > '" + job.string() + "'"));
  p->line("a");
  p->line("J\x81rgen");  // code page 437 u-umlaut
  EXPECT_TRUE(p->finish()) << p->error();
  // Byte 81H arrives as the UTF-8 pair C3 BC, while the line ends stay CR LF.
  EXPECT_EQ(read(job), "a\r\nJ\xC3\xBCrgen\r\n");
}

TEST_F(PrinterDir, SpoolerFailureBringsItsMessage) {
  auto p = plat::OpenPrinterSpooler(script("failing-lp", "cat >/dev/null; echo 'lp: No default destination.' >&2; exit 1"));
  p->line("a");
  EXPECT_FALSE(p->finish());
  EXPECT_EQ(p->error(), "lp: No default destination.");
}

TEST_F(PrinterDir, MissingSpoolerIsAFailure) {
  auto p = plat::OpenPrinterSpooler((dir / "no-lp").string());
  p->line("a");
  EXPECT_FALSE(p->finish());
  EXPECT_EQ(p->error(), "cannot start the print spooler " + (dir / "no-lp").string());
}

TEST_F(PrinterDir, SpoolerFailureWithoutAMessageSaysHowItEnded) {
  const struct {
    const char* body;
    std::string error;
  } cases[] = {
      {"cat >/dev/null; exit 3", "silent-lp ended with exit code 3"},
      {"cat >/dev/null; kill -TERM $$", "silent-lp was stopped by signal 15"},
      {"exit 0", "silent-lp did not take the whole listing"},
  };
  // Each round overwrites the same script file. The 2000 lines of 81 bytes make 162,000 bytes,
  // above the 65,536 a Linux pipe holds by default, so "exit 0" must count as a failure in spite
  // of its exit code.
  for (const auto& c : cases) {
    const std::string lp = script("silent-lp", c.body);
    auto p = plat::OpenPrinterSpooler(lp);
    // More than a pipe holds, so that a spooler that reads nothing cannot take it all.
    for (int i = 0; i < 2000; ++i) p->line(std::string(79, 'x'));
    EXPECT_FALSE(p->finish()) << c.body;
    EXPECT_EQ(p->error(), dir.string() + "/" + c.error) << c.body;
  }
}

}  // namespace
