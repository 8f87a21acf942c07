#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/Files.h"
#include "platform/Signals.h"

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

// The signals that are passed on to a running child.
constexpr int ForwardedSignals[] = {SIGTERM, SIGHUP};
constexpr int ChildPollMs = 20;  // how often a child asked to end is looked at

// What the forwarding handler needs (async-signal-safe state).
volatile sig_atomic_t g_child = 0;     // the running child; 0 before it is known
volatile sig_atomic_t g_endAsked = 0;  // the end signal that came while it ran

void ForwardToChild(int sig) {
  const int saved = errno;
  g_endAsked = sig;
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), sig);
  errno = saved;
}

// Passes SIGTERM and SIGHUP on to the child for its lifetime (a signal ignored by whoever
// started us stays ignored) and gives the previous handling back.
class EndSignalsForwarded {
 public:
  EndSignalsForwarded() {
    g_child = 0;
    g_endAsked = 0;
    struct sigaction forward{};
    forward.sa_handler = ForwardToChild;
    sigemptyset(&forward.sa_mask);
    for (std::size_t i = 0; i < std::size(ForwardedSignals); ++i) {
      ::sigaction(ForwardedSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_IGN) ::sigaction(ForwardedSignals[i], &forward, nullptr);
    }
  }
  ~EndSignalsForwarded() { restore(); }
  EndSignalsForwarded(const EndSignalsForwarded&) = delete;
  EndSignalsForwarded& operator=(const EndSignalsForwarded&) = delete;

  // Async-signal-safe: also used in the child between fork and exec.
  void restore() const {
    for (std::size_t i = 0; i < std::size(ForwardedSignals); ++i) ::sigaction(ForwardedSignals[i], &old_[i], nullptr);
  }

 private:
  struct sigaction old_[std::size(ForwardedSignals)]{};
};

// The terminal's settings as they are handed to the child, given back when the child could
// not do it itself.
class HandedOverTerminal {
 public:
  HandedOverTerminal() : saved_(::isatty(0) && ::tcgetattr(0, &mode_) == 0) {}
  void giveBack() const {
    if (saved_) ::tcsetattr(0, TCSANOW, &mode_);
  }

 private:
  termios mode_{};
  bool saved_;
};

struct ChildEnd {
  bool reaped = false;  // status holds how it ended
  bool killed = false;  // it did not end within the bound after an end signal
  int status = 0;
};

// Waits for the child's end. Once an end signal was passed on, it has stopLimitMs; then it is
// killed.
ChildEnd AwaitChild(pid_t pid, int stopLimitMs) {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  ChildEnd end;
  for (;;) {
    const pid_t w = ::waitpid(pid, &end.status, g_endAsked ? WNOHANG : 0);
    end.reaped = w == pid;
    if (end.reaped || (w < 0 && errno != EINTR)) return end;
    if (!g_endAsked) continue;
    if (!deadline) deadline = Clock::now() + std::chrono::milliseconds(stopLimitMs);
    if (Clock::now() >= *deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(ChildPollMs));
  }
  ::kill(pid, SIGKILL);
  pid_t w;
  do {
    w = ::waitpid(pid, &end.status, 0);
  } while (w < 0 && errno == EINTR);
  end.reaped = w == pid;
  end.killed = true;
  return end;
}

void RestoreDefault(int sig) {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
}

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

ChildResult RunProgram(const std::string& path, const std::vector<std::string>& argv, int stopLimitMs,
                       std::string* said) {
  ChildResult result;
  // The child's standard error into a file of no name, read back once it ended.
  int errors = -1;
  if (said) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string tmpl = (dir / "rzn-child-XXXXXX").string();
    errors = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (errors >= 0) ::unlink(tmpl.c_str());
  }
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

  const HandedOverTerminal terminal;
  InterruptsIgnored ignored;
  EndSignalsForwarded forwarded;
  // Held until the child's number is known, so that no end signal misses the child.
  EndSignalsHeld held;
  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    if (errors >= 0) ::close(errors);
    result.error = std::string("cannot start a program: ") + std::strerror(err);
    return result;
  }
  if (pid == 0) {
    ::close(report[0]);
    ignored.restore();
    forwarded.restore();
    RestoreDefault(SIGPIPE);
    if (errors >= 0) ::dup2(errors, 2);  // the copy keeps no close-on-exec
    held.end();
    ::execv(path.c_str(), cargs.data());
    int err = errno;
    ssize_t unused = ::write(report[1], &err, sizeof err);
    (void)unused;
    ::_exit(127);
  }
  g_child = pid;
  held.end();

  ::close(report[1]);
  int execErr = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &execErr, sizeof execErr);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);

  const ChildEnd end = AwaitChild(pid, stopLimitMs);
  if (end.killed) terminal.giveBack();
  g_child = 0;
  if (errors >= 0) {
    said->clear();
    char buf[4096];
    ::lseek(errors, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(errors, buf, sizeof buf)) > 0;) {
      ssize_t unused = ::write(2, buf, static_cast<std::size_t>(got));
      (void)unused;
      if (said->size() < 64 * 1024) said->append(buf, static_cast<std::size_t>(got));
    }
    ::close(errors);
  }
  forwarded.restore();
  // The end signal that came meanwhile ends this program now, as it would have without a child.
  if (g_endAsked) ::raise(g_endAsked);

  if (n == static_cast<ssize_t>(sizeof execErr)) {
    result.error = std::strerror(execErr);
    return result;
  }
  result.started = true;
  if (end.reaped && WIFEXITED(end.status)) result.exitCode = WEXITSTATUS(end.status);
  return result;
}

}  // namespace plat
