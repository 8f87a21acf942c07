// The package's programs against outputs that are not plain files: a pipe whose reader has
// gone, a device node, standard output named as a file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/ProgramRun.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() / ("rzn-output-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Every program writes to a pipe whose reader has gone (its output piped into a program that
// ended): the write fails, and the program ends in order rather than by SIGPIPE.
TEST(ProgramOutput, EveryProgramTakesABrokenPipeAsAWriteError) {
  Scratch s;
  const std::vector<std::string> headless = {"RZN_HEADLESS=1", "RZN_KEYS=", "RZN_SERIAL=unix:" + s / "no-line"};
  const struct {
    const char* program;
    std::vector<std::string> args, env;
  } cases[] = {
      {"fieldprg", {}, {}},  // says on standard error that it needs a terminal
      {"burnunit", {"MISSING.OBJ"}, headless},
      {"loadlink", {"MISSING.OBJ"}, headless},
      {"promtool", {"--help"}, {}},
      {"radiosim", {"--no-such-option"}, {}},
      {"pontosim", {"--no-such-option"}, {}},
  };
  for (const auto& c : cases) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]);  // nobody reads
    const rzntest::Result r = rzntest::RunProgram(c.program, s.dir.string(), c.args, c.env, p[1]);
    ::close(p[1]);
    EXPECT_NE(r.code, -1) << c.program << " was ended by a signal";
  }
}

class PromtoolOutput : public ::testing::Test {
 protected:
  Scratch s;
  void SetUp() override { fs::copy_file(RZN_ORDER_FIXTURE, s / "ORDER.DTA"); }
  rzntest::Result calc(const std::string& out) {
    return rzntest::RunProgram("promtool", s.dir.string(), {"calc", "ORDER.DTA", "-o", out}, {});
  }
  std::string image() {
    const plat::ReadResult r = plat::ReadFile(s / "IMAGE.OBJ", 1 << 20);
    return std::string(r.data.begin(), r.data.end());
  }
};

TEST_F(PromtoolOutput, DevStdoutGetsTheImage) {
  ASSERT_EQ(calc("IMAGE.OBJ").code, 0);
  ASSERT_FALSE(image().empty());
  const rzntest::Result r = calc("/dev/stdout");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, image());
  // A link to standard output in the scratch folder stays a link.
  fs::create_symlink("/dev/stdout", s / "stdout");
  const rzntest::Result linked = calc("./stdout");
  ASSERT_EQ(linked.code, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(s / "stdout"));
  EXPECT_EQ(linked.out, image());
}

TEST_F(PromtoolOutput, DeviceNodeStaysADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  ASSERT_EQ(::mknod((s / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
  const rzntest::Result r = calc("./null");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_character_file(s / "null"));
  ASSERT_EQ(calc("/dev/null").code, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
