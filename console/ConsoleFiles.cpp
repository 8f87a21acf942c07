// Files of the console: open by name and mode, one read request at a time, close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "console/Console.h"
#include "platform/Files.h"

namespace con {
namespace {

// Opens files by name and mode and serves read requests from them. flopen builds a File that the
// caller owns and settles whether it is buffered; flget then answers from a single read or from
// the File's buffer, and flclose destroys the File, whose destructor closes the descriptor. A
// failed opening gives null, but passing null to flget or flclose ends the program through
// untrapped. Once flget has returned -1, atEnd_ makes later calls on that File return -1 as well.
constexpr std::size_t ReadBufferSize = 2048;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A file whose write-protection is on for everyone, as the read-only attribute of a DOS file:
// refused for writing even where the user could override the permission bits.
bool WriteProtected(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

File::~File() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
}

FileHandle Console::flopen(std::string_view rawName, std::string_view mode) {
  const std::string name(Trim(rawName));
  if (name.empty() || mode.empty()) return nullptr;
  // From here an early return destroys f, and with it closes a descriptor that was already opened.
  FileHandle f(new File);
  f->name_ = name;
  f->mode_ = mode;

  // The standard handles; the DOS auxiliary and printer handles have no counterpart here.
  static constexpr const char* StdNames[] = {"stdin", "stdout", "stderr"};
  for (int h = 0; h < 3; ++h) {
    if (name == StdNames[h]) {
      f->fd_ = h;
      f->ownsFd_ = false;
      return f;
    }
  }
  if (name == "stdaux" || name == "stdprt") return nullptr;

  const bool update = mode.find('+') != std::string_view::npos;
  int flags;
  std::string path;
  switch (std::tolower(static_cast<unsigned char>(mode.front()))) {
    case 'w':
      flags = O_CREAT | O_TRUNC | (update ? O_RDWR : O_WRONLY);
      path = plat::PathForWrite(name);
      break;
    case 'a':
      flags = O_CREAT | O_APPEND | (update ? O_RDWR : O_WRONLY);
      path = plat::PathForWrite(name);
      break;
    case 'r': {
      auto found = plat::FindFile(name);
      if (!found) return nullptr;
      path = *found;
      flags = update ? O_RDWR : O_RDONLY;
      // Only pure reading is buffered: reading ahead would move the file offset past what the
      // caller has received, which matters when the same descriptor also writes.
      f->buffered_ = !update;
      break;
    }
    default:
      return nullptr;
  }
  f->fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (f->fd_ < 0) return nullptr;
  if ((flags & O_ACCMODE) != O_RDONLY && WriteProtected(f->fd_)) return nullptr;
  if (f->buffered_) f->buf_.resize(ReadBufferSize);
  return f;
}

int Console::flget(void* buffer, int count, File* file) {
  if (!file || file->fd_ < 0) untrapped(err::BadHandle);
  if (file->atEnd_ || count <= 0) {
    file->atEnd_ = true;
    return -1;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  auto readOnce = [&](void* to, std::size_t n) -> ssize_t {
    ssize_t k;
    // A signal can interrupt a read before it delivers anything; that is no error, so the read is
    // repeated.
    do k = ::read(file->fd_, to, n);
    while (k < 0 && errno == EINTR);
    return k;
  };
  std::size_t delivered = 0;
  if (!file->buffered_) {
    // A single read, so a terminal or pipe may deliver fewer bytes than count.
    ssize_t k = readOnce(out, static_cast<std::size_t>(count));
    delivered = k > 0 ? static_cast<std::size_t>(k) : 0;
  } else {
    while (delivered < static_cast<std::size_t>(count)) {
      if (file->pos_ == file->len_) {
        ssize_t k = readOnce(file->buf_.data(), file->buf_.size());
        // Bytes already delivered are still returned; the -1 is left to the next call.
        if (k <= 0) break;
        file->pos_ = 0;
        file->len_ = static_cast<std::size_t>(k);
      }
      // A request for 3000 bytes from a long regular file takes 2048 from the first fill and 952
      // from the second, leaving 1096 for the next call.
      std::size_t n = std::min(file->len_ - file->pos_, static_cast<std::size_t>(count) - delivered);
      std::memcpy(out + delivered, file->buf_.data() + file->pos_, n);
      file->pos_ += n;
      delivered += n;
    }
  }
  if (delivered == 0) {
    file->atEnd_ = true;
    return -1;
  }
  return static_cast<int>(delivered);
}

void Console::flclose(FileHandle file) {
  if (!file) untrapped(err::BadHandle);
  file.reset();
}

}  // namespace con
