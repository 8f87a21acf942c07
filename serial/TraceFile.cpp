#include "serial/TraceFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/BoundedWrite.h"
#include "serial/TraceSignal.h"

namespace plat {
namespace {

constexpr int TraceStallMs = 100;  // a reader may take this long to take one line
constexpr mode_t NewFileMode = 0666;  // less the user's umask

std::string Named(const std::string& path) { return "the trace file " + path + " (RZN_TRACE)"; }

// Why an existing file of this type cannot take a trace; empty when it can.
std::string TypeProblem(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) return Named(path) + " is a folder: name a file in it";
  if (S_ISSOCK(mode)) return Named(path) + " is a socket: name a file";
  if (S_ISBLK(mode)) return Named(path) + " is a disk device: name a file";
  if (S_ISREG(mode) || S_ISCHR(mode) || S_ISFIFO(mode)) return {};
  return Named(path) + " is not a file: name a file";
}

std::string OpenProblem(const std::string& path, int err) {
  if (err == ENXIO) return Named(path) + " is a FIFO that nobody reads: start its reader first, or name a file";
  return Named(path) + " cannot be written (" + std::strerror(err) + ")";
}

// A write to a FIFO whose reader left would raise SIGPIPE; it is held back and taken here, so
// that the failure comes back as EPIPE whatever the program does with the signal.
class QuietPipe {
 public:
  explicit QuietPipe(bool on) : on_(on) {
    if (!on_) return;
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~QuietPipe() {
    if (!on_) return;
    timespec none{};
    while (::sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }

 private:
  bool on_;
  sigset_t pipe_{}, before_{};
};

}  // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    error = TypeProblem(path, st.st_mode);
    if (!error.empty()) return nullptr;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, NewFileMode);
  if (fd < 0) {
    error = OpenProblem(path, errno);
    return nullptr;
  }
  if (::fstat(fd, &st) != 0 || !(error = TypeProblem(path, st.st_mode)).empty()) {
    if (error.empty()) error = OpenProblem(path, errno);
    ::close(fd);
    return nullptr;
  }
  auto file = std::unique_ptr<TraceFile>(new TraceFile(fd, path, S_ISFIFO(st.st_mode)));
  WatchTraceForSignals(fd);
  return file;
}

TraceFile::TraceFile(int fd, std::string path, bool isFifo) : fd_(fd), path_(std::move(path)), isFifo_(isFifo) {}

TraceFile::~TraceFile() {
  UnwatchTraceForSignals(fd_);
  ::close(fd_);
}

void TraceFile::line(const std::string& text) {
  if (!failure_.empty()) return;  // the trace is broken off; the failure says where
  const std::string out = text + "\r\n";
  int err = 0;
  if (writeAll(out.data(), out.size(), err)) {
    ++lines_;
    return;
  }
  failure_ = Named(path_) + " could not be written after " + std::to_string(lines_) + " lines (" +
             (err == EAGAIN ? std::string("its reader takes nothing") : std::strerror(err)) +
             "); the trace is incomplete";
}

bool TraceFile::writeAll(const char* data, std::size_t n, int& err) {
  QuietPipe quiet(isFifo_);
  const Written w = WriteToFile(fd_, std::string_view(data, n), TraceStallMs, WriteBound::Total);
  err = w == Written::All ? 0 : w == Written::Stalled ? EAGAIN : errno;
  return w == Written::All;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string TraceTargetProblem(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    std::string problem = TypeProblem(path, st.st_mode);
    // A FIFO is not opened here: closing it again would end its reader. Whether someone reads
    // it shows when the port is opened.
    if (!problem.empty() || S_ISFIFO(st.st_mode)) return problem;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, NewFileMode);
  if (fd < 0) return OpenProblem(path, errno);
  ::close(fd);
  return {};
}

}  // namespace plat
