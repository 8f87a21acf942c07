// The burnunit program itself, headless (RZN_HEADLESS, keys from RZN_KEYS), against the
// radiosim program over the virtual serial line.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testkit/SimProcess.h"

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
  const std::string told =
      "All 6 blocks written and verified: image bytes to 0027H are in the radio. The image holds only 40 "
      "bytes: the PROM from 0028H on was not written.";
  EXPECT_NE(r.out.find("22|      All 6 blocks written and verified: image bytes to 0027H are in the radio.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "burnunit: " + told + "\n");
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
  EXPECT_EQ(r.err, "burnunit: Stopped by F10: nothing was written.\n");
  sim.wait();
  EXPECT_NE(sim.file("report.json").find("\"promWrites\": 0"), std::string::npos);
}

TEST(Program, HelpVersionAndPortsAnswerWithoutAScreenOrAPort) {
  struct Case {
    const char* program;
    const char* option;
    const char* starts;
  } cases[] = {
      {"burnunit", "--help", "usage: burnunit [IMAGE.obj]"},
      {"burnunit", "--version", "burnunit R8.0"},
      {"burnunit", "--ports", ""},
      {"radiosim", "--help", "usage: radiosim --socket PATH"},
      {"radiosim", "--version", "radiosim R8.0"},
  };
  char tmpl[] = "/tmp/burnunit-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  for (const Case& c : cases) {
    const burntest::Result r = rzntest::RunProgram(c.program, dir, {c.option}, {"RZN_SERIAL=/dev/ttyUSB7"});
    EXPECT_EQ(r.code, 0) << c.program << " " << c.option << r.err;
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const burntest::Result ports = rzntest::RunProgram("burnunit", dir, {"--ports"}, {"RZN_SERIAL=/dev/ttyUSB7"});
  EXPECT_NE(ports.out.find("RZN_SERIAL=/dev/ttyUSB7"), std::string::npos) << ports.out;
  const burntest::Result bad = rzntest::RunProgram("burnunit", dir, {"--backup", "ONLY.OBJ"}, {});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err.rfind("burnunit: --backup needs the backup file and the image", 0), 0u) << bad.err;
  std::filesystem::remove_all(dir);
}

TEST(Program, BackupReadsTheRadioIntoTheFileBeforeItWritesTheImage) {
  char tmpl[] = "/tmp/burnunit-XXXXXX";
  const std::string promDir = mkdtemp(tmpl);
  std::string prom(2048, '\0');
  for (std::size_t i = 0; i < prom.size(); ++i) prom[i] = static_cast<char>((i * 2654435761u) >> 13);
  prom[0] = 0;
  std::ofstream(promDir + "/radio.bin", std::ios::binary) << prom;
  burntest::SimProcess sim({"--power-on-ms", "0", "--prom", promDir + "/radio.bin", "--wrong-address-every", "9"});
  ASSERT_TRUE(sim.started());
  WriteFile(sim.dir + "/NEW.OBJ", 64);
  const burntest::Result r = burntest::RunBurnunit(sim.dir, {"--backup", "OLD.OBJ", "NEW.OBJ"},
                                                   {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err.rfind("burnunit: Backup: the radio's PROM (C000H to C7FFH) is in OLD.OBJ: ", 0), 0u) << r.err;
  EXPECT_EQ(sim.wait(), 0);
  EXPECT_EQ(sim.file("OLD.OBJ"), prom) << "the backup is the PROM before the write";
  const std::string after = sim.file("prom.bin");
  ASSERT_EQ(after.size(), 8192u);
  for (std::size_t i = 3; i < 64; ++i) {
    if (i == 5) continue;
    EXPECT_EQ(after[i], static_cast<char>(i * 5 + 3)) << i;
  }
  EXPECT_EQ(after[5], prom[5]) << "the radio's own byte";
  EXPECT_EQ(after.substr(64, 2048 - 64), prom.substr(64)) << "the rest of the PROM as it was";
  std::filesystem::remove_all(promDir);
}

// A pseudo-terminal has no modem lines and may refuse parity: either way the port is refused
// with its reason before the procedure starts.
TEST(Program, APortThatCannotCarryTheBusIsRefusedBeforeTheProcedure) {
  int controller = -1, device = -1;
  char name[128] = {};
  ASSERT_EQ(::openpty(&controller, &device, name, nullptr, nullptr), 0);
  ::close(device);
  char tmpl[] = "/tmp/burnunit-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  WriteFile(dir + "/TEMP.OBJ", 2048);
  const burntest::Result r =
      burntest::RunBurnunit(dir, {}, {std::string("RZN_SERIAL=") + name, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  ::close(controller);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind(std::string("burnunit: COM1 (") + name + ") cannot be used: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(". Nothing was written.\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("CONTROLBOX"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

TEST(Program, MissingImageFileSaysSo) {
  burntest::SimProcess sim({});
  const burntest::Result r =
      burntest::RunBurnunit(sim.dir, {"NOPE.OBJ"}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("10|           Could not find NOPE.OBJ - Press any key."), std::string::npos) << r.out;
}

}  // namespace
