/*
 * Pushes a buffer out through a descriptor, trying the write first and waiting with poll only once
 * the descriptor refuses bytes. WriteAllWithin does the loop through a WriteCalls object and
 * returns 0 or an errno value. WriteToFile runs it on the real system calls and sorts that number
 * into a Written value. The text functions turn such numbers and limits into words for messages.
 */
#include "platform/BoundedWrite.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace plat {
namespace {

class SystemCalls : public WriteCalls {
 public:
  std::uint64_t nowMs() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  int poll(pollfd* fds, nfds_t n, int timeoutMs) override { return ::poll(fds, n, timeoutMs); }
  ssize_t write(int fd, const void* buf, std::size_t n) override { return ::write(fd, buf, n); }
};

}  // namespace

WriteCalls& SystemWriteCalls() {
  static SystemCalls calls;
  return calls;
}

int WriteAllWithin(WriteCalls& io, int fd, const void* data, std::size_t n, int timeoutMs, WriteBound bound) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  const auto boundMs = static_cast<std::uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
  std::uint64_t deadline = io.nowMs() + boundMs;
  while (n > 0) {
    ssize_t k = io.write(fd, p, n);
    if (k > 0) {
      p += k;
      n -= static_cast<std::size_t>(k);
      // With a 30000 ms bound, bytes taken at 20000 ms move the deadline to 50000 ms.
      if (bound == WriteBound::Stall) deadline = io.nowMs() + boundMs;
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno != EAGAIN) return errno;
    // A write that returns 0 sets no errno, so EIO stands in and the loop cannot spin.
    if (k == 0) return EIO;
    const std::uint64_t now = io.nowMs();
    if (now >= deadline) return EAGAIN;
    pollfd room{fd, POLLOUT, 0};
    // Here now is below deadline, so the wait is at least 1 ms and never negative, which poll
    // would take as endless.
    io.poll(&room, 1, static_cast<int>(deadline - now));  // room, or a failure the next write tells
  }
  return 0;
}

Written WriteToFile(int fd, std::string_view data, int limitMs, WriteBound bound) {
  const int err = WriteAllWithin(SystemWriteCalls(), fd, data.data(), data.size(), limitMs, bound);
  if (err == 0) return Written::All;
  if (err == EAGAIN) return Written::Stalled;
  // The loop may return an EIO that errno never held.
  errno = err;
  return Written::Failed;
}

std::string WriteErrorText(int err) {
  if (err == EPIPE) return "its reader has gone";
  return std::strerror(err);
}

std::string OpenErrorText(int err) {
  if (err == ENXIO) return "nothing reads it (no reader, or no device)";
  return std::strerror(err);
}

std::string Duration(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace plat
