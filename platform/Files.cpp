#include "platform/Files.h"

#include "platform/BoundedWrite.h"
#include "platform/Signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <ctime>

namespace plat {
namespace {

constexpr int MaxLinks = 40;              // as the kernel follows them
constexpr int DeviceStallLimitMs = 30000;  // a device or pipe that takes nothing this long has failed
constexpr int TemporaryNameAttempts = 5;   // temporary names tried when one is taken

std::pair<std::string, std::string> SplitDirName(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where a link points, as a path usable from here (a relative target counts from the link's
// folder).
std::string LinkTarget(const std::string& link) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n < 0) return link + "/";  // unreadable: a name that does not exist
  std::string target(buf, static_cast<std::size_t>(n));
  return target.starts_with('/') ? target : SplitDirName(link).first + target;
}

// A link of the process file system (/proc/self/fd/1, /dev/fd/1): it names an open file,
// which may have no name of its own.
bool IsProcessLink(const std::string& link) {
  const std::string dir = SplitDirName(link).first;
  struct statfs fs{};
  return ::statfs(dir.empty() ? "." : dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

FileResult Failed(const std::string& what) { return {false, what}; }

// Writes everything to fd and syncs it (Durability::Now).
FileResult WriteAndSync(int fd, std::string_view data, Durability when) {
  const Written w = WriteToFile(fd, data, DeviceStallLimitMs);
  if (w != Written::All) return Failed(w == Written::Failed ? std::strerror(errno) : "nothing written");
  if (when == Durability::Now && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
    return Failed(std::strerror(errno));
  return {true, ""};
}

// Syncs a folder, so that a rename in it is on the disk. A folder that may not be read
// cannot be synced by us; the file is written all the same.
FileResult SyncFolder(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {true, ""};
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const int err = errno;
  ::close(fd);
  if (!synced) return Failed("written, but its folder cannot be synced: " + std::string(std::strerror(err)));
  return {true, ""};
}

// Creates a new file `stem` + six digits: the digits from the thread and the clock, so that
// threads and programs writing beside each other take different names, and the next number
// when one is taken. Gives the descriptor (-1 with errno) and the name.
int CreateTemporary(const std::string& stem, std::string& name) {
  constexpr unsigned Names = 1000000;  // six digits
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned n = static_cast<unsigned>(::gettid()) * 7919u + static_cast<unsigned>(now.tv_nsec);
  for (int i = 0; i < TemporaryNameAttempts; ++i, ++n) {
    name = stem + std::to_string(n % Names);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Creates the new file `target` whole: the bytes go to a file of the folder that has no name
// yet (O_TMPFILE), which gets its name only when every byte is in it, so that no temporary
// name ever shows and nothing is left on any way out. nullopt when the file system cannot do
// that or the name was taken meanwhile: then the temporary name is the way.
std::optional<FileResult> CreateWhole(const std::string& dir, const std::string& target, std::string_view data,
                                      Durability when) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  const FileResult r = WriteAndSync(fd, data, when);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const bool named = r.ok && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
  ::close(fd);
  if (!r.ok) return r;
  if (!named) return std::nullopt;
  return when == Durability::Now ? SyncFolder(dir) : r;
}

// Replaces (or creates) the regular file `target`: the bytes go to a temporary file beside it,
// which is synced and renamed into place. The end signals wait meanwhile, so that no way out
// leaves the temporary file behind.
FileResult ReplaceFile(const std::string& target, std::string_view data, Durability when) {
  auto [dir, name] = SplitDirName(target);
  EndSignalsHeld held;
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno == ENOENT)
    if (auto whole = CreateWhole(dir, target, data, when)) return *whole;
  std::string tmp;
  const int fd = CreateTemporary(dir + "." + name + ".tmp", tmp);
  if (fd < 0) return Failed(std::strerror(errno));
  // Keep the mode of the file being replaced.
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  FileResult r = WriteAndSync(fd, data, when);
  if (::close(fd) != 0 && r.ok) r = Failed(std::strerror(errno));
  if (r.ok && ::rename(tmp.c_str(), target.c_str()) != 0) r = Failed(std::strerror(errno));
  if (!r.ok) {
    ::unlink(tmp.c_str());
    return r;
  }
  return when == Durability::Now ? SyncFolder(dir) : r;
}

// Writes to a device or a pipe as it stands; one that takes nothing for a while fails.
FileResult WriteThrough(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(OpenErrorText(errno));
  const Written w = WriteToFile(fd, data, DeviceStallLimitMs);
  const int err = errno;
  const bool closed = ::close(fd) == 0;
  if (w == Written::Stalled) return Failed("it took nothing for " + Duration(DeviceStallLimitMs));
  if (w == Written::Failed) return Failed(WriteErrorText(err));
  if (!closed) return Failed(std::strerror(errno));
  return {true, ""};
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

WriteTarget TargetForWrite(const std::string& path) {
  using Way = WriteTarget::Way;
  struct stat st{};
  std::string name = path;
  if (::lstat(name.c_str(), &st) != 0) {
    auto found = errno == ENOENT ? FindFile(path) : std::nullopt;
    if (!found) return {Way::Replace, path, ""};  // a new name, or the open says what is wrong
    name = *found;
  }
  for (int hop = 0;; ++hop) {
    if (::lstat(name.c_str(), &st) != 0)
      return {Way::Refuse, path,
              "it is a link to " + name + (errno == ENOENT ? ", which does not exist" : ": " + std::string(std::strerror(errno)))};
    if (!S_ISLNK(st.st_mode)) break;
    // /proc/self/fd/N (behind /dev/stdout) stands for a file the program holds open, maybe a
    // terminal or a pipe: written through as the name it was given.
    if (IsProcessLink(name)) return {Way::WriteThrough, path, ""};
    if (hop == MaxLinks) return {Way::Refuse, path, "it is a chain of links that does not end"};
    name = LinkTarget(name);
  }
  if (S_ISREG(st.st_mode)) return {Way::Replace, name, ""};
  if (S_ISDIR(st.st_mode)) return {Way::Refuse, path, "it is a folder"};
  if (S_ISSOCK(st.st_mode)) return {Way::Refuse, path, "it is a socket, not a file"};
  return {Way::WriteThrough, name, ""};  // a device or a named pipe
}

std::string PathForWrite(const std::string& path) {
  WriteTarget t = TargetForWrite(path);
  return t.way == WriteTarget::Way::Refuse ? path : t.path;
}

ReadResult ReadFile(const std::string& path, std::size_t maxBytes) {
  ReadResult r;
  auto found = FindFile(path);
  if (!found) {
    r.error = ReadFailureReason(path);  // none, or a folder, a pipe or a device in its place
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

FileResult WriteFileAtomic(const WriteTarget& t, std::string_view data, Durability when) {
  switch (t.way) {
    case WriteTarget::Way::Refuse: return {false, t.error};
    case WriteTarget::Way::WriteThrough: return WriteThrough(t.path, data);
    case WriteTarget::Way::Replace: break;
  }
  return ReplaceFile(t.path, data, when);
}

FileResult WriteFileAtomic(const std::string& path, std::string_view data, Durability when) {
  return WriteFileAtomic(TargetForWrite(path), data, when);
}

FileResult WriteFileAtomic(const std::string& path, const Bytes& data, Durability when) {
  return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), when);
}

FileResult SyncFolders(const std::vector<std::string>& folders) {
  for (const std::string& dir : folders) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failed(dir + ": cannot be synced: " + std::strerror(errno));
    const bool synced = ::syncfs(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!synced) return Failed(dir + ": cannot be synced: " + std::strerror(err));
  }
  for (const std::string& dir : folders)
    if (FileResult r = SyncFolder(dir); !r.ok) return Failed(dir + ": " + r.error);
  return {true, ""};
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

// Why a file cannot be read, found whatever the case of its name.
std::string ReadFailureReason(const std::string& path) {
  const auto found = FindFile(path);
  if (!found) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a pipe (FIFO), not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    return "it is not a file";
  }
  const ReadResult probe = ReadFile(*found, 1);
  if (!probe.ok) return probe.error;
  // Opened and read here: the failure came while reading further.
  return "the file could not be read to its end";
}

}  // namespace plat
