// promtool decode and calc --setup-from as a technician runs them: the real binary on files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testkit/OrderMix.h"
#include "testkit/ProgramRun.h"
#include "orderdata/OrderFile.h"

namespace fs = std::filesystem;

namespace {

struct DecodeCommand : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rzn-decode-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string read(const std::string& name) {
    std::ifstream f(dir / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  rzntest::Result promtool(const std::vector<std::string>& args) {
    return rzntest::RunProgram("promtool", dir.string(), args, {});
  }
  // An image of a varied order with its own setup values and the alternative crystal.
  void MakeImage() {
    std::ofstream(dir / "F1.DTA", std::ios::binary) << fp::OrderFileText(bench::MakeOrder(30, 3, 77), "F1");
    ASSERT_EQ(promtool({"calc", "F1.DTA", "-o", "F1.OBJ", "--year", "94", "--week", "33", "--text",
                        "bench 4, shop 12", "--crystal", "alt"}).code, 0);
  }
};

TEST_F(DecodeCommand, AnImageBackToAnOrderThatComputesItAgain) {
  MakeImage();
  const auto d = promtool({"decode", "F1.OBJ", "-o", "BACK.DTA"});
  EXPECT_EQ(d.code, 0) << d.err;
  EXPECT_NE(d.err.find("production year 94, week 33, PROM text line \"bench 4, shop 12\""), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("not in the image: comment lines"), std::string::npos) << d.err;
  EXPECT_NE(read("BACK.DTA").find("Ord=BACK\r\n"), std::string::npos);

  const auto c = promtool({"calc", "BACK.DTA", "--setup-from", "F1.OBJ", "-o", "AGAIN.OBJ"});
  EXPECT_EQ(c.code, 0) << c.err;
  EXPECT_EQ(read("AGAIN.OBJ"), read("F1.OBJ"));
}

TEST_F(DecodeCommand, ADamagedImageNamesTheRangeAndEndsWith2) {
  MakeImage();
  std::string bytes = read("F1.OBJ");
  bytes[0x07C3] = 'X';  // in the manufacture code
  std::ofstream(dir / "BAD.OBJ", std::ios::binary) << bytes;
  const auto d = promtool({"decode", "BAD.OBJ"});
  EXPECT_EQ(d.code, 2);
  EXPECT_NE(d.err.find("Manufact+0003H"), std::string::npos) << d.err;
  EXPECT_TRUE(fs::exists(dir / "BAD.DTA"));
}

TEST_F(DecodeCommand, TheDecodedListingShowsTheMeaningUnderTheBytes) {
  MakeImage();
  const auto plain = promtool({"list", "image", "F1.OBJ"});
  const auto l = promtool({"list", "image", "F1.OBJ", "--decoded"});
  EXPECT_EQ(l.code, 0) << l.err;
  // Every line of the plain listing, in its order, and the notes between them.
  std::size_t at = 0;
  std::istringstream lines(plain.out);
  for (std::string line; std::getline(lines, line);) {
    at = l.out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
  }
  for (const char* note : {"    channel 1: TX ", "    technical number 0: RX ", "    SPS 0 ENC: ",
                           "    personality 0: TON ", "    production year 94  week 33"})
    EXPECT_NE(l.out.find(note), std::string::npos) << note;
}

TEST_F(DecodeCommand, AFileThatCannotBeReadEndsWith1) {
  EXPECT_EQ(promtool({"decode", "NONE.OBJ"}).code, 1);
  EXPECT_EQ(promtool({"decode"}).code, 1);
  EXPECT_EQ(promtool({"calc", "X.DTA", "--setup-from", "NONE.OBJ"}).code, 1);
}

}  // namespace
