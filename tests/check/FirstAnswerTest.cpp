// Step 7 against the simulators on the virtual serial line, in real time: the box and the
// radio present, the radio off (or not answering behind the box), and nothing there. Then the
// programs' --check itself.
#include <gmock/gmock.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "burn/CheckProtocol.h"
#include "check/BenchCheck.h"
#include "link/CheckProtocol.h"
#include "serial/VirtualLine.h"
#include "testkit/SimProcess.h"
#include "testkit/PontoProcess.h"

namespace {

using ::testing::HasSubstr;

// Runs the whole walk, not step 7 alone, so steps 1 to 6 must pass on the simulator's socket
// before its answer is heard. The System keeps its defaults: no fake folders and no fake serial
// calls stand in between.
fp::check::CheckResult Check(const fp::check::Protocol& p, const std::string& socket) {
  fp::check::Options o;
  o.port = "unix:" + socket;
  fp::check::System s;
  return fp::check::RunBenchCheck(p, o, s);
}

// The result holds one entry for each step reached, so index 6 exists only in a full walk. A check
// that failed at step 3 gives "(stopped at step 3)", which matches none of the expected texts and
// shows in the message where the walk ended.
std::string Step7(const fp::check::CheckResult& r) {
  return r.steps.size() == 7 ? fp::check::StepLine(r.steps[6]) : "(stopped at step " + std::to_string(r.steps.size()) + ")";
}

// Owns its folder and removes it with its contents at the end of the scope. Declare it before
// whatever puts a socket or file in there, so that the user is destroyed first.
struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/checkline-XXXXXX";
    // mkdtemp writes the name over the X's, so it needs a writable array. It returns a pointer
    // into that local array, hence the copy into path.
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string path;
};

// A device side that takes the connection, shows no lines and never says a word.
class SilentDevice {
 public:
  // Listening starts here and not in the thread, so the socket is set up before a test can try to
  // connect. listening_ is settled before the thread starts and needs no atomic.
  explicit SilentDevice(const std::string& dir) : socket(dir + "/silent") {
    listening_ = dev_.listen(socket);
    thread_ = std::thread([this] {
      if (!listening_ || !dev_.accept(10000)) return;
      for (int i = 0; i < 200 && !stop_; ++i)
        if (dev_.next(50).kind == plat::VirtualLineEvent::Closed) break;
    });
  }
  ~SilentDevice() {
    // The thread looks at stop_ only between two events, not while it waits in accept. The join
    // must come before the members go, since the thread uses dev_ and stop_.
    stop_ = true;
    thread_.join();
  }
  std::string socket;

 private:
  plat::VirtualLineDevice dev_;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A PROM with an identity: type digits 66 64, Fnr F9116M000001, codeplug 0001.
std::string IdentityProm(const std::string& dir) {
  // 2048 bytes run from 0000H to 07FFH, so the writes below stay inside: the twelve characters at
  // 07CCH end at 07D7H, and the type digits lie at 07DEH and 07DFH. replace puts in as many
  // characters as it takes out, which keeps the length.
  std::string prom(2048, '\xFF');
  prom[0] = 0x00;
  // Bytes 3 and 4 hold the codeplug number, high byte first: 00 and 01 are told as 0001.
  prom[3] = 0x00;
  prom[4] = 0x01;
  prom.replace(0x07CC, 12, "F9116M000001");
  prom[0x07DE] = 0x66;
  prom[0x07DF] = 0x64;
  const std::string path = dir + "/radio.bin";
  // The unnamed stream closes at the end of this statement, so the file is complete before a
  // simulator is given its path.
  std::ofstream(path, std::ios::binary) << prom;
  return path;
}

TEST(BenchCheckFirstAnswer, TheControlBoxAndTheRadioAnswerWithTheRadiosIdentity) {
  TempDir dir;
  const std::string prom = IdentityProm(dir.path);
  // The radio comes on after a short delay, which makes the check go through its wait for the
  // radio and still succeed.
  burntest::SimProcess sim({"--power-on-ms", "200", "--prom", prom});
  ASSERT_TRUE(sim.started());
  const fp::check::CheckResult r = Check(burn::CheckProtocol(), sim.socket);
  EXPECT_EQ(r.exitCode(), 0) << Step7(r);
  EXPECT_THAT(Step7(r), HasSubstr("7 first answer: ok - the control box and the radio answer: the bus granted, the first "
                                  "frame taken, PROM type byte 00H; the radio: type 66 64, F-Nr F9116M000001, codeplug 0001"));
  EXPECT_THAT(Step7(r), HasSubstr("for the radio to be switched on"));  // radiosim starts switched off
  // The report is read only after the simulator is done, so its count covers the whole run: the
  // check may read the radio's identity but must not write to the PROM.
  sim.wait();
  EXPECT_THAT(sim.file("report.json"), HasSubstr("\"promWrites\": 0"));
}

TEST(BenchCheckFirstAnswer, ARadioThatStaysOffIsTold) {
  burntest::SimProcess sim({"--power-on-ms", "600000"});
  ASSERT_TRUE(sim.started());
  fp::check::Protocol p = burn::CheckProtocol();
  // Shortens the wait in this test's own copy of the protocol. The simulated radio would need
  // 600000, far beyond 300, so the bound runs out first and the test stays short.
  p.powerOnBoundMs = 300;
  const fp::check::CheckResult r = Check(p, sim.socket);
  EXPECT_EQ(r.exitCode(), 7);
  EXPECT_THAT(Step7(r), HasSubstr("the control box answers (DSR up), but the radio stayed switched off"));
  EXPECT_THAT(Step7(r), HasSubstr("switch it on"));
}

TEST(BenchCheckFirstAnswer, NothingOnTheBusIsTold) {
  TempDir dir;
  // Declared after dir, so its thread has ended and its socket is out of use before the folder is
  // removed.
  SilentDevice silent(dir.path);
  const fp::check::CheckResult r = Check(burn::CheckProtocol(), silent.socket);
  EXPECT_EQ(r.exitCode(), 7);
  EXPECT_THAT(Step7(r), HasSubstr("nothing answers on the bus: no grant (E1H) within 3 s"));
}

// The model is not given to the check, which has to find it by itself. The expected text has "
// box" right after the model, so a PONTO III answer cannot pass for a PONTO II.
TEST(BenchCheckFirstAnswer, ThePontoBoxIsFoundWhicheverModelItIs) {
  for (const char* model : {"II", "III"}) {
    linktest::PontoProcess box({"--model", model, "--header", "00112233445566778899AABBCCDDEEFF"});
    ASSERT_TRUE(box.started());
    const fp::check::CheckResult r = Check(loadlink::CheckProtocol(), box.socket);
    EXPECT_EQ(r.exitCode(), 0) << Step7(r);
    EXPECT_THAT(Step7(r), HasSubstr("a PONTO " + std::string(model) + " box answers; the radio's first 16 bytes were read, "
                                    "PROM type byte 00H"));
    // Neither a good nor a bad record may be counted: reading the first bytes must not turn into a
    // transfer.
    box.wait();
    EXPECT_THAT(box.file("report.json"), HasSubstr("\"recordsGood\": 0, \"recordsBad\": 0"));
  }
}

TEST(BenchCheckFirstAnswer, ABoxWhoseRadioDoesNotAnswerAndNoBoxAtAllAreTold) {
  linktest::PontoProcess box({"--mute-read"});
  ASSERT_TRUE(box.started());
  fp::check::CheckResult r = Check(loadlink::CheckProtocol(), box.socket);
  EXPECT_EQ(r.exitCode(), 7);
  EXPECT_THAT(Step7(r), HasSubstr("a PONTO II box answers, but the radio behind it does not"));

  // Borrows the simulator's folder for its socket. It is declared after box and therefore ends
  // before it.
  SilentDevice silent(box.dir);
  r = Check(loadlink::CheckProtocol(), silent.socket);
  EXPECT_EQ(r.exitCode(), 7);
  EXPECT_THAT(Step7(r), HasSubstr("nothing answers: neither a PONTO II (2400 8N2) nor a PONTO III (2400 8O1)"));
}

// A pseudo-terminal through the real system calls of the termios backend: a terminal that
// carries neither parity nor modem lines.
TEST(BenchCheckOnATerminal, APseudoTerminalIsTakenApartAsTheProgramsWouldUseIt) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // ttyname returns a buffer of its own that a later call may overwrite, so the name is copied,
  // and it must be asked for while the slave is open. The check later opens the terminal by this
  // name. The master stays open until the check is over, as the slave is of no use without it.
  const std::string device = ::ttyname(slave);
  ::close(slave);
  fp::check::Options o;
  o.port = device;
  fp::check::System sys;
  const fp::check::CheckResult r = fp::check::RunBenchCheck(burn::CheckProtocol(), o, sys);
  ::close(master);
  // Stops the test before steps[0] and steps[2] are read from a walk that is too short.
  ASSERT_GE(r.steps.size(), 4u);
  EXPECT_THAT(fp::check::StepLine(r.steps[0]), HasSubstr("1 the port: ok - " + device + ", a terminal; a pseudo-terminal"));
  EXPECT_EQ(r.steps[2].status, fp::check::Status::Ok) << fp::check::StepLine(r.steps[2]);
  // Parity is refused (a pseudo-terminal runs 8N1), or else the missing modem lines stop it.
  const std::string failed = fp::check::StepLine(r.steps.back());
  if (r.exitCode() == 4)
    EXPECT_THAT(failed, ::testing::AnyOf(HasSubstr("the device runs 9600 8N1"), HasSubstr("refuses the parity")));
  else
    EXPECT_THAT(failed, HasSubstr("5 modem lines: failed: " + device + " has no modem lines"));
  EXPECT_GE(r.exitCode(), 4);
}

TEST(BenchCheckProgram, BothProgramsCheckTheLineAndGiveTheFailedStepAsExitCode) {
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  rzntest::Result r = rzntest::RunProgram("burnunit", sim.dir, {"--check", "--json"}, {"RZN_SERIAL=unix:" + sim.socket});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"exitCode\": 0"));

  // No socket of this name is made in the folder, so the program must end at step 1 and return 1.
  r = rzntest::RunProgram("loadlink", sim.dir, {"--check"}, {"RZN_SERIAL=unix:" + sim.dir + "/none"});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.out, HasSubstr("1 the port: failed: no socket " + sim.dir + "/none"));
  EXPECT_THAT(r.out, HasSubstr("Step 1 failed (exit code 1).\n"));

  r = rzntest::RunProgram("loadlink", sim.dir, {"--check", "--fast"}, {});
  // The same number as a failure of step 1, so the text on the error output is what tells the two
  // apart.
  EXPECT_EQ(r.code, 1);  // a wrong command line, as for a transfer
  EXPECT_THAT(r.err, HasSubstr("--check takes --json and --loopback, not --fast"));
}

}  // namespace
