// Whole runs of loadlink on the fake clock, with the simulated box wired in directly.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/link/CoreLine.h"
#include "tests/link/RunFixture.h"

namespace {

using linktest::PatternImage;
using linktest::Rows;
using fp::PromSize;
using Bytes = std::vector<std::uint8_t>;

const std::array<std::uint8_t, 16> RadioHeader = {0x00, 0x11, 0x22, 0x33, 0x44, 0x5A, 0x66, 0x77,
                                                  0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

struct LinkRunFixture {
  linktest::StagedKeys keys;
  plat::FakeClock clock;
  plat::RecordingSpeaker speaker;
  plat::Machine machine{keys, clock, speaker};
  con::Console console{machine};
  pontosim::BoxConfig cfg;
  std::unique_ptr<pontosim::PontoCore> box;
  linktest::LineLog log;
  con::ComPorts com{console, [this](int port) -> plat::OpenResult {
                      if (port != 0 || !box) return {nullptr, "no such port"};
                      return {std::make_unique<linktest::CoreLine>(*box, clock, log), {}};
                    }};
  linktest::TempDir dir;
  loadlink::LoadLink ll;

  LinkRunFixture() {
    keys.watch(machine.screen);
    cfg.header = RadioHeader;
    cfg.pace = true;  // the box takes and sends every byte in its wire time
  }

  // Runs loadlink on the image written as IMAGE.OBJ (none: no file there).
  int run(const std::optional<Bytes>& image) {
    box = std::make_unique<pontosim::PontoCore>(cfg);
    const std::string path = image ? dir.write("IMAGE.OBJ", *image) : (dir.path / "IMAGE.OBJ").string();
    loadlink::LinkRun r(ll, console, com);
    return r.main({"loadlink", path});
  }
  const Rows& atLastKey() const { return keys.shots.back(); }
  bool portClosed() { return log.opened == log.closed && !(com.comflags(0) & con::comflag::Open); }
  bool screenBlank() const {
    for (int r = 0; r < plat::Screen::Rows; ++r)
      if (!machine.screen.rowTrimmed(r).empty()) return false;
    return true;
  }
};

std::string Col(const Rows& rows, int row, int col) { return rows[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(col)); }

TEST(LinkRun, A2048ByteImageEndsInTheRadioWithItsOwnByte0005) {
  LinkRunFixture r;
  r.keys.keys("yy").whenAsked();
  const Bytes img = PatternImage();
  EXPECT_EQ(r.run(img), 0) << r.ll.endText;
  const Rows& end = r.atLastKey();
  EXPECT_EQ(Col(end, 20, 5), "OK");
  EXPECT_EQ(Col(end, 21, 5), "Hit any key...");
  EXPECT_EQ(Col(end, 1, 1), "00 11 22 33 44 5A 66 77 88 99 AA BB CC DD EE FF");
  EXPECT_EQ(end[22], "");
  const auto& prom = r.box->prom();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(prom[i], RadioHeader[i]) << i;  // never sent
  EXPECT_EQ(prom[5], 0x5A);  // the radio's own value
  for (std::size_t i = 3; i < fp::PromSize; ++i)
    if (i != 5) {
      ASSERT_EQ(prom[i], img[i]) << "offset " << i;
    }
  EXPECT_EQ(r.box->counts().recordsGood, 128);
  EXPECT_EQ(r.box->counts().recordsBad, 0);
  EXPECT_EQ(r.box->counts().strayBytes, 0);
  EXPECT_TRUE(r.box->controlBox());
  EXPECT_TRUE(r.portClosed());
  EXPECT_EQ(r.log.linesAtClose, 0);  // DTR and RTS dropped
  EXPECT_TRUE(r.screenBlank());
  EXPECT_TRUE(r.machine.screen.cursorVisible());
  EXPECT_EQ(r.ll.recordsDone, 128);
}

TEST(LinkRun, TheBoxModelSetsTheLine) {
  struct Case {
    char answer;
    bool boxIsII;
    std::uint8_t line;
    int code;
  };
  for (const Case& c : {Case{'y', true, 0xA7, 0}, Case{'n', false, 0xAB, 0}, Case{'Y', true, 0xA7, 0},
                        Case{'N', false, 0xAB, 0}, Case{'n', true, 0xAB, 1}}) {
    LinkRunFixture r;
    r.cfg.pontoII = c.boxIsII;
    r.keys.key('x').key(c.answer).key('n').whenAsked();  // x is ignored; no control box
    EXPECT_EQ(r.run(PatternImage()), c.code) << c.answer;
    EXPECT_EQ(r.log.setups, (std::vector<std::uint8_t>{c.line})) << c.answer;
    EXPECT_EQ(Col(r.keys.shots[0], 20, 5), "Are You using PONTO II ? < y/n > ([ n ] if PONTO III )");
    if (c.code == 0) {
      EXPECT_FALSE(r.box->controlBox());
      EXPECT_EQ(r.log.sent.substr(0, 6), "\x18\x1B" "620\r");
    } else {
      // A box on a wrong line hears noise: the run ends with the message, in bounded time.
      EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
      EXPECT_LT(r.clock.nowMs(), 60'000u);
    }
  }
}

TEST(LinkRun, AnUvEpromHeaderStopsTheRunBeforeAnyRecord) {
  for (std::uint8_t first : {0x10, 0x1F, 0xF0}) {
    LinkRunFixture r;
    r.cfg.header[0] = first;
    r.keys.keys("yn").whenAsked();
    EXPECT_EQ(r.run(PatternImage()), 1);
    EXPECT_EQ(Col(r.atLastKey(), 20, 5), "PPROM is an UVPROM!");
    EXPECT_EQ(r.box->counts().recordsGood + r.box->counts().recordsBad, 0);
    EXPECT_EQ(r.log.sent.find("\x1B" "2:"), std::string::npos);
    EXPECT_TRUE(r.portClosed());
  }
}

TEST(LinkRun, AShortFileSendsZerosForTheMissingBytes) {
  LinkRunFixture r;
  r.keys.keys("yy").whenAsked();
  const Bytes img = PatternImage(100);
  EXPECT_EQ(r.run(img), 0);
  const auto& prom = r.box->prom();
  for (std::size_t i = 3; i < 100; ++i)
    if (i != 5) {
      EXPECT_EQ(prom[i], img[i]) << i;
    }
  for (std::size_t i = 100; i < fp::PromSize; ++i) ASSERT_EQ(prom[i], 0x00) << i;
}

TEST(LinkRun, AMissingFileIsReportedAndThePortNeverOpened) {
  LinkRunFixture r;
  r.keys.whenAsked();
  EXPECT_EQ(r.run(std::nullopt), 1);
  const Rows& shot = r.atLastKey();
  EXPECT_EQ(Col(shot, 20, 5), "Can not find " + (r.dir.path / "IMAGE.OBJ").string() + " !");
  EXPECT_EQ(Col(shot, 21, 5), "Hit any key...");
  EXPECT_EQ(r.speaker.tones.size(), 1u);  // the bell
  EXPECT_EQ(r.log.opened, 0);
  EXPECT_TRUE(r.screenBlank());
}

TEST(LinkRun, TheServiceModeQuestionWhenTheBoxAsks) {
  LinkRunFixture r;
  r.cfg.askServiceMode = true;
  r.keys.keys("yy").whenAsked('n').whenAsked('y').whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 0) << r.ll.endText;
  EXPECT_EQ(Col(r.keys.shots[2], 20, 5), "Is the radio in servicemode ? < y/n >");
  EXPECT_EQ(Col(r.keys.shots[3], 20, 5), "Is the radio in servicemode ? < y/n >");
  EXPECT_EQ(r.box->serviceAnswers(), "ny");
  EXPECT_TRUE(r.box->inServiceMode());
  EXPECT_EQ(r.box->counts().recordsGood, 128);
}

TEST(LinkRun, ThreeNoesToTheServiceModeQuestionAndTheRunGoesOn) {
  LinkRunFixture r;
  r.cfg.askServiceMode = true;
  r.keys.keys("yy").whenAsked('n').whenAsked('n').whenAsked('n').whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 1);
  EXPECT_EQ(r.box->serviceAnswers(), "nnn");
  EXPECT_EQ(r.box->counts().readCommands, 1);  // read at once after the third answer
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
}

TEST(LinkRun, EscAtEveryQuestionEndsTheRunWithThePortClosed) {
  struct Case {
    std::string before;  // keys before the Esc
    bool askService;
    int opened;
  };
  for (const Case& c : {Case{"", false, 0}, Case{"y", false, 1}, Case{"yy", true, 1}, Case{"yyn", true, 1}}) {
    LinkRunFixture r;
    r.cfg.askServiceMode = c.askService;
    for (char ch : c.before) r.keys.whenAsked(ch);
    r.keys.whenAsked(27);
    EXPECT_EQ(r.run(PatternImage()), 1) << c.before;
    EXPECT_EQ(r.keys.left(), 0u);
    EXPECT_EQ(r.log.opened, c.opened) << c.before;
    EXPECT_TRUE(r.portClosed()) << c.before;
    EXPECT_TRUE(r.screenBlank()) << c.before;
    EXPECT_TRUE(r.machine.screen.cursorVisible());
    EXPECT_EQ(r.box->counts().recordsGood, 0);
  }
}

TEST(LinkRun, EscInAWaitEndsTheRunAtOnce) {
  struct Case {
    const char* where;
    int records;  // Esc counts as pressed once the box took this many
    bool muteRead;
  };
  for (const Case& c : {Case{"writing", 5, false}, Case{"read answer", 0, true}}) {
    LinkRunFixture r;
    r.cfg.muteRead = c.muteRead;
    r.keys.keys("yy").key(27, [&r, &c] {
      return r.box->counts().recordsGood >= c.records && r.box->counts().readCommands > 0;
    });
    EXPECT_EQ(r.run(PatternImage()), 1) << c.where;
    EXPECT_EQ(r.keys.left(), 0u) << c.where;
    const plat::Screen& atEsc = r.keys.screens.back();
    EXPECT_FALSE(atEsc.cursorVisible()) << c.where;  // hidden from the image load to the exit routine
    EXPECT_EQ(atEsc.rowTrimmed(20).substr(0, 36), "     Computer Busy - Please wait ...") << c.where;
    EXPECT_EQ(atEsc.cell(20, 5).attr, 0x87) << c.where;  // blinking
    EXPECT_EQ(atEsc.cell(20, 4).attr, 0x07) << c.where;
    if (c.records) {  // the number of the record in hand at (20, 45)
      EXPECT_EQ(atEsc.rowTrimmed(20).substr(36), std::string(9, ' ') + "   " + std::to_string(r.ll.recordsDone));
    }
    EXPECT_LE(r.box->counts().recordsGood, c.records + 1) << c.where;
    EXPECT_TRUE(r.portClosed()) << c.where;
    EXPECT_TRUE(r.screenBlank()) << c.where;
    EXPECT_LT(r.clock.nowMs(), 5'000u) << c.where;  // not after the read answer's bound
  }
}

TEST(LinkRun, ABoxThatStopsAnsweringEndsWithTheMessage) {
  struct Case {
    const char* what;
    int silentAfter;
    bool muteRead;
    std::string why;
    std::uint64_t atMostMs;
  };
  for (const Case& c : {Case{"read", -1, true, "The box sent no complete answer to the read command within 10 seconds.", 15'000},
                        Case{"records", 7, false, "The box sent no \">\" after record 7 within 100 seconds.", 110'000}}) {
    LinkRunFixture r;
    r.cfg.silentAfter = c.silentAfter;
    r.cfg.muteRead = c.muteRead;
    r.keys.keys("yy").whenAsked();
    EXPECT_EQ(r.run(PatternImage()), 1) << c.what;
    const Rows& shot = r.atLastKey();
    EXPECT_EQ(Col(shot, 20, 5), "Communication with radio failed! ...") << c.what;
    EXPECT_EQ(Col(shot, 22, 5), c.why) << c.what;
    EXPECT_EQ(r.ll.endText, c.why);
    EXPECT_LT(r.clock.nowMs(), c.atMostMs) << c.what;
    EXPECT_TRUE(r.portClosed());
    EXPECT_FALSE(r.speaker.tones.empty());  // the bell of the message
  }
}

TEST(LinkRun, ARefusedRecordEndsTheWritingAndKeepsWhatWasWritten) {
  for (std::uint8_t refusal : {std::uint8_t{'Q'}, std::uint8_t{0x07}}) {
    LinkRunFixture r;
    r.cfg.badEvery = 10;
    r.cfg.refusal = refusal;
    r.keys.keys("yy").whenAsked();
    const Bytes img = PatternImage();
    EXPECT_EQ(r.run(img), 1);
    EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
    EXPECT_EQ(r.ll.endText, "The box refused record 9 (\"Q\" or BEL).");
    EXPECT_EQ(r.box->counts().recordsGood, 9);
    EXPECT_EQ(r.box->prom()[0x8F], img[0x8F]);
    EXPECT_EQ(r.box->prom()[0x90], 0xFF);
    EXPECT_LT(r.clock.nowMs(), 10'000u);
  }
}

TEST(LinkRun, AWrongEchoEndsTheInitialisationWithoutAMessage) {
  LinkRunFixture r;
  r.cfg.wrongEcho = true;
  r.keys.keys("yy").whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 1);
  // The run tries the read command all the same; the box, never initialised, refuses it.
  EXPECT_EQ(r.log.sent, std::string("\x18\x1B" "62") + "\x1B" "3C000\r0010\r");
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
  EXPECT_LT(r.clock.nowMs(), 45'000u);
}

TEST(LinkRun, TheHeaderAnswerIsShownAndWaitingCharactersDropped) {
  LinkRunFixture r;
  r.cfg.header = {0x00, 0x01, 0x02, 0x03, 0x04, 0xC5, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  r.keys.keys("yy").whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 0);
  EXPECT_EQ(Col(r.atLastKey(), 1, 1), "00 01 02 03 04 C5 06 07 08 09 0A 0B 0C 0D 0E 0F");
  EXPECT_EQ(r.ll.header[5], 0xC5);
  EXPECT_EQ(r.box->prom()[5], 0xC5);
  EXPECT_EQ(r.ll.image[5], 0xC5);
  EXPECT_EQ(r.ll.image[0], 0x00);
}

}  // namespace
