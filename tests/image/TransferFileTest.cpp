// The image file as the transfer programs read it: found whatever its case, read into the
// start of the buffer, refused when write-protected or not a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/Transfer.h"

namespace fp::xfer {
namespace {

// Every test gets a fresh folder, named after the process so that test programs running side by
// side do not meet. TearDown also runs after a failed ASSERT, which leaves only the test body.
class TransferFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("rzn-xfer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto p = dir_ / name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before its path is handed out.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::filesystem::path dir_;
};

TEST_F(TransferFile, ShortFileFillsTheStartAndLeavesTheRest) {
  Write("Temp.OBJ", std::vector<std::uint8_t>(100, 0x5A));
  std::array<std::uint8_t, LinkBufferSize> buf{};
  // The file was written as Temp.OBJ and is asked for in capitals with blanks around the path;
  // both differences have to be overcome. Offset 100 is the first one behind the file's bytes and
  // keeps the buffer's zero.
  const FileRead r = ReadImageFile("  " + (dir_ / "TEMP.OBJ").string() + " ", buf);
  ASSERT_TRUE(r.opened) << r.error;
  EXPECT_EQ(r.bytes, 100u);
  EXPECT_EQ(buf[99], 0x5A);
  EXPECT_EQ(buf[100], 0x00);
}

TEST_F(TransferFile, LongFileGivesWhatTheBufferHolds) {
  const std::string path = Write("big.obj", std::vector<std::uint8_t>(10000, 0x11));
  std::array<std::uint8_t, BurnBufferSize> buf{};
  // The count is that of the bytes stored, not the 10000 of the file.
  EXPECT_EQ(ReadImageFile(path, buf).bytes, BurnBufferSize);
}

TEST_F(TransferFile, RefusalsSayWhy) {
  std::array<std::uint8_t, LinkBufferSize> buf{};
  EXPECT_EQ(ReadImageFile((dir_ / "none.obj").string(), buf).error, "no such file");
  // A name of blanks only is answered like a file that is missing.
  EXPECT_EQ(ReadImageFile("   ", buf).error, "no such file");

  // The file is full of 01H, so the zero in buf[0] further down shows that a refused file leaves
  // the buffer alone. The wording of this refusal is left open; it only has to say something.
  const std::string ro = Write("ro.obj", std::vector<std::uint8_t>(16, 1));
  ::chmod(ro.c_str(), 0444);
  const FileRead r = ReadImageFile(ro, buf);
  EXPECT_FALSE(r.opened);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(buf[0], 0x00);

  EXPECT_EQ(ReadImageFile(dir_.string(), buf).opened, false);  // a folder is no image file
}

TEST(TransferMap, RadioAddressesAndSpecialBytes) {
  // The radio sees the image from C000H on, so an address is C000H plus the offset: 07FFH becomes
  // C7FFH.
  EXPECT_EQ(RadioAddress(0), 0xC000);
  EXPECT_EQ(RadioAddress(0x07FF), 0xC7FF);
  EXPECT_EQ(RadioOwnByte, 0x0005);
  EXPECT_EQ(CheckByte, 0x0002);
}

}  // namespace
}  // namespace fp::xfer
