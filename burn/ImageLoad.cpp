#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "burn/BurnRun.h"
#include "platform/Files.h"

namespace burn {

int LoadImageFile(const std::string& name, std::uint8_t* buffer, std::size_t size) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return -1;
  const std::string trimmed = name.substr(first, name.find_last_not_of(' ') - first + 1);
  const auto path = plat::FindFile(trimmed);
  if (!path) return -1;
  // Read and write access, as the transfer programs open it: a write-protected file counts
  // as missing, also for a user (root) whom the system would let write it anyway.
  const int fd = ::open(path->c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||  // a pipe or a device is no image file
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(fd);
    return -1;
  }
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return static_cast<int>(got);
}

}  // namespace burn
