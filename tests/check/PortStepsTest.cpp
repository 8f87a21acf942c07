// Steps 1 to 5 of the bench check on a fake system and the fake serial calls: each failure
// gives its line, what to do, and the number of its step as exit code.
#include <gmock/gmock.h>

#include "tests/check/BenchFixture.h"

namespace {

using namespace checktest;
using ::testing::HasSubstr;
using fp::check::Status;

// One row of a failure table. The bench starts out as a working system, `make` spoils it, and
// `says` holds fragments of the failed step's line rather than the whole text, since some messages
// carry the temporary folder's path, which differs in each run.
struct Case {
  const char* what;
  std::function<void(Bench&)> make;
  // Doubles as the expected number of recorded steps, so a row must describe a failure: a run that
  // passes gives 0 here yet records seven steps.
  int exitCode;
  std::vector<std::string> says;
};

void RunCases(const std::vector<Case>& cases, const fp::check::Protocol& protocol) {
  for (const Case& c : cases) {
    // A new device and bench for each row, so no fault leaks into the next. The device is declared
    // first because the bench keeps a reference to it and must be destroyed before it.
    test::FakeSerialCalls dev;
    Bench b(dev);
    c.make(b);
    const fp::check::CheckResult r = b.run(protocol);
    EXPECT_EQ(r.exitCode(), c.exitCode) << c.what << "\n" << Failure(r);
    // The failed step is the last one recorded: with EBUSY, steps 1 and 2 pass, step 3 fails, and
    // the result holds 3 entries with exit code 3.
    EXPECT_EQ(r.steps.size(), static_cast<std::size_t>(c.exitCode)) << c.what << ": the walk stops at the failure";
    for (const std::string& s : c.says) EXPECT_THAT(Failure(r), HasSubstr(s)) << c.what;
  }
}

// The rows follow the order of the steps. Each must leave the earlier steps passing, or the walk
// would end before the step it is about.
TEST(BenchCheckSteps, EachFailureOfTheBusLineNamesItsStepAndWhatToDo) {
  const std::vector<Case> cases = {
      {"missing path", [](Bench& b) { b.missing = true; }, 1,
       {"1 the port: failed: /dev/ttyUSB0: no such device", "plugged in", "other serial ports: ", "/dev/ttyS0"}},
      {"a plain file", [](Bench& b) { b.mode = S_IFREG | 0644; }, 1, {"no character device (a plain file)"}},
      {"not a tty", [](Bench& b) { b.dev.isTty = false; }, 1, {"no terminal, so no serial port"}},
      {"a device node with nothing behind it", [](Bench& b) { b.dev.openErrno = ENXIO; }, 1,
       {"1 the port: failed: /dev/ttyUSB0: no device behind it (No such device or address)", "plugged in"}},
      {"/dev/tty without a terminal",
       [](Bench& b) {
         // The bench's stat compares paths with `port`, so it still reports a character device
         // here although no such file exists in the folder. The same ENXIO as in the row above
         // must now give another message, because of the path.
         b.port = b.sys.dev + "/tty";
         b.dev.openErrno = ENXIO;
       },
       1, {"/tty is the terminal of the program that opens it, and this one has none"}},
      {"EACCES, not in the group", [](Bench& b) { b.dev.openErrno = EACCES; }, 2,
       {"2 permission: failed: /dev/ttyUSB0: permission denied; it belongs to user root and group dialout, mode crw-rw----",
        "you (tech) are not in the group dialout: sudo usermod -aG dialout tech, then log in again"}},
      {"EACCES, only in /etc/group",
       [](Bench& b) {
         b.dev.openErrno = EACCES;
         // Only the group file gains tech; `groups`, which stands for the running login, still
         // lacks 20. That difference is what leads to the advice to log in again.
         b.put("etc/group", "root:x:0:\ndialout:x:20:lp,tech\ntech:x:1000:\n");
       },
       2, {"lists you (tech) in the group dialout, but this login began before you joined it: log in again"}},
      {"EACCES, in the group in this login",
       [](Bench& b) {
         b.dev.openErrno = EACCES;
         // The reverse case: the login holds group 20, the device's own group, so membership can't
         // explain the refusal.
         b.groups = {TechGroup, Dialout};
       },
       2, {"you are in the group dialout in this login, yet the device refuses you"}},
      {"EACCES, only the owner may",
       [](Bench& b) {
         b.dev.openErrno = EACCES;
         // Without group bits, joining dialout would not help, so the message must name the owner
         // instead. S_IFCHR has to stay, or step 1 would fail first.
         b.mode = S_IFCHR | 0600;
       },
       2, {"only its owner root may open it"}},
      {"EBUSY", [](Bench& b) { b.dev.openErrno = EBUSY; }, 3,
       {"3 in use: failed: /dev/ttyUSB0 is busy: another program has it open for exclusive use"}},
      {"a lock file naming a live process",
       [](Bench& b) {
         // The number is padded with blanks, so the check has to skip them to find 4242.
         b.put("run/lock/LCK..ttyUSB0", "      4242\n");
         // Gives 4242 an entry in the fake /proc, which makes the lock a live one. It gets no open
         // descriptor, so the lock file alone causes the failure.
         b.process(4242, "minicom");
       },
       3, {"LCK..ttyUSB0 names process 4242 (minicom), which runs: end that program"}},
      {"a modem manager holding the port", [](Bench& b) { b.process(777, "ModemManager", Port); }, 3,
       {"ModemManager (process 777) has it open", "systemctl stop ModemManager"}},
      {"another program's lock", [](Bench& b) { b.dev.lockedByOther = true; }, 3, {"in use by another program"}},
      {"parity that reads back different", [](Bench& b) { b.dev.dropsParity = true; }, 4,
       {"4 line settings: failed: 9600 8E1 (the service bus)", "the device runs 9600 8N1", "silently drops"}},
      {"no modem lines", [](Bench& b) { b.dev.hasModemLines = false; }, 5,
       {"has no modem lines", "the control box needs DTR, RTS, CTS and DSR"}},
      {"CTS stuck up", [](Bench& b) { b.dev.at(0, [](test::FakeSerialCalls& f) { f.setInputLines(TIOCM_CTS | TIOCM_DSR); }); },
       5, {"CTS up, DSR up", "CTS stays up", "stuck", "waited at most 1 s for CTS to drop"}},
  };
  RunCases(cases, Answering(burn::CheckProtocol()));
}

TEST(BenchCheckSteps, ThePontoBoxNeedsNoModemLinesButPontoIIINeedsParity) {
  const std::vector<Case> cases = {
      {"parity dropped", [](Bench& b) { b.dev.dropsParity = true; }, 4,
       {"2400 8O1 (PONTO III)", "the device runs 2400 8N1", "2400 8N2 (PONTO II) work"}},
  };
  RunCases(cases, Answering(loadlink::CheckProtocol()));

  test::FakeSerialCalls dev;
  // The same setting ends the bus check at step 5; with this protocol it must end up as a note in
  // a passed step.
  dev.hasModemLines = false;
  Bench b(dev);
  const fp::check::CheckResult r = b.run(Answering(loadlink::CheckProtocol()));
  EXPECT_EQ(r.exitCode(), 0) << Failure(r);
  // Stops the test here on a short result, since the lines below index into the steps; index 4 is
  // step 5.
  ASSERT_EQ(r.steps.size(), 7u);
  EXPECT_THAT(r.steps[4].text, HasSubstr("no modem lines"));
  EXPECT_THAT(r.steps[4].text, HasSubstr("the PONTO box needs none"));
}

TEST(BenchCheckSteps, AWorkingPortTellsWhatItIsAndTheNotesThatDoNotStopATransfer) {
  test::FakeSerialCalls dev;
  // DSR up with CTS down passes step 5, whereas both up counts as a stuck CTS in the failure
  // table.
  dev.at(0, [](test::FakeSerialCalls& f) { f.setInputLines(TIOCM_DSR); });
  Bench b(dev);
  b.put("run/lock/LCK..ttyUSB0", "31337\n");  // its process is gone
  // With no file given, the process has no fd folder. The failing row differs only in that its
  // ModemManager has the port open, so here a note is enough.
  b.process(55, "ModemManager");               // runs, holds nothing
  const fp::check::CheckResult r = b.run(Answering(burn::CheckProtocol()));
  ASSERT_EQ(r.exitCode(), 0) << Failure(r);
  ASSERT_EQ(r.steps.size(), 7u);
  // The driver name and USB numbers come from the links and files the bench puts under its sys
  // folder. The list of other ports is left open at the end.
  EXPECT_THAT(StepLine(r.steps[0]), HasSubstr("1 the port: ok - /dev/ttyUSB0, a terminal; driver ftdi_sio, USB 0403:6001 "
                                              "(FTDI FT232R USB UART); other serial ports: "));
  EXPECT_THAT(r.steps[2].text, HasSubstr("is stale (process 31337 is gone): remove it"));
  EXPECT_THAT(r.steps[2].text, HasSubstr("ModemManager runs and may probe serial ports"));
  EXPECT_EQ(r.steps[3].text, "9600 8E1 (the service bus) set and read back");
  EXPECT_THAT(r.steps[4].text, HasSubstr("CTS down, DSR up, DCD down, RI down: the control box shows the radio switched off"));
  // `run` leaves loopback off by default, so step 6 is skipped; a skipped step still counts
  // towards the seven and keeps the exit code at 0.
  EXPECT_EQ(r.steps[5].status, Status::Skipped);
  // The check leaves the port as it found it: closed, DTR and RTS down.
  EXPECT_TRUE(dev.closed);
  EXPECT_EQ(dev.outputBits & (TIOCM_DTR | TIOCM_RTS), 0);
}

TEST(BenchCheckSteps, TheReportIsOneLinePerStepAndJsonForScripts) {
  test::FakeSerialCalls dev;
  // A failure at step 3 gives the report both passed steps and a failed one to show.
  dev.openErrno = EBUSY;
  Bench b(dev);
  const fp::check::CheckResult r = b.run(Answering(burn::CheckProtocol()));
  const std::string json = fp::check::CheckJson(r);
  EXPECT_THAT(json, HasSubstr("\"program\": \"burnunit\""));
  EXPECT_THAT(json, HasSubstr("\"exitCode\": 3"));
  EXPECT_THAT(json, HasSubstr("{\"step\": 3, \"name\": \"in use\", \"result\": \"failed\", \"text\": \"/dev/ttyUSB0 is busy"));
  // Checks the passed steps too, as a line break in any text would split its step over two lines
  // of the report.
  for (const auto& s : r.steps) EXPECT_EQ(fp::check::StepLine(s).find('\n'), std::string::npos);
}

}  // namespace
