#include "platform/BoundedWrite.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

Written WriteAll(int fd, std::string_view data, int stallMs) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, stallMs);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) return Written::Stalled;
      if (r < 0) return Written::Failed;
      continue;
    }
    return Written::Failed;
  }
  return Written::All;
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
