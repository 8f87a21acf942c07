// radiosim as a process of its own on a socket in a fresh temporary folder, and the burnunit
// program, for tests and benchmarks that run over the virtual serial line in real time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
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

namespace burntest {

// The folder of the package's programs, absolute (the programs are started in other folders).
inline std::string BinDir() {
  const char* d = std::getenv("RZN_BIN_DIR");
  return std::filesystem::absolute(d ? d : "bin").string();
}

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

struct Result {
  int code = -1;
  std::string out, err;
  double cpuSeconds = 0;  // user and system time of the program
};

// Starts burnunit in `cwd` with the arguments and the environment added (stdin /dev/null,
// stdout and stderr kept), and waits for it.
inline Result RunBurnunit(const std::string& cwd, const std::vector<std::string>& args,
                          const std::vector<std::string>& env) {
  std::vector<std::string> argStore{BinDir() + "/burnunit"};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore(env);
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out = cwd + "/stdout.txt", err = cwd + "/stderr.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Result r;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpuSeconds = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  }
  posix_spawn_file_actions_destroy(&fa);
  auto slurp = [](const std::string& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

}  // namespace burntest
