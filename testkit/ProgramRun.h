// Runs one of the package's programs as a process of its own, for the tests that drive the
// real binaries: in a given folder, with arguments and added environment, stdin /dev/null,
// stdout and stderr caught.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace rzntest {

// The folder of the package's programs, absolute (the programs are started in other folders).
inline std::string BinDir() {
  const char* d = std::getenv("RZN_BIN_DIR");
  return std::filesystem::absolute(d ? d : "bin").string();
}

struct Result {
  int code = -1;
  std::string out, err;
  double cpuSeconds = 0;  // user and system time of the program
};

// Starts the program of BinDir() in `cwd` with the arguments and the environment added
// (stdout and stderr go to files in `cwd`, or both to `outFd` when one is given), and waits
// for it. `code` is -1 when it ended by a signal.
inline Result RunProgram(const std::string& program, const std::string& cwd, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, int outFd = -1) {
  std::vector<std::string> argStore{BinDir() + "/" + program};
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
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, outFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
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

}  // namespace rzntest
