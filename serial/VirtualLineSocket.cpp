/*
 * Moves raw bytes over a socket and turns its interruptions, full buffers and closings into plain
 * results. Writing repeats until the last byte is sent or the time is up; reading waits once, then
 * drains what has arrived. The caller keeps the eof flag between reads, and once set it stops
 * further ones.
 */
#include "serial/VirtualLineSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace plat::vline {

std::string ErrnoText(int err) { return std::strerror(err); }

bool WriteAll(int fd, const std::uint8_t* data, std::size_t n, std::string& error) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so a peer that drains a few bytes at a time does not extend the limit.
  const auto deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs);
  while (n > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error here instead of a SIGPIPE.
    ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
    if (k > 0) {
      data += k;
      n -= static_cast<std::size_t>(k);
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        error = "the other end takes no data";
        return false;
      }
      // The result of this wait is not needed: the next send finds out whether there is room, an
      // error or a timeout.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left));
      continue;
    }
    error = k < 0 ? ErrnoText(errno) : "connection closed";
    return false;
  }
  return true;
}

bool ReadSome(int fd, std::deque<std::uint8_t>& in, int timeoutMs, bool& eof) {
  if (eof) return false;
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return false;
  bool got = false;
  std::uint8_t buf[512];
  for (;;) {
    ssize_t k = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (k > 0) {
      in.insert(in.end(), buf, buf + k);
      got = true;
      // A short read means the socket was drained: 700 waiting bytes come as 512, then 188, and
      // the loop ends.
      if (static_cast<std::size_t>(k) < sizeof buf) break;
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    eof = true;  // 0: the peer closed; <0: the socket failed
    break;
  }
  // Can be true with eof set in the same call, so the bytes in `in` still count.
  return got;
}

}  // namespace plat::vline
