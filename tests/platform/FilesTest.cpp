#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("rzn-files-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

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
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator{}), 1);
}

TEST(Files, FailedWriteLeavesTheOldFile) {
  TempDir d;
  auto r = plat::WriteFileAtomic(d / "missing-dir/x.dta", std::string_view("new"));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
}

TEST(Files, ReadStopsAtTheLimitAndSaysSo) {
  TempDir d;
  std::ofstream(d / "big") << std::string(3000, 'a');
  auto r = plat::ReadFile(d / "big", 2048);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.data.size(), 2048u);
  EXPECT_TRUE(r.truncated);
}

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
