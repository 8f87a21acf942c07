#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace plat {
namespace {

std::pair<std::string, std::string> SplitDirName(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<std::string> FindFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (IsRegularFile(path)) return path;
  auto [dir, name] = SplitDirName(path);
  if (name.empty()) return std::nullopt;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      std::string candidate = dir + e->d_name;
      if (IsRegularFile(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  ::closedir(d);
  return found;
}

std::string PathForWrite(const std::string& path) {
  if (auto existing = FindFile(path)) return *existing;
  return path;
}

ReadResult ReadFile(const std::string& path, std::size_t maxBytes) {
  ReadResult r;
  auto found = FindFile(path);
  if (!found) {
    r.error = "file not found";
    return r;
  }
  int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.error = std::strerror(errno);
    return r;
  }
  unsigned char buf[65536];
  for (;;) {
    std::size_t want = sizeof buf;
    if (r.data.size() + want > maxBytes) want = maxBytes - r.data.size();
    if (want == 0) {
      // One more byte tells whether the file goes on.
      unsigned char extra;
      ssize_t n = ::read(fd, &extra, 1);
      r.truncated = n > 0;
      break;
    }
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = std::strerror(errno);
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    r.data.insert(r.data.end(), buf, buf + n);
  }
  ::close(fd);
  r.ok = true;
  return r;
}

FileResult WriteFileAtomic(const std::string& path, std::string_view data) {
  FileResult r;
  std::string target = PathForWrite(path);
  auto [dir, name] = SplitDirName(target);
  std::random_device rd;
  std::string tmp = dir + "." + name + ".tmp" + std::to_string(rd() % 1000000);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    r.error = std::strerror(errno);
    return r;
  }
  // Keep the mode of the file being replaced.
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      r.error = n < 0 ? std::strerror(errno) : "nothing written";
      ::close(fd);
      ::unlink(tmp.c_str());
      return r;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    r.error = std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return r;
  }
  if (::close(fd) != 0) {
    r.error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return r;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    r.error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return r;
  }
  r.ok = true;
  return r;
}

FileResult WriteFileAtomic(const std::string& path, const Bytes& data) {
  return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::vector<std::string> SplitLines(std::string_view text, std::size_t maxLine, std::size_t maxLines) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size() && lines.size() < maxLines) {
    std::size_t end = text.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::size_t len = end - pos;
    if (len > 0 && text[pos + len - 1] == '\r') --len;
    lines.emplace_back(text.substr(pos, std::min(len, maxLine)));
    pos = next;
  }
  return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::string CurrentDirectory() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

std::string ProgramDirectory() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.parent_path().string();
}

}  // namespace plat
