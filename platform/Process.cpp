#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"

namespace plat {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Ignores SIGINT and SIGQUIT for its lifetime and gives the previous handling back.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt_);
    ::sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~InterruptsIgnored() { restore(); }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  // Async-signal-safe: also used in the child between fork and exec.
  void restore() const {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGQUIT, &oldQuit_, nullptr);
  }

 private:
  struct sigaction oldInt_{};
  struct sigaction oldQuit_{};
};

}  // namespace

std::optional<std::string> FindProgram(const std::string& dir, const std::vector<std::string>& names) {
  if (dir.empty()) return std::nullopt;
  std::string prefix = dir.back() == '/' ? dir : dir + '/';
  for (const auto& name : names) {
    if (name.empty()) continue;
    auto found = FindFile(prefix + name);
    if (found && IsExecutableFile(*found)) return found;
  }
  return std::nullopt;
}

ChildResult RunProgram(const std::string& path, const std::vector<std::string>& argv) {
  ChildResult result;
  // Everything the child needs is prepared before the fork: after it, the child only calls
  // async-signal-safe functions.
  std::vector<std::string> args = argv.empty() ? std::vector<std::string>{path} : argv;
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  // The exec report: the write end closes on a successful exec, so the parent reads either
  // nothing (the program runs) or the errno of the failed exec.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    result.error = std::string("cannot start a program: ") + std::strerror(errno);
    return result;
  }

  InterruptsIgnored ignored;
  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    result.error = std::string("cannot start a program: ") + std::strerror(err);
    return result;
  }
  if (pid == 0) {
    ::close(report[0]);
    ignored.restore();
    ::execv(path.c_str(), cargs.data());
    int err = errno;
    ssize_t unused = ::write(report[1], &err, sizeof err);
    (void)unused;
    ::_exit(127);
  }

  ::close(report[1]);
  int execErr = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &execErr, sizeof execErr);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);

  int status = 0;
  pid_t w;
  do {
    w = ::waitpid(pid, &status, 0);
  } while (w < 0 && errno == EINTR);

  if (n == static_cast<ssize_t>(sizeof execErr)) {
    result.error = std::strerror(execErr);
    return result;
  }
  result.started = true;
  if (w == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace plat
