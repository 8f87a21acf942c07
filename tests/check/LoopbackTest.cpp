// Step 6 with a loopback plug on the fake serial calls: a whole plug passes at every setting of
// the protocol, and each broken pair is named.
#include <gmock/gmock.h>

#include "tests/check/BenchFixture.h"

namespace {

using namespace checktest;
using ::testing::HasSubstr;

TEST(BenchCheckLoopback, AWholePlugPassesAndTheFirstAnswerIsLeftOut) {
  for (const fp::check::Protocol& p : {burn::CheckProtocol(), loadlink::CheckProtocol()}) {
    // A fresh plug and bench for each program: the fake keeps its line states and settings from
    // one run to the next.
    LoopbackPlug plug;
    Bench b(plug);
    const fp::check::CheckResult r = b.run(p, true);
    ASSERT_EQ(r.exitCode(), 0) << p.program << ": " << Failure(r);
    ASSERT_EQ(r.steps.size(), 7u);
    EXPECT_THAT(r.steps[5].text, HasSubstr("RTS-CTS, DTR-DSR and DTR-DCD follow")) << p.program;
    EXPECT_EQ(r.steps[6].status, fp::check::Status::Skipped);
  }
  // loadlink has two settings, and both must be named: a check that tried just the first would
  // still pass the loop above.
  LoopbackPlug plug;
  Bench b(plug);
  EXPECT_THAT(b.run(loadlink::CheckProtocol(), true).steps[5].text,
              HasSubstr("the bytes came back equal at 2400 8N2, 2400 8O1"));
}

TEST(BenchCheckLoopback, EachBrokenPairIsNamed) {
  struct Case {
    // Points to the flag of the one wire to cut. The others stay whole, so a cut DTR-DSR must be
    // blamed on pins 4 and 6 although DCD still follows DTR.
    bool LoopbackPlug::*wire;
    const char* says;
  } cases[] = {
      {&LoopbackPlug::txRx, "TX-RX (pins 3 and 2): nothing came back at 9600 8E1"},
      {&LoopbackPlug::rtsCts, "RTS-CTS (pins 7 and 8): the input does not follow the output"},
      {&LoopbackPlug::dtrDsr, "DTR-DSR (pins 4 and 6): the input does not follow"},
      {&LoopbackPlug::dtrDcd, "DTR-DCD (pins 4 and 1): the input does not follow"},
  };
  for (const Case& c : cases) {
    LoopbackPlug plug;
    plug.*c.wire = false;
    Bench b(plug);
    const fp::check::CheckResult r = b.run(burn::CheckProtocol(), true);
    EXPECT_EQ(r.exitCode(), 6) << c.says;
    EXPECT_THAT(Failure(r), HasSubstr(c.says));
  }
}

TEST(BenchCheckLoopback, BytesThatComeBackIncompleteAreTold) {
  LoopbackPlug plug;
  // Of 55 AA 00 FF 0F F0 and what follows, the first five bytes return and the allowance is then
  // 0, so F0 is the first one lost.
  plug.echoAtMost = 5;
  Bench b(plug);
  const fp::check::CheckResult r = b.run(burn::CheckProtocol(), true);
  EXPECT_EQ(r.exitCode(), 6);
  EXPECT_THAT(Failure(r), HasSubstr("at 9600 8E1 the bytes came back incomplete (sent 55 AA 00 FF 0F F0"));
  EXPECT_THAT(Failure(r), HasSubstr("back 55 AA 00 FF 0F)"));
}

}  // namespace
