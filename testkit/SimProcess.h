// radiosim as a process of its own on a socket in a fresh temporary folder, and the burnunit
// program, for tests and benchmarks that run over the virtual serial line in real time.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testkit/ProgramRun.h"

namespace burntest {

using rzntest::BinDir;

class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> options) {
    char tmpl[] = "/tmp/radiosim-XXXXXX";
    dir = mkdtemp(tmpl);
    socket = dir + "/com1";
    std::vector<std::string> args{BinDir() + "/radiosim", "--socket", socket,           "--report",
                                  dir + "/report.json",   "--dump",   dir + "/prom.bin"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 500 && pid_ > 0 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~SimProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      wait();
    }
    std::filesystem::remove_all(dir);
  }
  bool started() const { return pid_ > 0 && std::filesystem::exists(socket); }
  // Waits for the simulator to end (it ends when the PC side closes the line), at most
  // timeoutMs, then ends it; its exit code (-1 when it had to be ended).
  int wait(int timeoutMs = 10000) {
    int status = 0;
    if (pid_ <= 0) return -1;
    for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
      if (waited >= timeoutMs) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string file(const std::string& name) const {
    std::string s;
    if (FILE* f = std::fopen((dir + "/" + name).c_str(), "rb")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  }

  std::string dir, socket;

 private:
  pid_t pid_ = -1;
};

using rzntest::Result;

// Starts burnunit in `cwd` with the arguments and the environment added (stdin /dev/null,
// stdout and stderr kept), and waits for it.
inline Result RunBurnunit(const std::string& cwd, const std::vector<std::string>& args,
                          const std::vector<std::string>& env) {
  return rzntest::RunProgram("burnunit", cwd, args, env);
}

}  // namespace burntest
