// The device side of the virtual serial line, for simulators.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "serial/VirtualLine.h"
#include "serial/VirtualLineSocket.h"

namespace plat {
namespace {

// Not for TimePoint::max(), whose distance in milliseconds does not fit an int; nextBefore tests
// for that value first.
int MsUntil(VirtualLineDevice::TimePoint deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

VirtualLineDevice::TimePoint DeadlineIn(int timeoutMs) {
  if (timeoutMs < 0) return VirtualLineDevice::TimePoint::max();
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

// The path is unlinked only after a successful listen(), so a file that listen() refused to
// replace is kept.
VirtualLineDevice::~VirtualLineDevice() {
  closeConn();
  if (listen_ >= 0) {
    ::close(listen_);
    ::unlink(path_.c_str());
  }
}

bool VirtualLineDevice::listen(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    error_ = path + ": not a usable socket path";
    return false;
  }
  // The socket is bound under a name beside it and renamed into place once it listens, so
  // that a program that finds the path can connect at once (never "connection refused").
  const std::string bound = path.size() + 4 < sizeof addr.sun_path ? path + ".new" : path;
  std::memcpy(addr.sun_path, bound.data(), bound.size());
  // A name left behind by an earlier run would make bind fail.
  if (bound != path) ::unlink(bound.c_str());
  struct stat st{};
  // lstat judges the path itself, so a symbolic link is refused here and not followed.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error_ = path + ": exists and is not a socket";
      return false;
    }
    ::unlink(path.c_str());
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The order matters: bind creates the name, listen makes it connectable, and only then does
  // rename show it at path. On Linux a path of up to 103 characters leaves room for ".new" and the
  // closing zero; a longer one is bound directly and not renamed.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0 ||
      (bound != path && ::rename(bound.c_str(), path.c_str()) != 0)) {
    error_ = path + ": " + vline::ErrnoText(errno);
    if (fd >= 0) ::close(fd);
    if (bound != path) ::unlink(bound.c_str());
    return false;
  }
  listen_ = fd;
  path_ = path;
  return true;
}

bool VirtualLineDevice::accept(int timeoutMs) {
  closeConn();
  if (listen_ < 0) {
    error_ = "not listening";
    return false;
  }
  pollfd p{listen_, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) {
    error_ = path_ + ": nobody connected in time";
    return false;
  }
  int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    error_ = path_ + ": " + vline::ErrnoText(errno);
    return false;
  }
  conn_ = fd;
  // What the former PC side said is dropped, but msr_ is kept, so lines set while nobody was
  // connected go out in the first message.
  eof_ = false;
  in_.clear();
  mcr_ = 0;
  line_ = -1;
  nextSendAt_ = {};
  return sendMessage(vline::Modem, msr_);
}

void VirtualLineDevice::hangUp() { closeConn(); }

void VirtualLineDevice::closeConn() {
  if (conn_ >= 0) ::close(conn_);
  conn_ = -1;
}

bool VirtualLineDevice::sendMessage(std::uint8_t kind, std::uint8_t value) {
  if (conn_ < 0) {
    error_ = "no connection";
    return false;
  }
  std::uint8_t m[2] = {kind, value};
  std::string why;
  if (vline::WriteAll(conn_, m, 2, why)) return true;
  error_ = why;
  return false;
}

bool VirtualLineDevice::send(std::uint8_t byte) {
  if (pacing_) {
    auto now = std::chrono::steady_clock::now();
    if (nextSendAt_ > now) std::this_thread::sleep_until(nextSendAt_);
    // Counting from the planned time keeps a late wake-up from adding up: with 1150 microseconds
    // per byte and a send planned at 1150, the next is planned at 2300 even if this one leaves at
    // 1200. After a pause, now is the later time, so no burst makes up for it.
    nextSendAt_ = std::max(now, nextSendAt_) + std::chrono::microseconds(lineFormat().charMicros());
  }
  return sendMessage(vline::Data, byte);
}

bool VirtualLineDevice::send(const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes)
    if (!send(b)) return false;
  return true;
}

bool VirtualLineDevice::setModemStatus(std::uint8_t msr) {
  msr &= modem::InputLines;
  // Unchanged lines send nothing; the result then tells only whether there is a connection.
  if (msr == msr_) return conn_ >= 0;
  msr_ = msr;
  if (conn_ < 0) return false;  // sent at the next accept
  return sendMessage(vline::Modem, msr_);
}

bool VirtualLineDevice::sendRaw(std::uint8_t kind, std::uint8_t value) { return sendMessage(kind, value); }

bool VirtualLineDevice::fill(int timeoutMs) { return vline::ReadSome(conn_, in_, timeoutMs, eof_); }

VirtualLineEvent VirtualLineDevice::next(int timeoutMs) { return nextBefore(DeadlineIn(timeoutMs)); }

// Hands out one message per call, those already read first, and waits on the socket only when no
// whole message is left. If the PC side ends the connection, messages still in in_ come before
// Closed; after hangUp() Closed comes at once. mcr_ and line_ change as their message is taken
// out, so pcModemControl() and lineParams() match the events returned so far.
VirtualLineEvent VirtualLineDevice::nextBefore(TimePoint deadline) {
  if (conn_ < 0) return {VirtualLineEvent::Closed, 0};
  for (;;) {
    while (in_.size() >= 2) {
      std::uint8_t kind = in_[0], value = in_[1];
      in_.erase(in_.begin(), in_.begin() + 2);
      switch (kind) {
        case vline::Data:
          return {VirtualLineEvent::Data, value};
        case vline::Modem:
          mcr_ = value & modem::OutputLines;
          return {VirtualLineEvent::Modem, mcr_};
        case vline::Line:
          line_ = value;
          return {VirtualLineEvent::Line, value};
        default:
          break;  // unknown kind: skipped
      }
    }
    if (eof_) return {VirtualLineEvent::Closed, 0};
    // A deadline already past gives a wait of 0, so the socket is still looked at once before
    // Timeout.
    int wait = deadline == TimePoint::max() ? -1 : MsUntil(deadline);
    // Without a limit wait is -1 and Timeout is not returned; with one, a fill that ends early
    // with nothing goes round again.
    if (!fill(wait) && !eof_ && wait >= 0 && MsUntil(deadline) == 0) return {VirtualLineEvent::Timeout, 0};
  }
}

}  // namespace plat
