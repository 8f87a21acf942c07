// pontosim as a process of its own, listening in a fresh temporary folder, for runs over the
// virtual serial line in real time. Its report and PROM dump land in that folder.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace linktest {

class PontoProcess {
 public:
  explicit PontoProcess(const std::vector<std::string>& options) {
    char tmpl[] = "/tmp/pontosim-XXXXXX";
    dir = ::mkdtemp(tmpl);
    socket = dir + "/com1";
    const char* bin = std::getenv("RZN_BIN_DIR");
    std::vector<std::string> args{std::string(bin ? bin : "bin") + "/pontosim", "--socket", socket,
                                  "--report", dir + "/report.json", "--dump", dir + "/prom.bin"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 500 && pid_ > 0 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PontoProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      wait();
    }
    std::filesystem::remove_all(dir);
  }
  PontoProcess(const PontoProcess&) = delete;
  PontoProcess& operator=(const PontoProcess&) = delete;

  bool started() const { return pid_ > 0 && std::filesystem::exists(socket); }
  // Waits for the box to end (it ends when the PC side closes the line); its exit code.
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir, socket;

 private:
  pid_t pid_ = -1;
};

}  // namespace linktest
