// The loadlink program itself, headless (RZN_HEADLESS, keys from RZN_KEYS), against the
// pontosim program over the virtual serial line. A radio with an UV-EPROM keeps the run short:
// the whole dialogue up to the PROM header, and no records.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/ProgramRun.h"
#include "tests/link/PontoProcess.h"

namespace {

TEST(Program, AHeadlessRunTakesItsKeysFromTheScriptAndShowsEveryScreen) {
  linktest::PontoProcess box({"--model", "III", "--header", "10112233445566778899AABBCCDDEEFF"});
  ASSERT_TRUE(box.started());
  std::ofstream(box.dir + "/IMAGE.OBJ", std::ios::binary) << std::string(2048, '\x5A');
  // PONTO III, no control box; "Hit any key..." gets the Esc of the used-up script.
  const rzntest::Result r = rzntest::RunProgram(
      "loadlink", box.dir, {"IMAGE.OBJ"}, {"RZN_SERIAL=unix:" + box.socket, "RZN_HEADLESS=1", "RZN_KEYS=n n"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.err, "loadlink: PROM byte C000H is 10H: nothing was written.\n");
  EXPECT_NE(r.out.find("20|      PPROM is an UVPROM!\n21|      Hit any key...\n"
                       "22|      PROM byte C000H is 10H: nothing was written.\n--\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(box.wait(), 0) << "the port was closed";
  const std::string report = box.file("report.json");
  EXPECT_NE(report.find("\"model\": \"PONTO III\", \"lineParams\": [\"AB\"], \"lineOk\": true"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\"controlBox\": false"), std::string::npos) << report;
  EXPECT_NE(report.find("\"recordsGood\": 0"), std::string::npos) << report;

  // A script that stops short ends the run at the question it stops at, without opening COM1.
  const rzntest::Result shortRun =
      rzntest::RunProgram("loadlink", box.dir, {"IMAGE.OBJ"}, {"RZN_SERIAL=unix:" + box.socket, "RZN_HEADLESS=1"});
  EXPECT_EQ(shortRun.code, 1);
  EXPECT_EQ(shortRun.out, "20|      Are You using PONTO II ? < y/n > ([ n ] if PONTO III )\n--\n");
  EXPECT_EQ(shortRun.err, "");
}

}  // namespace
