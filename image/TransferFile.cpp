// The image file as the transfer programs read it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/Transfer.h"
#include "platform/Files.h"

namespace fp::xfer {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

FileRead ReadImageFile(std::string_view name, std::span<std::uint8_t> buffer) {
  FileRead r;
  const std::string trimmed(Trim(name));
  const auto found = trimmed.empty() ? std::nullopt : plat::FindFile(trimmed);
  if (!found) {
    r.error = "no such file";
    return r;
  }
  r.path = *found;
  // O_NONBLOCK: a FIFO under the name must not hold the program in open or read.
  const int fd = ::open(r.path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    r.error = std::strerror(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.error = "not a regular file";
  } else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    // The read-only attribute of a DOS file: a write-protected file is not opened for update.
    r.error = "the file is write-protected";
  }
  if (!r.error.empty()) {
    ::close(fd);
    return r;
  }
  r.opened = true;
  while (r.bytes < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + r.bytes, buffer.size() - r.bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.bytes += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return r;
}

std::string_view ReadChecksumVerdict(std::span<const std::uint8_t> prom) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : prom) sum = static_cast<std::uint8_t>(sum + b);
  if (sum == 0) return "image checksum right";
  return "the radio's bytes do not add up to zero: it was not written by this package or is damaged "
         "(burnunit and loadlink leave C000H, C002H and C005H as the radio holds them)";
}

}  // namespace fp::xfer
