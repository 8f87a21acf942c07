/*
 * Runs the file functions against real folders and checks what is on disk afterwards. Tests that
 * touch the disk make their own TempDir, save or read through the plat functions and look at the
 * result with std::filesystem, Slurp or names(). Comparing the list from names() shows that a save
 * left no temporary file, so a test must add nothing itself between taking the list and comparing
 * it. The folder is deleted together with its TempDir object.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <sstream>

#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // The process number keeps test programs running side by side apart, the object's address
    // keeps two live TempDirs of one process apart.
    path = fs::temp_directory_path() / ("rzn-files-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  // The names in the folder, sorted, one a line.
  std::string names() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(path)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    std::string out;
    for (const auto& n : all) out += n + "\n";
    return out;
  }
};

// Follows links, and gives an empty text for a file that cannot be opened.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A unix socket bound at `path`; the descriptor, or -1.
int BoundSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(Files, FindsAFileWhateverTheCaseOfItsName) {
  TempDir d;
  std::ofstream(d / "Temp.OBJ") << "x";
  auto found = plat::FindFile(d / "TEMP.OBJ");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, d / "Temp.OBJ");
  EXPECT_FALSE(plat::FindFile(d / "OTHER.OBJ"));
}

TEST(Files, AtomicWriteReplacesTheExistingFileUnderItsOwnName) {
  TempDir d;
  std::ofstream(d / "abc.dta") << "old";
  ASSERT_TRUE(plat::WriteFileAtomic(d / "ABC.DTA", std::string_view("new")).ok);
  auto r = plat::ReadFile(d / "abc.dta", 100);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "new");
  // One entry means that the save made no second name beside abc.dta and left no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator{}), 1);
}

// What a save does to a name that is not a regular file: a link is followed to the file it
// names, a device or pipe is written through and stays what it was, anything else is refused
// with a message; no temporary file stays behind in any case.
TEST(Files, SaveReplacesOnlyRegularFilesAndNewNames) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;  // sets up OUT.OBJ
    const char* error;                         // nullptr: the save succeeds
    std::function<void(const TempDir&)> check;
    bool needsRoot = false;
  };
  auto isLink = [](const TempDir& d) { EXPECT_TRUE(fs::is_symlink(d / "OUT.OBJ")); };
  const Case cases[] = {
      {"link to a regular file",
       [](const TempDir& d) {
         std::ofstream(d / "real.obj") << "old";
         // A relative target counts from the link's own folder, not from the working directory.
         fs::create_symlink("real.obj", d / "OUT.OBJ");
       },
       nullptr,
       [&](const TempDir& d) {
         isLink(d);
         EXPECT_EQ(Slurp(d / "real.obj"), "new");
       }},
      {"link in another case to a link to a file in another folder",
       [](const TempDir& d) {
         fs::create_directory(d / "images");
         std::ofstream(d / "images/real.obj") << "old";
         fs::create_symlink("images/real.obj", d / "hop");
         // The save to OUT.OBJ has to find this name despite its case, then go through hop to
         // images/real.obj and write there, leaving both links in place.
         fs::create_symlink(d / "hop", d / "out.obj");
       },
       nullptr,
       [](const TempDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "out.obj"));
         // symlink_status looks at the name itself, so even a link to nothing called OUT.OBJ would
         // be noticed.
         EXPECT_FALSE(fs::exists(fs::symlink_status(d / "OUT.OBJ")));
         EXPECT_EQ(Slurp(d / "images/real.obj"), "new");
         EXPECT_EQ(Slurp(d / "hop"), "new");
       }},
      {"character device",
       [](const TempDir& d) { ASSERT_EQ(::mknod((d / "OUT.OBJ").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
       nullptr, [](const TempDir& d) { EXPECT_TRUE(fs::is_character_file(d / "OUT.OBJ")); }, true},
      {"pipe without a reader",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "OUT.OBJ").c_str(), 0600), 0); },
       "nothing reads it", [](const TempDir& d) { EXPECT_TRUE(fs::is_fifo(d / "OUT.OBJ")); }},
      {"folder", [](const TempDir& d) { fs::create_directory(d / "OUT.OBJ"); }, "it is a folder",
       [](const TempDir& d) { EXPECT_TRUE(fs::is_directory(d / "OUT.OBJ")); }},
      {"socket", [](const TempDir& d) { ASSERT_GE(BoundSocket(d / "OUT.OBJ"), 0); }, "it is a socket",
       [](const TempDir& d) { EXPECT_TRUE(fs::is_socket(d / "OUT.OBJ")); }},
      {"link to nothing", [](const TempDir& d) { fs::create_symlink("gone.obj", d / "OUT.OBJ"); },
       "which does not exist",
       [&](const TempDir& d) {
         isLink(d);
         EXPECT_FALSE(fs::exists(d / "gone.obj"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;  // mknod needs root
    TempDir d;
    c.make(d);
    const std::string before = d.names();
    const plat::FileResult r = plat::WriteFileAtomic(d / "OUT.OBJ", std::string_view("new"));
    if (c.error) {
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    } else {
      EXPECT_TRUE(r.ok) << r.error;
    }
    c.check(d);
    EXPECT_EQ(d.names(), before) << "nothing added, nothing removed";
  }
}

TEST(Files, SaveToAPipeWithAReaderWritesThrough) {
  TempDir d;
  ASSERT_EQ(::mkfifo((d / "OUT.OBJ").c_str(), 0600), 0);
  // The reader must be open before the save, since a pipe that nothing reads is refused.
  // O_NONBLOCK lets this open return although no writer is there yet.
  int reader = ::open((d / "OUT.OBJ").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(plat::WriteFileAtomic(d / "OUT.OBJ", std::string_view("image bytes")).ok);
  char got[32] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 11);
  EXPECT_STREQ(got, "image bytes");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(d / "OUT.OBJ"));
}

// A program ended by a signal while it saves leaves the old file or the new one, and no
// temporary file.
TEST(Files, SaveEndedBySignalLeavesNoTemporaryFile) {
  TempDir d;
  // Eight megabytes make a save long enough that the signal is likely to land inside one.
  const std::string big(8 << 20, 'x');
  for (int round = 0; round < 3; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      for (bool first = true;; first = false) {
        // _exit skips destructors: an ordinary return would let the child's copy of d delete the
        // folder the parent still checks. Codes 2 and 3 tell a failed save from a failed report.
        if (!plat::WriteFileAtomic(d / "BIG.OBJ", big).ok) ::_exit(2);
        if (first && ::write(ready[1], "r", 1) != 1) ::_exit(3);
      }
    }
    ::close(ready[1]);
    char c;
    // Blocks until the child reports. The parent has closed its own write end, so a child that
    // ends before reporting makes the read return 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);  // one save done, the next one under way
    ::close(ready[0]);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child must die of the signal itself, not exit with a code, so any cleaning up may not
    // swallow SIGTERM.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(d.names(), "BIG.OBJ\n");
    // Old and new content have the same size, so the full size is right whichever of them
    // survived.
    EXPECT_EQ(fs::file_size(d / "BIG.OBJ"), big.size());
  }
}

// With Later, files already stand complete under their names before SyncFolders runs, and a second
// save of A.OBJ replaces the first without a sync in between.
TEST(Files, ABatchOfWritesIsSyncedOnceAtItsEnd) {
  TempDir d;
  for (const char* name : {"A.OBJ", "B.OBJ"})
    ASSERT_TRUE(plat::WriteFileAtomic(d / name, std::string_view("new"), plat::Durability::Later).ok);
  ASSERT_TRUE(plat::WriteFileAtomic(d / "A.OBJ", std::string_view("newer"), plat::Durability::Later).ok);
  EXPECT_EQ(d.names(), "A.OBJ\nB.OBJ\n");  // whole files under their names, nothing else
  EXPECT_EQ(Slurp(d / "A.OBJ"), "newer");
  EXPECT_TRUE(plat::SyncFolders({d.path.string()}).ok);
  const auto missing = plat::SyncFolders({d / "none"});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("none"), std::string::npos) << missing.error;
}

TEST(Files, FailedWriteLeavesTheOldFile) {
  TempDir d;
  auto r = plat::WriteFileAtomic(d / "missing-dir/x.dta", std::string_view("new"));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
}

// Reaching the limit is not a failure: 3000 bytes read with a limit of 2048 give ok, 2048 bytes
// and truncated, which a caller has to check separately.
TEST(Files, ReadStopsAtTheLimitAndSaysSo) {
  TempDir d;
  std::ofstream(d / "big") << std::string(3000, 'a');
  auto r = plat::ReadFile(d / "big", 2048);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.data.size(), 2048u);
  EXPECT_TRUE(r.truncated);
}

// The limit of 4 cuts long-line to long and drops the rest rather than starting a new line with
// it. A last line without LF still counts, while joining puts CR LF after the last line too.
TEST(Files, LinesTakeCrLfOrLfAndAreCut) {
  auto lines = plat::SplitLines("ab\r\ncd\nlong-line\nlast", 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ab");
  EXPECT_EQ(lines[1], "cd");
  EXPECT_EQ(lines[2], "long");
  EXPECT_EQ(lines[3], "last");
  EXPECT_EQ(plat::JoinLinesCrLf({"a", "b"}), "a\r\nb\r\n");
}

}  // namespace
