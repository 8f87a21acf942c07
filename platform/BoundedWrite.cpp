#include "platform/BoundedWrite.h"

#include "platform/SerialCalls.h"

#include <cerrno>
#include <cstring>

namespace plat {

Written WriteAll(int fd, std::string_view data, int stallMs) {
  const int err = WriteAllWithin(SystemSerialCalls(), fd, data.data(), data.size(), stallMs, WriteBound::Stall);
  if (err == 0) return Written::All;
  if (err == EAGAIN) return Written::Stalled;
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
