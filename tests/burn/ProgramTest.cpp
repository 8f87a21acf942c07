// The burnunit program itself, headless (RZN_HEADLESS, keys from RZN_KEYS), against the
// radiosim program over the virtual serial line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "testkit/PontoProcess.h"
#include "testkit/SimProcess.h"

namespace {

// Fills the file with byte i = i * 5 + 3, cut to eight bits: 03H at offset 0, C6H (198) at offset
// 39. Because 5 is odd, the pattern repeats only after 256 bytes, so a block written to the wrong
// place within that span shows up.
void WriteFile(const std::string& path, std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 5 + 3);
  std::ofstream(path, std::ios::binary) << s;
}

TEST(Program, WithoutAnArgumentReadsTempObjAndEndsVerified) {
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  // The file goes into the directory burnunit is run in, since no path is given. Its 40 bytes are
  // five blocks of 8, and the count told below is one higher, 6, just as 2048 bytes count as 257
  // blocks in the reprogramming tests.
  WriteFile(sim.dir + "/TEMP.OBJ", 40);
  const burntest::Result r =
      burntest::RunBurnunit(sim.dir, {}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" 5|      Programming and Verifying Radio. ( 40 bytes ) TEMP.OBJ\n"), std::string::npos)
      << r.out;
  // The newline straight after the two marks fixes their number: a third mark would break the
  // match.
  EXPECT_NE(r.out.find("10| ↓" + std::string(62, ' ') + "↓\n11| ■■\n"), std::string::npos) << r.out;
  // The last image byte is at 0027H (39), so 0028H (40) is the first one left out. Stderr carries
  // this text on one line, while the screen row checked next ends after the first sentence.
  const std::string told =
      "All 6 blocks written and verified: image bytes to 0027H are in the radio. The image holds only 40 "
      "bytes: the PROM from 0028H on was not written.";
  EXPECT_NE(r.out.find("22|      All 6 blocks written and verified: image bytes to 0027H are in the radio.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "burnunit: " + told + "\n");
  EXPECT_EQ(sim.wait(), 0);
  const std::string prom = sim.file("prom.bin");
  ASSERT_EQ(prom.size(), 8192u);
  // Starts at 3 to pass over 0000H and 0002H, which the radio keeps as its own bytes. The expected
  // value is WriteFile's formula again, so the two must change together.
  for (std::size_t i = 3; i < 40; ++i) EXPECT_EQ(prom[i], static_cast<char>(i * 5 + 3)) << i;
}

TEST(Program, F10AtTheServiceModeQuestionEndsAtOnce) {
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  WriteFile(sim.dir + "/A.OBJ", 2048);
  // The second argument is surplus and must not disturb the run. SPACE passes the start screen,
  // and F10 then answers the service mode question.
  const burntest::Result r = burntest::RunBurnunit(
      sim.dir, {"A.OBJ", "ignored"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE F10"});
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(r.err, "burnunit: Stopped by F10: nothing was written.\n");
  sim.wait();
  // The radio's own count confirms the message: no write reached it.
  EXPECT_NE(sim.file("report.json").find("\"promWrites\": 0"), std::string::npos);
}

TEST(Program, HelpVersionAndPortsAnswerWithoutAScreenOrAPort) {
  struct Case {
    const char* program;
    const char* option;
    const char* starts;
  } cases[] = {
      {"burnunit", "--help", "usage: burnunit [IMAGE.obj]"},
      {"burnunit", "--version", "burnunit R8.0"},
      {"burnunit", "--ports", ""},
      {"radiosim", "--help", "usage: radiosim --socket PATH"},
      {"radiosim", "--version", "radiosim R8.0"},
  };
  // mkdtemp writes the chosen name over the X's, so the template has to be a writable array, made
  // afresh for each call.
  char tmpl[] = "/tmp/burnunit-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  for (const Case& c : cases) {
    const burntest::Result r = rzntest::RunProgram(c.program, dir, {c.option}, {"RZN_SERIAL=/dev/ttyUSB7"});
    EXPECT_EQ(r.code, 0) << c.program << " " << c.option << r.err;
    // rfind with position 0 can match only at the start, which makes this a prefix test; the text
    // after it may change freely.
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const burntest::Result ports = rzntest::RunProgram("burnunit", dir, {"--ports"}, {"RZN_SERIAL=/dev/ttyUSB7"});
  EXPECT_NE(ports.out.find("RZN_SERIAL=/dev/ttyUSB7"), std::string::npos) << ports.out;
  // ONLY.OBJ is taken as the backup file, which leaves no image to write. Exit code 1 sets this
  // apart from a port that cannot be used (2), a refused radio (4) and a stopped run (5).
  const burntest::Result bad = rzntest::RunProgram("burnunit", dir, {"--backup", "ONLY.OBJ"}, {});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err.rfind("burnunit: --backup needs the backup file and the image", 0), 0u) << bad.err;
  std::filesystem::remove_all(dir);
}

// Without a terminal another radio is refused (exit 4, the radio untouched); --other-radio
// lets the write go on (on the fake clock: the run tests).
TEST(Program, HeadlessAnotherRadioIsRefusedAndLeftUntouched) {
  // The simulator gets the PROM file's path on its command line, before its own directory is
  // known, so the file needs a directory of its own.
  char tmpl[] = "/tmp/burnunit-XXXXXX";
  const std::string promDir = mkdtemp(tmpl);
  std::string prom(2048, '\xFF');
  prom[0] = 0;
  // Twelve characters replace twelve, so the PROM stays 2048 bytes long and the type bytes below
  // keep their offsets.
  prom.replace(0x7CC, 12, "F9116M000001");
  prom[0x7DE] = 0x33;
  prom[0x7DF] = 0x34;
  std::ofstream(promDir + "/radio.bin", std::ios::binary) << prom;
  burntest::SimProcess sim({"--power-on-ms", "0", "--prom", promDir + "/radio.bin"});
  ASSERT_TRUE(sim.started());
  // WriteFile's pattern also supplies the image's type bytes: offset 07DEH (2014) gives 10073, cut
  // to 59H, and 07DFH gives 5EH. Against the radio's 33 34 the series differs, which is the reason
  // expected below.
  WriteFile(sim.dir + "/NEW.OBJ", 2048);
  const burntest::Result r = burntest::RunBurnunit(
      sim.dir, {"NEW.OBJ"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  EXPECT_EQ(sim.wait(), 0);
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_EQ(r.err.rfind("burnunit: Refused: another series: the radio is 33 34, the image ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(". Nothing was written; --other-radio writes it anyway.\n"), std::string::npos) << r.err;
  // The simulator's PROM is 8192 bytes long; the first 2048 are the part loaded from radio.bin.
  EXPECT_EQ(sim.file("prom.bin").substr(0, 2048), prom) << "the radio untouched";
  EXPECT_NE(r.out.find(" 7|      Radio: type 33 34, F-Nr F9116M000001, codeplug FFFF"), std::string::npos) << r.out;
  std::filesystem::remove_all(promDir);
}

// An end signal during the writing stops the run between two blocks: the message, exit code 5.
// An end signal stops a run between two exchanges and ends any wait for a key at once (a key
// script whose next key comes only after 30 s stands for a technician who does not answer):
// exit code 5 and how far the run got, for burnunit and loadlink alike.
TEST(Program, AnEndSignalStopsTheRunAndEndsAnyWaitWithExitCodeFive) {
  struct Case {
    const char* program;
    const char* keys;
    int afterMs, signal;
    const char* told;
  };
  for (const Case& c : {
           // All keys are there at once, so after 2.5 s the signal is meant to land among the 257
           // blocks, and the message goes on with how far the write got. The rows below stop at a
           // key wait, before any write.
           Case{"burnunit", "SPACE y CR", 2500, SIGTERM, "burnunit: Interrupted by a signal after "},
           Case{"burnunit", "@30000 SPACE", 500, SIGINT, "burnunit: Interrupted by a signal: nothing was written."},
           Case{"burnunit", "SPACE @30000 y", 1500, SIGHUP, "burnunit: Interrupted by a signal: nothing was written."},
           Case{"loadlink", "@30000 y", 500, SIGINT, "loadlink: Stopped by a signal; nothing was written into the radio."},
       }) {
    const bool burn = std::string(c.program) == "burnunit";
    // Each case starts just the peer its program talks to; both kinds offer a directory and a
    // socket, so the rest of the loop is shared.
    std::unique_ptr<burntest::SimProcess> radio;
    std::unique_ptr<linktest::PontoProcess> box;
    if (burn) radio = std::make_unique<burntest::SimProcess>(std::vector<std::string>{"--power-on-ms", "0"});
    else box = std::make_unique<linktest::PontoProcess>(std::vector<std::string>{});
    const std::string dir = burn ? radio->dir : box->dir, socket = burn ? radio->socket : box->socket;
    WriteFile(dir + "/A.OBJ", 2048);
    std::string program = burntest::BinDir() + "/" + c.program, image = "A.OBJ";
    char* argv[] = {program.data(), image.data(), nullptr};
    std::vector<std::string> envStore{"RZN_SERIAL=unix:" + socket, "RZN_HEADLESS=1", std::string("RZN_KEYS=") + c.keys,
                                      "RZN_LEDGER=off"};
    // The inherited environment comes after the test's own settings: getenv returns the first
    // match, so a RZN_ variable set in the caller's shell does not override them.
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    std::vector<char*> envp;
    // Pointers are taken only once envStore is complete, as a further emplace_back could move the
    // strings and leave them dangling.
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, (dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
    // Taken before the signal goes out, so the time covers the whole ending. A run that waited for
    // its 30 s key would need at least 28.5 s more, well above the 20 s limit.
    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, c.signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Long before the script's next key: the wait ended with the signal, not with the key.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(20)) << c.program << " " << c.keys;
    // A process killed by the signal's default action fails here; the program has to catch it and
    // exit by itself.
    ASSERT_TRUE(WIFEXITED(status)) << c.program << " " << c.keys;
    EXPECT_EQ(WEXITSTATUS(status), 5) << c.program << " " << c.keys;
    std::ifstream err(dir + "/err.txt");
    const std::string told((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(told.rfind(c.told, 0), 0u) << c.program << " " << c.keys << ": " << told;
  }
}

// A pseudo-terminal has no modem lines and may refuse parity: either way the port is refused
// with its reason before the procedure starts.
TEST(Program, APortThatCannotCarryTheBusIsRefusedBeforeTheProcedure) {
  int controller = -1, device = -1;
  char name[128] = {};
  // The controller end stays open until burnunit has finished, because the device name works only
  // as long as it does. The device end is closed at once, since burnunit opens it by name.
  ASSERT_EQ(::openpty(&controller, &device, name, nullptr, nullptr), 0);
  ::close(device);
  char tmpl[] = "/tmp/burnunit-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  WriteFile(dir + "/TEMP.OBJ", 2048);
  const burntest::Result r =
      burntest::RunBurnunit(dir, {}, {std::string("RZN_SERIAL=") + name, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  ::close(controller);
  EXPECT_EQ(r.code, 2);
  // The match stops before the reason, which depends on what the system's pseudo-terminal refuses.
  EXPECT_EQ(r.err.rfind(std::string("burnunit: COM1 (") + name + ") cannot be used: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(". Nothing was written. Run burnunit --check for details.\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("CONTROLBOX"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

// No keys are scripted, so the program must get past its own "Press any key" and still report the
// missing file with code 1, not a stop with 5.
TEST(Program, MissingImageFileSaysSo) {
  burntest::SimProcess sim({});
  const burntest::Result r =
      burntest::RunBurnunit(sim.dir, {"NOPE.OBJ"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("10|           Could not find NOPE.OBJ - Press any key."), std::string::npos) << r.out;
}

}  // namespace
