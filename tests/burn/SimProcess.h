// radiosim as a process of its own on a socket in a fresh temporary folder, for tests that
// run over the virtual serial line in real time.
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

extern char** environ;

namespace burntest {

inline std::string BinDir() {
  const char* d = std::getenv("RZN_BIN_DIR");
  return d ? d : "bin";
}

class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> options) {
    char tmpl[] = "/tmp/radiosim-XXXXXX";
    dir = mkdtemp(tmpl);
    socket = dir + "/com1";
    std::vector<std::string> args{BinDir() + "/radiosim", "--socket", socket, "--report", dir + "/report.json",
                                  "--dump", dir + "/prom.bin"};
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
  // Waits for the simulator to end (it ends when the PC side closes the line); its exit code.
  int wait() {
    int status = 0;
    if (pid_ <= 0) return -1;
    ::waitpid(pid_, &status, 0);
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

}  // namespace burntest
