// The burnunit program itself, headless (RZN_HEADLESS, keys from RZN_KEYS), against the
// radiosim program over the virtual serial line.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/burn/SimProcess.h"

namespace {

void WriteFile(const std::string& path, std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 5 + 3);
  std::ofstream(path, std::ios::binary) << s;
}

TEST(Program, WithoutAnArgumentReadsTempObjAndEndsVerified) {
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  WriteFile(sim.dir + "/TEMP.OBJ", 40);
  const burntest::Result r =
      burntest::RunBurnunit(sim.dir, {}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" 5|      Programming and Verifying Radio. ( 40 bytes ) TEMP.OBJ\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("10| ↓" + std::string(62, ' ') + "↓\n11| ■■\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("22|      All 6 blocks written and verified: the image is in the radio.\n"), std::string::npos);
  EXPECT_EQ(r.err, "burnunit: All 6 blocks written and verified: the image is in the radio.\n");
  EXPECT_EQ(sim.wait(), 0);
  const std::string prom = sim.file("prom.bin");
  ASSERT_EQ(prom.size(), 8192u);
  for (std::size_t i = 3; i < 40; ++i) EXPECT_EQ(prom[i], static_cast<char>(i * 5 + 3)) << i;
}

TEST(Program, F10AtTheServiceModeQuestionEndsAtOnce) {
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  WriteFile(sim.dir + "/A.OBJ", 2048);
  const burntest::Result r = burntest::RunBurnunit(
      sim.dir, {"A.OBJ", "ignored"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE F10"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "burnunit: Stopped by F10.\n");
  sim.wait();
  EXPECT_NE(sim.file("report.json").find("\"promWrites\": 0"), std::string::npos);
}

TEST(Program, MissingImageFileSaysSo) {
  burntest::SimProcess sim({});
  const burntest::Result r =
      burntest::RunBurnunit(sim.dir, {"NOPE.OBJ"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("10|           Could not find NOPE.OBJ - Press any key."), std::string::npos) << r.out;
}

}  // namespace
