/*
 * Sends a listing, line by line, either to a file or device or to a spooler program. The caller
 * opens a printer, calls line() for each line of code page 437 text and then finish(); after a
 * false result, error() holds the reason. The file printer writes each line at once in its
 * original bytes. The spooler printer only gathers UTF-8 text and starts its child process in
 * finish(), so its failures show up there, and a listing dropped without finish() is never
 * printed.
 */
#include "platform/Printer.h"

#include "platform/BoundedWrite.h"
#include "platform/Cp437.h"
#include "platform/Signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {
namespace {

// How long a printer device or the print spooler may take nothing before it counts as gone.
constexpr int AnswerLimitMs = 30000;

// Once fd_ is -1, after a failed open, a failed write or finish(), line() and finish() return
// false and leave error_ as it was.
class FilePrinter : public Printer {
 public:
  FilePrinter(std::string path, int stallLimitMs) : path_(std::move(path)), stallLimitMs_(stallLimitMs) {
    // Non-blocking, so that a device that stalls is waited for within a bound; a file never
    // stalls.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    // A failed open does not throw: the reason is kept, and the first line() or finish() returns
    // false.
    if (fd_ < 0) error_ = "cannot open " + path_ + ": " + OpenErrorText(errno);
  }
  ~FilePrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool line(std::string_view text) override {
    if (fd_ < 0) return false;
    std::string l(text);
    l += "\r\n";
    const Written w = WriteToFile(fd_, l, stallLimitMs_);
    if (w != Written::All) {
      error_ = "cannot write to " + path_ + ": " +
               (w == Written::Stalled ? "it took nothing for " + Duration(stallLimitMs_) : WriteErrorText(errno));
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    return true;
  }
  bool finish() override {
    if (fd_ < 0) return false;
    // The close is checked because some file systems report a write error only here.
    bool ok = ::close(fd_) == 0;
    if (!ok) error_ = "cannot write to " + path_ + ": " + std::strerror(errno);
    // Cleared even when the close failed: Linux has released the number by then, and the
    // destructor must not close it again.
    fd_ = -1;
    return ok;
  }
  std::string error() const override { return error_; }

 private:
  std::string path_;
  int stallLimitMs_;
  int fd_ = -1;
  std::string error_;
};

// Collects the listing and hands it to the spooler as one job when the listing ends.
class SpoolerPrinter : public Printer {
 public:
  explicit SpoolerPrinter(std::string program) : program_(std::move(program)) {}
  // The spooler takes UTF-8 text; the programs' lines are code page 437.
  bool line(std::string_view text) override {
    job_ += Cp437ToUtf8(text);
    job_ += "\r\n";
    return true;
  }
  bool finish() override;
  std::string error() const override { return error_; }

 private:
  std::string program_;
  std::string job_;
  std::string error_;
};

bool SpoolerPrinter::finish() {
  if (job_.empty()) return true;
  // Made before the fork: the child only writes it.
  const std::string cannotStart = "cannot start the print spooler " + program_;
  int in[2], err[2];
  // Close-on-exec matters here: if the spooler inherited the write end of its own input, it would
  // never see the end of the listing.
  if (::pipe2(in, O_CLOEXEC) != 0) { error_ = cannotStart + ": " + std::strerror(errno); return false; }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    error_ = cannotStart + ": " + std::strerror(errno);
    ::close(in[0]); ::close(in[1]);
    return false;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    error_ = cannotStart + ": " + std::strerror(errno);
    ::close(in[0]); ::close(in[1]); ::close(err[0]); ::close(err[1]);
    return false;
  }
  if (pid == 0) {
    ::dup2(in[0], 0);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 1);
    ::dup2(err[1], 2);
    // If the exec fails, the child sends cannotStart through the error pipe and exits with 127, so
    // the parent reports that text as the spooler's own message.
    char* argv[] = {const_cast<char*>(program_.c_str()), nullptr};
    ::execvp(program_.c_str(), argv);
    (void)!::write(2, cannotStart.data(), cannotStart.size());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(err[1]);
  IgnoreBrokenPipe();  // a spooler that ends early fails the write, it does not end us
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  // A failed write does not return yet: the child must still be waited for, and its message
  // explains more.
  bool written = WriteToFile(in[1], job_, AnswerLimitMs) == Written::All;
  ::close(in[1]);
  // Whatever the spooler says on its standard error is the message; it must end within a bound.
  std::string said;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerLimitMs);
  for (;;) {
    // Counted anew on each pass, so signals and slow output cannot stretch the limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{err[0], POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[512];
    ssize_t n = ::read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    // Text past about 2000 bytes is read but dropped, so a talkative spooler does not block on a
    // full pipe.
    if (said.size() < 2000) said.append(buf, static_cast<std::size_t>(n));
  }
  ::close(err[0]);
  int status = 0;
  pid_t done = ::waitpid(pid, &status, WNOHANG);
  if (done == 0) {
    // Standard error can close before the process ends, so it gets 50 waits of 100 ms, about 5
    // seconds, before it is killed.
    for (int i = 0; i < 50 && done == 0; ++i) {
      ::usleep(100000);
      done = ::waitpid(pid, &status, WNOHANG);
    }
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      error_ = program_ + " did not answer";
      return false;
    }
  }
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  if (auto nl = said.find('\n'); nl != std::string::npos) said.resize(nl);
  // Messages count only beside a failure: a warning with exit code 0 and the whole job written is
  // still a success.
  if (!said.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !written)) {
    error_ = said;
    return false;
  }
  if (!WIFEXITED(status)) {
    error_ = program_ + " was stopped by signal " + std::to_string(WTERMSIG(status));
    return false;
  }
  if (WEXITSTATUS(status) != 0) {
    error_ = program_ + " ended with exit code " + std::to_string(WEXITSTATUS(status));
    return false;
  }
  if (!written) {
    error_ = program_ + " did not take the whole listing";
    return false;
  }
  // Only success empties the job; after a failure, another finish() sends the same text again.
  job_.clear();
  return true;
}

}  // namespace

std::unique_ptr<Printer> OpenPrinterFile(const std::string& path, int stallLimitMs) {
  return std::make_unique<FilePrinter>(path, stallLimitMs);
}

std::unique_ptr<Printer> OpenPrinterSpooler(const std::string& program) {
  return std::make_unique<SpoolerPrinter>(program);
}

std::unique_ptr<Printer> OpenPrinter() {
  const char* lpt = std::getenv("RZN_LPT1");
  // An empty variable counts as unset.
  if (lpt && *lpt) return OpenPrinterFile(lpt);
  return OpenPrinterSpooler("lp");
}

}  // namespace plat
