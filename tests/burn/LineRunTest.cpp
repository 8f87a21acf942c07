// Runs over the virtual serial line in real time: the bus routine on its own thread, the
// simulated radio in its own process.
#include <gtest/gtest.h>

#include <fstream>

#include "burn/BurnRun.h"
#include "burn/LineEdge.h"
#include "tests/burn/FakeConsole.h"
#include "testkit/SimProcess.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct LineRun {
  plat::RealClock clock;
  burntest::FakeConsole con{clock};
  burn::BurnUnit u;
  int code = -1;

  int run(burntest::SimProcess& sim, const Bytes& img) {
    const std::string image = sim.dir + "/IMAGE.OBJ";
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), img.size());
    burn::LineEdge edge("unix:" + sim.socket, clock);
    burn::BusLink link(edge, clock);
    con.key(' ').key(' ', burntest::AtTheEnd);
    burn::BurnRun r(u, con, link, clock);
    code = r.main({"burnunit", image});
    return code;
  }
  std::string lastScreen() const { return con.shownBeforeClear.back(); }
};

// The one run in real time over the line thread: a short image (the full-size write runs on
// the fake clock), against a radio that sends more than the bus promises.
TEST(LineRun, WritesAnImageIntoTheSimulatedRadio) {
  burntest::SimProcess sim({"--power-on-ms", "300", "--extras"});
  ASSERT_TRUE(sim.started());
  Bytes img(64);
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<std::uint8_t>(i * 31 + 7);
  LineRun r;
  EXPECT_EQ(r.run(sim, img), 0) << r.lastScreen();
  EXPECT_EQ(sim.wait(), 0);
  const std::string prom = sim.file("prom.bin");
  ASSERT_EQ(prom.size(), 8192u);
  EXPECT_EQ(static_cast<std::uint8_t>(prom[0]), 0x00);
  EXPECT_EQ(static_cast<std::uint8_t>(prom[2]), 0xFF);
  for (std::size_t i = 0; i < img.size(); ++i) {
    if (i != 0 && i != 2) {
      ASSERT_EQ(static_cast<std::uint8_t>(prom[i]), img[i]) << "offset " << i;
    }
  }
  const std::string report = sim.file("report.json");
  EXPECT_NE(report.find("\"lineParams\": \"FB\", \"lineOk\": true, \"inServiceMode\": true"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\"promWrites\": 9"), std::string::npos) << report;
}

TEST(LineRun, ARadioGoingSilentEndsTheRunWithTheMessage) {
  burntest::SimProcess sim({"--power-on-ms", "0", "--silent-after", "3", "--bad-check-every", "4"});
  ASSERT_TRUE(sim.started());
  LineRun r;
  r.con.key('n');  // the radio is on: not in service mode yet
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(r.run(sim, Bytes(2048, 0x55)), 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_NE(r.lastScreen().find("No answer: the radio did not grant the bus (no E1H after DTR)."), std::string::npos)
      << r.lastScreen();
}

TEST(LineRun, NoSimulatorOnTheSocketIsReported) {
  burntest::SimProcess sim({});
  LineRun r;
  burn::LineEdge edge("unix:" + sim.dir + "/nobody", r.clock);
  burn::BusLink link(edge, r.clock);
  const std::string image = sim.dir + "/IMAGE.OBJ";
  std::ofstream(image, std::ios::binary) << std::string(64, 'x');
  r.con.key(' ', burntest::AtTheEnd);
  burn::BurnRun run(r.u, r.con, link, r.clock);
  EXPECT_EQ(run.main({"burnunit", image}), 2);
  EXPECT_EQ(r.u.endText.rfind("COM1 (unix:" + sim.dir + "/nobody) cannot be used: cannot connect (", 0), 0u)
      << r.u.endText;
  EXPECT_EQ(r.con.keysRead, 1) << "told before the procedure: only the key for the outcome";
}

}  // namespace
