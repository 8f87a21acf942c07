// A program that runs a child program (fieldprg running a transfer program) and is asked to
// end meanwhile: the child is asked too and waited for, then the program ends by the signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Process.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
  int parentStatus = 0;
  std::string childSaw;  // what the child's trap wrote, "" when it had none
  bool childGone = false;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p);
  std::string s;
  std::getline(f, s);
  return s;
}

// Starts a process that runs `sh -c childBody` through RunProgram, sends it `sig` once the
// child said it is ready, and waits for its end. The child body gets the scratch folder as $1,
// and `terminal` as its standard input when one is given.
Ended EndWhileChildRuns(const std::string& childBody, int sig, int stopLimitMs, const std::string& terminal = "") {
  const fs::path dir = fs::temp_directory_path() / ("rzn-process-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string body = "echo $$ > \"$1/pid\"; " + childBody;
  const pid_t parent = ::fork();
  if (parent == 0) {
    if (!terminal.empty()) ::dup2(::open(terminal.c_str(), O_RDWR | O_NOCTTY), 0);
    plat::RunProgram("/bin/sh", {"sh", "-c", body, "sh", dir.string()}, stopLimitMs);
    ::_exit(0);  // only when the signal did not end it
  }
  Ended e;
  for (int i = 0; i < 1000 && !fs::exists(dir / "ready"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(parent, sig);
  ::waitpid(parent, &e.parentStatus, 0);
  e.childSaw = Slurp(dir / "saw");
  const pid_t child = static_cast<pid_t>(std::stol("0" + Slurp(dir / "pid")));
  e.childGone = child > 0 && ::kill(child, 0) != 0;
  if (child > 0 && !e.childGone) ::kill(child, SIGKILL);  // an orphan must not outlive the test
  fs::remove_all(dir);
  return e;
}

const char* const Ready = "touch \"$1/ready\"; while :; do sleep 0.02; done";

TEST(RunProgram, EndSignalIsPassedToTheChildThenEndsTheParent) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const std::string trap = "trap 'echo " + std::to_string(sig) + " > \"$1/saw\"; exit 3' " + std::to_string(sig) + "; ";
    const Ended e = EndWhileChildRuns(trap + Ready, sig, plat::ChildStopLimitMs);
    EXPECT_EQ(e.childSaw, std::to_string(sig)) << "the child was not asked to end";
    EXPECT_TRUE(e.childGone) << "the child outlived the parent";
    EXPECT_TRUE(WIFSIGNALED(e.parentStatus) && WTERMSIG(e.parentStatus) == sig) << e.parentStatus;
  }
}

TEST(RunProgram, ChildThatWillNotEndIsKilledAfterTheBound) {
  const Ended e = EndWhileChildRuns(std::string("trap '' TERM; ") + Ready, SIGTERM, 300);
  EXPECT_TRUE(e.childGone) << "the child outlived the parent";
  EXPECT_TRUE(WIFSIGNALED(e.parentStatus) && WTERMSIG(e.parentStatus) == SIGTERM) << e.parentStatus;
}

// A child that set the terminal raw and had to be killed cannot give it back: the parent sets
// the settings back that it handed over.
TEST(RunProgram, TerminalOfAKilledChildIsGivenBackByTheParent) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(master, &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO);
  const Ended e = EndWhileChildRuns(std::string("stty raw -echo; trap '' TERM; ") + Ready, SIGTERM, 300, ::ptsname(master));
  EXPECT_TRUE(e.childGone);
  termios after{};
  ASSERT_EQ(::tcgetattr(master, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  ::close(master);
}

}  // namespace
