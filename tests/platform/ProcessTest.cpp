// A program that runs a child program (fieldprg running a transfer program) and is asked to
// end meanwhile: the child is asked too and waited for, then the program ends by the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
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
// child said it is ready, and waits for its end. The child body gets the scratch folder as $1.
Ended EndWhileChildRuns(const std::string& childBody, int sig, int stopLimitMs) {
  const fs::path dir = fs::temp_directory_path() / ("rzn-process-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string body = "echo $$ > \"$1/pid\"; " + childBody;
  const pid_t parent = ::fork();
  if (parent == 0) {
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

}  // namespace
