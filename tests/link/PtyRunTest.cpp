// The loadlink program on a pseudo-terminal pair that the test opens, through the termios
// backend: loadlink opens the terminal end as its COM1 device, the pontosim program plays the
// box on the controlling end (handed to it as descriptor 3) and reads the line settings that
// loadlink made from there.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "testkit/ProgramRun.h"
#include "testkit/RunFixture.h"

namespace {

constexpr int BoxFd = 3;

// The pair, and pontosim on its controlling end. The test holds the terminal end open until
// it has run loadlink, so that the box sees the line end only when it is done.
struct PtyBox {
  int master = -1, slave = -1;
  std::string device;
  pid_t pid = -1;
  linktest::TempDir dir;

  explicit PtyBox(std::vector<std::string> options) {
    int m = -1;
    if (::openpty(&m, &slave, nullptr, nullptr, nullptr) != 0) return;
    device = ::ttyname(slave);
    // Neither end goes to the programs started here but as descriptor 3 of the box: a copy of
    // the terminal end left in the box would keep the line from ever ending.
    master = ::fcntl(m, F_DUPFD_CLOEXEC, BoxFd + 1);
    ::close(m);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    std::vector<std::string> args{rzntest::BinDir() + "/pontosim", "--tty", "/dev/fd/" + std::to_string(BoxFd),
                                  "--report", (dir.path / "report.json").string(), "--dump",
                                  (dir.path / "prom.bin").string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, master, BoxFd);
    if (::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(master);
  }
  ~PtyBox() {
    if (slave >= 0) ::close(slave);
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Lets go of the terminal end and waits for the box to end; its exit code.
  int end() {
    ::close(slave);
    slave = -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir.path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

std::string Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos ? "" : "missing " + part + " in:\n" + text;
}

TEST(PtyRun, PontoIIBackupAndWriteThroughTheTermiosBackend) {
  linktest::TempDir work;
  std::string radio(fp::PromSize, '\0');
  std::mt19937 gen(5);
  for (char& b : radio) b = static_cast<char>(gen() & 0xEF);  // bit 4 of C000H clear: a programmable PROM
  std::ofstream(work.path / "radio.bin", std::ios::binary) << radio;
  const std::vector<std::uint8_t> img = linktest::PatternImage();
  work.write("IMAGE.OBJ", img);

  PtyBox box({"--model", "II", "--prom", (work.path / "radio.bin").string()});
  ASSERT_GT(box.pid, 0);
  const rzntest::Result r = rzntest::RunProgram("loadlink", work.path.string(), {"--backup", "BACKUP.obj", "IMAGE.OBJ", "--other-radio"},
                                                {"RZN_SERIAL=" + box.device, "RZN_HEADLESS=1", "RZN_KEYS=y y"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Has(r.out, "20|      OK\n"), "");
  EXPECT_EQ(box.end(), 0);
  std::ifstream backup(work.path / "BACKUP.obj", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), radio);
  const std::string prom = box.file("prom.bin");
  ASSERT_EQ(prom.size(), fp::PromSize);
  for (std::size_t i = 0; i < fp::PromSize; ++i) {
    const char want = i < 3 || i == 5 ? radio[i] : static_cast<char>(img[i]);
    ASSERT_EQ(prom[i], want) << "offset " << i;
  }
  EXPECT_EQ(Has(box.file("report.json"), "\"lineParams\": [\"A7\"], \"lineOk\": true"), "");
}

TEST(PtyRun, PontoIIIOnAPseudoTerminalIsNeverOk) {
  // A radio with an UV-EPROM keeps the run short should the terminal take parity after all.
  PtyBox box({"--model", "III", "--header", "10112233445566778899AABBCCDDEEFF"});
  ASSERT_GT(box.pid, 0);
  linktest::TempDir work;
  work.write("IMAGE.OBJ", linktest::PatternImage());
  const rzntest::Result r = rzntest::RunProgram("loadlink", work.path.string(), {"IMAGE.OBJ"},
                                                {"RZN_SERIAL=" + box.device, "RZN_HEADLESS=1", "RZN_KEYS=n n"});
  EXPECT_EQ(r.out.find("20|      OK\n"), std::string::npos) << r.out;
  EXPECT_EQ(box.end(), 0);
  const std::string report = box.file("report.json");
  if (r.err.find("cannot be used") != std::string::npos) {
    EXPECT_EQ(r.err, "loadlink: COM1 (" + box.device + ") cannot be used: the line was set up as 2400 8O1, the device "
                     "runs 2400 8N1. The PONTO III box needs 2400 8O1. Nothing was sent. Run loadlink --check for details.\n");
    EXPECT_EQ(r.code, 2);  // the line
    EXPECT_EQ(Has(report, "\"bytesReceived\": 0,"), "");
  } else {  // a terminal that runs parity: the box heard the line right and the PROM type stopped the run
    EXPECT_EQ(r.err, "loadlink: PROM byte C000H is 10H: nothing was written.\n");
    EXPECT_EQ(r.code, 4);  // refused
    EXPECT_EQ(Has(report, "\"lineOk\": true"), "");
  }
}

}  // namespace
