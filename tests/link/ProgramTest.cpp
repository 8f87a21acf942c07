// The loadlink program itself, headless (RZN_HEADLESS, keys from RZN_KEYS), against the
// pontosim program over the virtual serial line. A radio with an UV-EPROM keeps the run short:
// the whole dialogue up to the PROM header, and no records.
#include <gtest/gtest.h>

#include <fstream>

#include "testkit/ProgramRun.h"
#include "testkit/PontoProcess.h"
#include "testkit/RunFixture.h"

namespace {

// The header's first byte, 10H, has bit 4 set, which marks an UV-EPROM. The run therefore goes
// through both questions and the header read, then ends refused with no record sent.
TEST(Program, AHeadlessRunTakesItsKeysFromTheScriptAndShowsEveryScreen) {
  linktest::PontoProcess box({"--model", "III", "--header", "10112233445566778899AABBCCDDEEFF"});
  ASSERT_TRUE(box.started());
  // The stream is a temporary, closed and flushed at the end of this statement, so the program
  // finds all 2048 bytes.
  std::ofstream(box.dir + "/IMAGE.OBJ", std::ios::binary) << std::string(2048, '\x5A');
  // PONTO III, no control box; "Hit any key..." gets the Esc of the used-up script.
  const rzntest::Result r = rzntest::RunProgram(
      "loadlink", box.dir, {"IMAGE.OBJ"}, {"RZN_SERIAL=unix:" + box.socket, "RZN_HEADLESS=1", "RZN_KEYS=n n"});
  EXPECT_EQ(r.code, 4) << r.out << r.err;  // refused
  EXPECT_EQ(r.err, "loadlink: PROM byte C000H is 10H: nothing was written.\n");
  // Each row is printed as its number, a bar and its text, and "--" closes the screen. Matching it
  // as one string also proves that the three rows follow each other and that nothing comes after
  // row 22.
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

  // A script that stops short ends the run at the question it stops at, with COM1 closed.
  linktest::PontoProcess box2({});
  // The second run still works in the first box's directory, where IMAGE.OBJ is, and just its
  // serial line leads to box2.
  ASSERT_TRUE(box2.started());
  const rzntest::Result shortRun =
      rzntest::RunProgram("loadlink", box.dir, {"IMAGE.OBJ"}, {"RZN_SERIAL=unix:" + box2.socket, "RZN_HEADLESS=1"});
  EXPECT_EQ(shortRun.code, 5);  // interrupted
  // The whole output is compared, so exactly one screen may have been shown. With no RZN_KEYS the
  // script is empty and the first question already gets the Esc.
  EXPECT_EQ(shortRun.out, "20|      Are You using PONTO II ? < y/n > ([ n ] if PONTO III )\n21|      Esc stops loadlink.\n--\n");
  EXPECT_EQ(shortRun.err, "loadlink: Stopped by Esc; nothing was written into the radio.\n");
  EXPECT_EQ(box2.wait(), 0) << "the port was closed";
}

// On Linux /dev/full can be opened, but writing to it fails for lack of space, so the trouble
// shows up when the trace is written and not at the start.
TEST(Program, ATraceThatCannotBeWrittenIsReportedAtTheEnd) {
  linktest::PontoProcess box({"--header", "10"});
  ASSERT_TRUE(box.started());
  std::ofstream(box.dir + "/IMAGE.OBJ", std::ios::binary) << std::string(2048, '\x5A');
  const rzntest::Result r = rzntest::RunProgram("loadlink", box.dir, {"IMAGE.OBJ"},
                                                {"RZN_SERIAL=unix:" + box.socket, "RZN_HEADLESS=1", "RZN_KEYS=y y",
                                                 "RZN_TRACE=/dev/full"});
  // The code stays that of the refusal: a lost trace is added to the result and does not replace
  // it.
  EXPECT_EQ(r.code, 4);
  // The leading line end demands that this message comes after another line, the reason for the
  // refusal.
  EXPECT_NE(r.err.find("\nloadlink: The trace file /dev/full (RZN_TRACE) could not be written"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("22|      PROM byte C000H is 10H: nothing was written. The trace file /dev/full"),
            std::string::npos)
      << r.out;
}

TEST(Program, HelpVersionPortsAndABadCommandLine) {
  linktest::TempDir dir;
  // outStart and errStart are compared as beginnings. An empty one matches whatever was printed,
  // so the code alone decides there.
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int code;
    std::string outStart, errStart;
  };
  // No box is started for these. A bad command line ends loadlink with 1 but pontosim with 2.
  for (const Case& c : {
           Case{"loadlink", {"--help"}, 0, "usage: loadlink [IMAGE.obj]", ""},
           Case{"loadlink", {"--version"}, 0, "loadlink R8.0\n", ""},
           Case{"loadlink", {"--ports"}, 0, "", ""},
           Case{"loadlink", {"--read"}, 1, "", "loadlink: --read takes one file: loadlink --read FILE.obj\nusage:"},
           Case{"loadlink", {"--backup", "A.obj"}, 1, "", "loadlink: --backup takes two files"},
           Case{"loadlink", {"--backup", "A.obj", "A.obj"}, 1, "", "loadlink: the backup A.obj would replace the image"},
           Case{"loadlink", {"--frobnicate"}, 1, "", "loadlink: unknown option --frobnicate\nusage:"},
           Case{"pontosim", {"--help"}, 0, "usage: pontosim --socket PATH | --tty PATH", ""},
           Case{"pontosim", {"--version"}, 0, "pontosim R8.0\n", ""},
           Case{"pontosim", {}, 2, "", "pontosim: one of --socket and --tty is needed\nusage:"},
       }) {
    const rzntest::Result r = rzntest::RunProgram(c.program, dir.path.string(), c.args, {"RZN_SERIAL=/dev/ttyS7"});
    const std::string what = c.program + (c.args.empty() ? "" : " " + c.args[0]);
    EXPECT_EQ(r.code, c.code) << what << r.err;
    // substr cuts at the end of a shorter text without throwing, so too little output shows as a
    // plain mismatch.
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << what;
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << what;
    // The list of devices differs from machine to machine, so the check is limited to the setting
    // given above.
    if (c.args == std::vector<std::string>{"--ports"}) {  // the machine's devices, and the one COM1 is now
      EXPECT_NE(r.out.find("(RZN_SERIAL=/dev/ttyS7)"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
