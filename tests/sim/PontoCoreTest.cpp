// The simulated PONTO box on its own: what a read answer holds, by default and with a line
// end, and a record that lands wrong on request.
#include <gtest/gtest.h>

#include <string>

#include "sim/pontosim/PontoCore.h"

namespace {

// Feeds the text to the box (no pacing: everything at time 0) and takes what it answers.
std::string Talk(pontosim::PontoCore& box, const std::string& text) {
  for (char ch : text) box.onByte(static_cast<std::uint8_t>(ch), 0);
  box.tick(0);
  std::string out;
  for (const pontosim::Out& o : box.output()) out += static_cast<char>(o.byte);
  box.output().clear();
  return out;
}

const std::string Init = "\x18\x1B" "620\r";

pontosim::PontoCore Box(const pontosim::BoxConfig& cfg) {
  pontosim::PontoCore box(cfg);
  box.onLine(fp::xfer::LineOf(cfg.model), 0);
  return box;
}

TEST(PontoCore, AReadAnswerIsTheSixteenPairsAndNothingAfterThemUnlessAsked) {
  for (const bool lineEnd : {false, true}) {
    pontosim::BoxConfig cfg;
    cfg.header = {0x00, 0x11, 0x22, 0x33, 0x44, 0x5A};
    cfg.lineEnd = lineEnd;
    pontosim::PontoCore box = Box(cfg);
    EXPECT_EQ(Talk(box, Init), "??20>");
    EXPECT_EQ(Talk(box, "\x1B" "3C000\r0010\r"),
              "00 11 22 33 44 5A 00 00 00 00 00 00 00 00 00 00 " + std::string(lineEnd ? "\r\n>" : ""));
  }
}

TEST(PontoCore, ARecordThatLandsWrongTheFirstTimesItIsWritten) {
  pontosim::BoxConfig cfg;
  cfg.garbleWrite = 1;
  cfg.garbleTimes = 1;
  pontosim::PontoCore box = Box(cfg);
  Talk(box, Init);
  // Record 1: 16 bytes 00H at C010H; its check is 6CH.
  const std::string record = "\x1B" "2:14A0000010C01000" + std::string(32, '0') + "6C\r";
  EXPECT_EQ(Talk(box, record), ">");  // taken as if all were well
  EXPECT_NE(box.prom()[0x1F], 0x00);
  EXPECT_EQ(box.counts().recordsGarbled, 1);
  EXPECT_EQ(Talk(box, record), ">");
  EXPECT_EQ(box.prom()[0x1F], 0x00);  // written right the second time
}

}  // namespace
