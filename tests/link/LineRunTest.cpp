// Whole runs of loadlink in real time over the virtual serial line, against the pontosim
// program.
#include <gtest/gtest.h>

#include <chrono>

#include "testkit/PontoProcess.h"
#include "testkit/RunFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using SteadyClock = std::chrono::steady_clock;

// Carries out loadlink runs inside the test process and in real time, against a pontosim process
// reached over a unix socket. LineRun bundles what a run needs: staged keys for the keyboard, a
// real clock and a port 0 that leads to the box's socket. A test starts the box, queues the
// answers and calls run(), then checks the exit code and the screens captured at the keys. The
// box's own PROM and report are read after box.wait(), when the process has ended.
struct LineRun {
  linktest::StagedKeys keys;
  plat::RealClock clock;
  plat::RecordingSpeaker speaker;
  // Members are built in the order they are declared, and machine, console and com each take ones
  // above them, so the order has to stay.
  plat::Machine machine{keys, clock, speaker};
  con::Console console{machine};
  std::string socket;
  // Both functions read socket when they are called and not when com is built, which is why it can
  // be set after construction.
  con::ComPorts com{console, [this](int port) -> plat::OpenResult {
                      if (port != 0) return {nullptr, "COM2 is not used here"};
                      return plat::OpenSerialLine("unix:" + socket);
                    },
                    [this](int) { return "unix:" + socket; }};
  loadlink::LoadLink ll;

  LineRun() { keys.watch(machine.screen); }
  int run(linktest::PontoProcess& box, const Bytes& image) {
    socket = box.socket;
    linktest::TempDir dir;
    loadlink::LinkRun r(ll, console, com);
    return r.main({"loadlink", dir.write("IMAGE.OBJ", image)});
  }
  // Row n, counted from 0, of the screen at the last key; there must have been at least one.
  std::string row(int n) const { return keys.shots.back()[static_cast<std::size_t>(n)]; }
};

TEST(PontoLineRun, A2048ByteImageEndsInTheBoxsPromByteForByte) {
  // A radio never programmed: FFH but its PROM type byte and its byte 0005H.
  linktest::PontoProcess box({"--model", "III", "--header", "00FFFFFFFFA5060708090A0B0C0D0E0F"});
  ASSERT_TRUE(box.started());
  LineRun r;
  // The n says the box is not a PONTO II, the y that there is a control box; whenAsked() gives the
  // key that ends the run.
  r.keys.keys("ny").whenAsked();
  const Bytes img = linktest::PatternImage();
  EXPECT_EQ(r.run(box, img), 0) << r.ll.endText;
  EXPECT_EQ(r.row(20), "     OK");
  EXPECT_EQ(box.wait(), 0);
  const std::string prom = box.file("prom.bin");
  ASSERT_EQ(prom.size(), fp::PromSize);
  // The explicit length keeps the leading 00H, at which a plain C string would end.
  EXPECT_EQ(prom.substr(0, 3), std::string("\x00\xFF\xFF", 3));  // never sent
  EXPECT_EQ(static_cast<std::uint8_t>(prom[5]), 0xA5);           // the radio's own byte
  for (std::size_t i = 3; i < img.size(); ++i) {
    if (i != 5) {
      ASSERT_EQ(static_cast<std::uint8_t>(prom[i]), img[i]) << "offset " << i;
    }
  }
  const std::string report = box.file("report.json");
  EXPECT_NE(report.find("\"model\": \"PONTO III\", \"lineParams\": [\"AB\"], \"lineOk\": true"), std::string::npos)
      << report;
  // 128 records of 16 bytes make up the 2048 bytes of the image.
  EXPECT_NE(report.find("\"recordsGood\": 128, \"recordsBad\": 0"), std::string::npos) << report;
  EXPECT_NE(report.find("\"controlBox\": true"), std::string::npos) << report;
}

TEST(PontoLineRun, TheServiceModeQuestion) {
  linktest::PontoProcess box({"--ask-service-mode", "--header", "00FFFFFFFF"});
  ASSERT_TRUE(box.started());
  LineRun r;
  r.keys.keys("yn").whenAsked('y').whenAsked();
  EXPECT_EQ(r.run(box, Bytes(2048, 0x5A)), 0) << r.ll.endText;
  // Shots count from 0, so this is the third question, after box model and control box.
  EXPECT_EQ(r.keys.shots[2][20], "     Is the radio in servicemode ? < y/n >");
  EXPECT_EQ(box.wait(), 0);
  const std::string report = box.file("report.json");
  EXPECT_NE(report.find("\"serviceAnswers\": \"y\", \"inServiceMode\": true"), std::string::npos) << report;
  EXPECT_NE(report.find("\"recordsGood\": 128"), std::string::npos) << report;
}

TEST(PontoLineRun, ABoxThatStopsAnsweringEndsWithTheMessageInBoundedTime) {
  linktest::PontoProcess box({"--mute-read"});
  ASSERT_TRUE(box.started());
  LineRun r;
  r.keys.keys("yy").whenAsked();
  const auto start = SteadyClock::now();
  EXPECT_EQ(r.run(box, Bytes(2048, 0x5A)), 2);
  EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(r.row(20), "     Communication with radio failed! ...");
  EXPECT_EQ(r.ll.endText, "The box gave no good answer to the read of the radio's identity (C7C0H) after 3 tries; "
                          "nothing was written. Run loadlink --check for details.");
  EXPECT_EQ(box.wait(), 0);  // the port was closed: the box saw the line end
}

TEST(PontoLineRun, NoBoxOnTheLine) {
  linktest::PontoProcess box({});
  LineRun r;
  r.keys.keys("yy").whenAsked();
  linktest::TempDir dir;
  // main is called directly, because run() would replace this path with the box's real socket.
  r.socket = dir.path.string() + "/nobody";
  loadlink::LinkRun run(r.ll, r.console, r.com);
  const auto start = SteadyClock::now();
  EXPECT_EQ(run.main({"loadlink", dir.write("IMAGE.OBJ", Bytes(16))}), 2);
  EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.row(20), "     Communication with radio failed! ...");
  EXPECT_EQ(r.ll.endText, "COM1 (unix:" + r.socket + ") cannot be used: cannot connect (No such file or directory); "
                          "is the simulator running? Nothing was sent. Run loadlink --check for details.");
  EXPECT_EQ(r.keys.shots.size(), 1u);  // told before any question
}

}  // namespace
