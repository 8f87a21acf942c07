// Whole runs of loadlink on the fake clock, with the simulated box wired in directly.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <random>

#include "tests/link/CoreLine.h"
#include "testkit/RunFixture.h"

namespace {

using linktest::PatternImage;
using linktest::Rows;
using fp::PromSize;
using Bytes = std::vector<std::uint8_t>;

// Takes loadlink from its command line to its exit code against a simulated box on a fake clock,
// so that waits of up to 100 seconds pass at once. A test shapes the box through cfg, the answers
// through keys and the faults of the line through log, then calls run() or runWith(), which builds
// the box from cfg. CoreLine carries the bytes between the program and the box, and the screen is
// captured at the keys. The tests then compare the exit code, the screen, the end text and what
// the box counted and holds in its PROM. The bytes here are the start of the PROM in the fixture's
// default radio.
const std::array<std::uint8_t, 16> RadioHeader = {0x00, 0x11, 0x22, 0x33, 0x44, 0x5A, 0x66, 0x77,
                                                  0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// Members are built in declaration order and later ones take earlier ones, so the order matters.
// Cases in a loop each make a fixture of their own, because the clock, the line log and the
// captured screens would add up over several runs.
struct LinkRunFixture {
  linktest::StagedKeys keys;
  plat::FakeClock clock;
  plat::RecordingSpeaker speaker;
  plat::Machine machine{keys, clock, speaker};
  con::Console console{machine};
  pontosim::BoxConfig cfg;
  std::unique_ptr<pontosim::PontoCore> box;
  linktest::LineLog log;
  std::string openError;  // the port cannot be opened, with this error
  // Called when the run opens the port, so it sees openError and box as they are at that moment.
  // The line keeps references to the box, the clock and the log, so the box must outlive the line
  // that talks to it.
  con::ComPorts com{console, [this](int port) -> plat::OpenResult {
                      if (!openError.empty()) return {nullptr, openError};
                      if (port != 0 || !box) return {nullptr, "no such port"};
                      return {std::make_unique<linktest::CoreLine>(*box, clock, log), {}};
                    },
                    [](int) { return std::string("/dev/ttyS0"); }};
  linktest::TempDir dir;
  loadlink::LoadLink ll;

  LinkRunFixture() {
    keys.watch(machine.screen);
    cfg.header = RadioHeader;
    cfg.pace = true;  // the box takes and sends every byte in its wire time
    // The radio the pattern image is for: FFH but its header and the image's identity bytes.
    cfg.prom = RadioFor(PatternImage());
  }
  // Gives a radio that loadlink accepts for this image without a question, as the 20 identity
  // bytes from 07CCH to 07DFH are the image's own. The image must be at least 07E0H bytes long, or
  // the copy would read past its end.
  static std::array<std::uint8_t, PromSize> RadioFor(const Bytes& image) {
    std::array<std::uint8_t, PromSize> prom;
    prom.fill(0xFF);
    std::copy(RadioHeader.begin(), RadioHeader.end(), prom.begin());
    std::copy(image.begin() + 0x07CC, image.begin() + 0x07E0, prom.begin() + 0x07CC);
    return prom;
  }

  // Runs loadlink on the image written as IMAGE.OBJ (none: no file there).
  int run(const std::optional<Bytes>& image) {
    // Without an image the path is passed all the same, naming a file that was never written.
    const std::string path = image ? dir.write("IMAGE.OBJ", *image) : (dir.path / "IMAGE.OBJ").string();
    return runWith({path});
  }
  // The box is built here, so changes to cfg have to come before this call. Afterwards box->prom()
  // is the PROM as the run left it, while cfg.prom still holds what the radio had at the start;
  // the read and backup tests compare against the latter.
  int runWith(const std::vector<std::string>& args) {
    box = std::make_unique<pontosim::PontoCore>(cfg);
    std::vector<std::string> argv{"loadlink"};
    argv.insert(argv.end(), args.begin(), args.end());
    loadlink::LinkRun r(ll, console, com);
    return r.main(argv);
  }
  std::string path(const std::string& name) const { return (dir.path / name).string(); }
  const Rows& atLastKey() const { return keys.shots.back(); }
  // Compares the number of lines made with the number destroyed and then asks the port module for
  // its own view. It also holds when the port was never opened.
  bool portClosed() { return log.opened == log.closed && !(com.comflags(0) & con::comflag::Open); }
  bool screenBlank() const {
    for (int r = 0; r < plat::Screen::Rows; ++r)
      if (!machine.screen.rowTrimmed(r).empty()) return false;
    return true;
  }
};

// Gives the text of a row from a column on, both counted from 0. A row shorter than col makes
// substr throw, which fails the test instead of comparing an empty text.
std::string Col(const Rows& rows, int row, int col) { return rows[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(col)); }

TEST(LinkRun, A2048ByteImageEndsInTheRadioWithItsOwnByte0005) {
  LinkRunFixture r;
  // The first y says the box is a PONTO II, the second that there is a control box; whenAsked()
  // supplies the key for "Hit any key...".
  r.keys.keys("yy").whenAsked();
  const Bytes img = PatternImage();
  EXPECT_EQ(r.run(img), 0) << r.ll.endText;
  const Rows& end = r.atLastKey();
  EXPECT_EQ(Col(end, 20, 5), "OK");
  EXPECT_EQ(Col(end, 21, 5), "Hit any key...");
  EXPECT_EQ(Col(end, 1, 1), "00 11 22 33 44 5A 66 77 88 99 AA BB CC DD EE FF");
  // Beside the prescribed "OK": what went into the radio, and what checks it.
  EXPECT_EQ(Col(end, 22, 5), "All 128 records written, each taken by the box; loadlink --verify reads");
  EXPECT_EQ(Col(end, 23, 5), "them back.");
  EXPECT_EQ(Col(end, 19, 5), "record 128 of 128, about 0 s left");
  const auto& prom = r.box->prom();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(prom[i], RadioHeader[i]) << i;  // never sent
  EXPECT_EQ(prom[5], 0x5A);  // the radio's own value
  for (std::size_t i = 3; i < fp::PromSize; ++i)
    if (i != 5) {
      ASSERT_EQ(prom[i], img[i]) << "offset " << i;
    }
  // The image goes out as 128 records of 16 bytes, 2048 in all. No bad record and no stray byte
  // means that the box understood everything it was sent.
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
  // In the last case the answer does not fit the box: n sets the line to ABH while a PONTO II
  // listens at A7H, so the run must fail with code 2. The capital letters must work like the small
  // ones.
  for (const Case& c : {Case{'y', true, 0xA7, 0}, Case{'n', false, 0xAB, 0}, Case{'Y', true, 0xA7, 0},
                        Case{'N', false, 0xAB, 0}, Case{'n', true, 0xAB, 2}}) {
    LinkRunFixture r;
    r.cfg.model = c.boxIsII ? fp::xfer::PontoModel::PontoII : fp::xfer::PontoModel::PontoIII;
    r.keys.key('x').key(c.answer).key('n').whenAsked();  // x is ignored; no control box
    EXPECT_EQ(r.run(PatternImage()), c.code) << c.answer;
    EXPECT_EQ(r.log.setups, (std::vector<std::uint8_t>{c.line})) << c.answer;
    EXPECT_EQ(Col(r.keys.shots[0], 20, 5), "Are You using PONTO II ? < y/n > ([ n ] if PONTO III )");
    if (c.code == 0) {
      EXPECT_FALSE(r.box->controlBox());
      // The literal is split because a hex escape takes in every hex digit that follows: in one
      // piece the 6, 2 and 0 would become part of the 1BH.
      EXPECT_EQ(r.log.sent.substr(0, 6), "\x18\x1B" "620\r");
    } else {
      // A box on a wrong line hears noise: the run ends with the message, in bounded time.
      EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
      EXPECT_EQ(r.ll.endText, "The box does not answer on COM1 (/dev/ttyS0) at 2400 8O1: is it connected and "
                              "switched on, and is it a PONTO III? Run loadlink --check for details.");
      EXPECT_LT(r.clock.nowMs(), 60'000u);
    }
  }
}

TEST(LinkRun, AnUvEpromHeaderStopsTheRunBeforeAnyRecord) {
  // All three values have bit 4 set (10H, 1FH = 0001 1111, F0H = 1111 0000), the bit that marks an
  // UV-EPROM; the other bits must make no difference.
  for (std::uint8_t first : {0x10, 0x1F, 0xF0}) {
    LinkRunFixture r;
    (*r.cfg.prom)[0] = first;
    r.keys.keys("yn").whenAsked();
    EXPECT_EQ(r.run(PatternImage()), 4);
    EXPECT_EQ(Col(r.atLastKey(), 20, 5), "PPROM is an UVPROM!");
    EXPECT_EQ(r.box->counts().recordsGood + r.box->counts().recordsBad, 0);
    // The counters show that no record arrived; this shows that no write command was sent either.
    EXPECT_EQ(r.log.sent.find("\x1B" "2:"), std::string::npos);
    EXPECT_TRUE(r.portClosed());
  }
}

TEST(LinkRun, AShortFileSendsZerosForTheMissingBytes) {
  LinkRunFixture r;
  r.keys.keys("yy").whenAsked();
  const Bytes img = PatternImage(100);
  Bytes sent = img;
  // The image as the radio is to receive it, filled up with 00H. RadioFor needs this form, since
  // the 100 bytes end before the identity at 07CCH, and a radio holding other bytes there would
  // raise the question about another radio.
  sent.resize(PromSize, 0x00);
  r.cfg.prom = LinkRunFixture::RadioFor(sent);
  EXPECT_EQ(r.run(img), 0);
  const auto& prom = r.box->prom();
  for (std::size_t i = 3; i < 100; ++i)
    if (i != 5) {
      EXPECT_EQ(prom[i], img[i]) << i;
    }
  for (std::size_t i = 100; i < fp::PromSize; ++i) ASSERT_EQ(prom[i], 0x00) << i;
  // 100 bytes fill 0000H to 0063H, so the first byte made up is 0064H.
  EXPECT_EQ(r.ll.imageNote, r.path("IMAGE.OBJ") + " holds 100 bytes: 00H is sent for 0064H to 07FFH.");
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "OK");
}

TEST(LinkRun, AMissingFileIsReportedAndThePortNeverOpened) {
  LinkRunFixture r;
  // A single key is queued, the one for "Hit any key...", because the missing file is noticed
  // before any question.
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
  // After the n the box asks again, so the same question stands on the third and the fourth screen
  // captured.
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
  EXPECT_EQ(r.run(PatternImage()), 2);
  EXPECT_EQ(r.box->serviceAnswers(), "nnn");
  // Read at once after the third answer: the identity read, refused with "Q", tried 3 times.
  EXPECT_EQ(r.box->counts().readCommands, 3);
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
}

TEST(LinkRun, EscAtEveryQuestionEndsTheRunWithThePortClosed) {
  struct Case {
    std::string before;  // keys before the Esc
    bool askService;
    int opened;
  };
  // The port is opened before the first question, so that a wrong port shows at once.
  for (const Case& c : {Case{"", false, 1}, Case{"y", false, 1}, Case{"yy", true, 1}, Case{"yyn", true, 1}}) {
    LinkRunFixture r;
    r.cfg.askServiceMode = c.askService;
    for (char ch : c.before) r.keys.whenAsked(ch);
    r.keys.whenAsked(27);
    EXPECT_EQ(r.run(PatternImage()), 5) << c.before;
    // The Esc was the last key taken: the run ends on it and does not wait for another key.
    EXPECT_EQ(r.keys.left(), 0u);
    EXPECT_EQ(r.log.opened, c.opened) << c.before;
    EXPECT_TRUE(r.portClosed()) << c.before;
    EXPECT_TRUE(r.screenBlank()) << c.before;
    EXPECT_TRUE(r.machine.screen.cursorVisible());
    EXPECT_EQ(r.box->counts().recordsGood, 0);
    EXPECT_EQ(r.ll.endText, "Stopped by Esc; nothing was written into the radio.");
    EXPECT_EQ(Col(r.keys.shots.back(), 21, 5), "Esc stops loadlink.") << c.before;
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
    // The Esc is held back until this condition is true, so that it falls into a wait and not into
    // a question. With records at 0 the first half holds from the start, and the read command seen
    // by the box decides.
    r.keys.keys("yy").key(27, [&r, &c] {
      return r.box->counts().recordsGood >= c.records && r.box->counts().readCommands > 0;
    });
    EXPECT_EQ(r.run(PatternImage()), 5) << c.where;
    EXPECT_EQ(r.keys.left(), 0u) << c.where;
    const plat::Screen& atEsc = r.keys.screens.back();
    EXPECT_FALSE(atEsc.cursorVisible()) << c.where;  // hidden from the image load to the exit routine
    EXPECT_EQ(atEsc.rowTrimmed(20).substr(0, 36), "     Computer Busy - Please wait ...") << c.where;
    EXPECT_EQ(atEsc.cell(20, 5).attr, 0x87) << c.where;  // blinking
    EXPECT_EQ(atEsc.cell(20, 4).attr, 0x07) << c.where;
    if (c.records) {  // the number of the record in hand at (20, 45)
      // The message fills columns 0 to 35, nine blanks lead to column 45, and the number stands
      // right-aligned in four places. Three blanks suffice here because recordsDone still has one
      // digit.
      EXPECT_EQ(atEsc.rowTrimmed(20).substr(36), std::string(9, ' ') + "   " + std::to_string(r.ll.recordsDone));
      // Records are numbered from 0, so the last one finished is one less than the count: with
      // recordsDone at 5 the text says record 4.
      EXPECT_EQ(r.ll.endText, "Stopped by Esc after record " + std::to_string(r.ll.recordsDone - 1) +
                                  "; the radio holds a partial image.");
    } else {
      EXPECT_EQ(r.ll.endText, "Stopped by Esc; nothing was written into the radio.");
    }
    // One more record may be taken by the box before the wait in progress notices the key.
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
    int loseReadEvery;
    std::string why;
    std::uint64_t atMostMs;
    bool hinted;  // the message ends by pointing to the bench check
  };
  // With every second answer lost, an identity read gets through on its next try, but the header
  // read ends the run at its first loss, hence the different message. A silentAfter of -1 means
  // that the box does not fall silent.
  for (const Case& c :
       {Case{"identity read", -1, true, 0,
             "The box gave no good answer to the read of the radio's identity (C7C0H) after 3 tries; nothing was "
             "written.",
             10'000, true},
        Case{"header read", -1, false, 2, "The box sent no complete answer to the read command within 10 seconds.",
             15'000, true},
        Case{"records", 7, false, 0, "The box sent no \">\" after record 7 within 100 seconds.", 110'000, false}}) {
    LinkRunFixture r;
    r.cfg.silentAfter = c.silentAfter;
    r.cfg.muteRead = c.muteRead;
    r.cfg.loseReadEvery = c.loseReadEvery;
    r.keys.keys("yy").whenAsked();
    EXPECT_EQ(r.run(PatternImage()), 2) << c.what;
    const Rows& shot = r.atLastKey();
    EXPECT_EQ(Col(shot, 20, 5), "Communication with radio failed! ...") << c.what;
    const std::string ended = c.why + std::string(c.hinted ? " Run loadlink --check for details." : "");
    // The row has room for the first part of the reason only, so it is compared with just as many
    // characters; the whole text is checked in endText.
    EXPECT_EQ(Col(shot, 22, 5), ended.substr(0, Col(shot, 22, 5).size())) << c.what;
    EXPECT_EQ(r.ll.endText, ended);
    EXPECT_LT(r.clock.nowMs(), c.atMostMs) << c.what;
    EXPECT_TRUE(r.portClosed());
    EXPECT_FALSE(r.speaker.tones.empty());  // the bell of the message
    // A silentAfter of -1 becomes 0 good records. In the last case the seven good ones are records
    // 0 to 6, and record 7 is the one left without its ">".
    EXPECT_EQ(r.box->counts().recordsGood, std::max(c.silentAfter, 0)) << c.what;
  }
}

TEST(LinkRun, ARefusedRecordEndsTheWritingAndKeepsWhatWasWritten) {
  for (std::uint8_t refusal : {std::uint8_t{'Q'}, std::uint8_t{0x07}}) {
    LinkRunFixture r;
    // The tenth record is refused, which is record 9 counted from 0. Record 8 covers 0080H to
    // 008FH and record 9 starts at 0090H, so the two PROM bytes checked below lie on either side
    // of the break.
    r.cfg.badEvery = 10;
    r.cfg.refusal = refusal;
    r.keys.keys("yy").whenAsked();
    const Bytes img = PatternImage();
    EXPECT_EQ(r.run(img), 2);
    EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
    EXPECT_EQ(r.ll.endText, refusal == 'Q' ? "The box refused record 9 with \"Q\"." : "The box refused record 9 with BEL.");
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
  EXPECT_EQ(r.run(PatternImage()), 2);
  // The run tries a read all the same; the box, never initialised, refuses it (3 tries).
  const std::string identityRead = "\x1B" "3C7C0\r0010\r";
  // The initialisation breaks off after its "62", without the digit and the CR that follow when
  // the box echoes correctly. Each of the three tries sends the complete read command again.
  EXPECT_EQ(r.log.sent, std::string("\x18\x1B" "62") + identityRead + identityRead + identityRead);
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
  EXPECT_LT(r.clock.nowMs(), 45'000u);
}

TEST(LinkRun, TheHeaderAnswerIsShownAndWaitingCharactersDropped) {
  LinkRunFixture r;
  const std::array<std::uint8_t, 16> header = {0x00, 0x01, 0x02, 0x03, 0x04, 0xC5, 0x06, 0x07,
                                               0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  std::copy(header.begin(), header.end(), r.cfg.prom->begin());
  r.keys.keys("yy").whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 0);
  EXPECT_EQ(Col(r.atLastKey(), 1, 1), "00 01 02 03 04 C5 06 07 08 09 0A 0B 0C 0D 0E 0F");
  EXPECT_EQ(r.ll.header[5], 0xC5);
  EXPECT_EQ(r.box->prom()[5], 0xC5);
  // The image in memory takes over the radio's own byte 0005H, so writing the first record puts
  // back the value that was there already.
  EXPECT_EQ(r.ll.image[5], 0xC5);
  EXPECT_EQ(r.ll.image[0], 0x00);
}

TEST(LinkRun, APortThatCannotBeUsedIsReportedBeforeAnyQuestion) {
  LinkRunFixture r;
  r.openError = "/dev/ttyS0: no such device (is the serial adapter plugged in? RZN_SERIAL names the port)";
  r.keys.whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 2);
  ASSERT_EQ(r.keys.shots.size(), 1u);  // only "Hit any key...": no question was asked
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
  // The device name that starts the error is not repeated: the message names it once, in brackets
  // behind COM1.
  EXPECT_EQ(r.ll.endText, "COM1 (/dev/ttyS0) cannot be used: no such device (is the serial adapter plugged in? "
                          "RZN_SERIAL names the port). Nothing was sent. Run loadlink --check for details.");
  // The reason is broken at blanks over the rows below the outcome.
  EXPECT_EQ(Col(r.atLastKey(), 22, 5), "COM1 (/dev/ttyS0) cannot be used: no such device (is the serial adapter");
  EXPECT_EQ(Col(r.atLastKey(), 23, 5), "plugged in? RZN_SERIAL names the port). Nothing was sent. Run loadlink");
  EXPECT_EQ(Col(r.atLastKey(), 24, 5), "--check for details.");
}

TEST(LinkRun, ALineSettingTheDeviceRefusesStopsTheRunBeforeTheFirstCharacter) {
  LinkRunFixture r;
  r.cfg.model = fp::xfer::PontoModel::PontoIII;
  // CoreLine notes this setting and returns false without passing it on to the box, as a device
  // does that cannot run the parity asked for.
  r.log.refuse = fp::xfer::LineOf(fp::xfer::PontoModel::PontoIII);
  r.keys.keys("n").whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 2);
  EXPECT_EQ(r.log.sent, "");
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Communication with radio failed! ...");
  EXPECT_EQ(r.ll.endText, "COM1 (/dev/ttyS0) cannot be used: the line was set up as 2400 8O1, the device runs "
                          "2400 8N1. The PONTO III box needs 2400 8O1. Nothing was sent. Run loadlink --check for details.");
  EXPECT_TRUE(r.portClosed());
}

TEST(LinkRun, ALineLostDuringTheRunEndsItAtOnceWithTheReason) {
  LinkRunFixture r;
  // CoreLine counts the bytes sent and refuses further writes from the thousandth on, so the loss
  // falls into the writing with at least one record already taken.
  r.log.goneAfter = 1000;  // a few records into the writing
  r.keys.keys("yy").whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 2);
  EXPECT_EQ(r.ll.endText, "COM1 (/dev/ttyS0) was lost during the run: the serial line is gone (Input/output error; "
                          "was the USB adapter pulled out or the cable disconnected?). The box took records 0 to " +
                              std::to_string(r.ll.recordsDone - 1) +
                              "; the radio holds a partial image. Run loadlink --check for details.");
  EXPECT_GT(r.ll.recordsDone, 0);
  EXPECT_LT(r.clock.nowMs(), 10'000u);  // not after a wait's bound
  EXPECT_TRUE(r.portClosed());
}

TEST(LinkRun, ALongWaitShowsTheTimeLeftAndThatEscStopsIt) {
  LinkRunFixture r;
  r.cfg.silentAfter = 7;
  std::uint64_t silentSince = 0;
  // The function keeps its own state: silentSince stays 0 until the seventh good record and then
  // holds the time of that moment. The Esc comes once the fake clock is 5 seconds further.
  r.keys.keys("yy").key(27, [&r, &silentSince] {
    if (r.box->counts().recordsGood < 7) return false;
    if (!silentSince) silentSince = r.clock.nowMs();
    return r.clock.nowMs() >= silentSince + 5000;
  });
  EXPECT_EQ(r.run(PatternImage()), 5);
  const Rows& atEsc = r.keys.shots.back();
  // About 95 of the 100 seconds are left at this point. Only the tens digit is pinned and the
  // units digit at column 27 is skipped, since the exact second depends on when the screen was
  // last drawn.
  EXPECT_EQ(Col(atEsc, 21, 5).substr(0, 22), "Waiting for the box: 9") << atEsc[21];  // of 100 s
  EXPECT_EQ(Col(atEsc, 21, 28), " s left. Esc stops loadlink.") << atEsc[21];
  EXPECT_EQ(r.ll.endText, "Stopped by Esc after record 6; the radio holds a partial image.");
}

// Gives the same bytes for the same seed. The sum of all bytes, modulo 256, is made 0 or 1 as
// asked, so that a test can have a PROM that adds up and one that does not.
std::array<std::uint8_t, fp::PromSize> RandomProm(unsigned seed, bool addsUpToZero) {
  std::mt19937 gen(seed);
  std::array<std::uint8_t, fp::PromSize> prom{};
  for (auto& b : prom) b = static_cast<std::uint8_t>(gen());
  prom[0] &= static_cast<std::uint8_t>(~loadlink::UvEpromBit);  // a PROM that can be written through the box
  const auto sum = std::accumulate(prom.begin(), prom.end(), 0u);
  // Byte 0 has to be masked before the sum is taken, or the sum would be off. Taking the sum away
  // from byte 2 brings the total to 0: with a sum ending in 30H and byte 2 at 50H, the new byte is
  // 20H, and 30H - 50H + 20H = 0.
  prom[2] = static_cast<std::uint8_t>(prom[2] - sum + (addsUpToZero ? 0 : 1));
  return prom;
}

// A file that does not exist gives an empty text, so comparing it with a PROM fails without a
// separate check.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string AsText(std::span<const std::uint8_t> b) { return {b.begin(), b.end()}; }

TEST(LinkRead, ARandomPromIsReadBackByteForByte) {
  // One PROM adds up to 0 and the other to 1; the read must succeed on both and speak of damage on
  // neither.
  for (const bool zero : {true, false}) {
    LinkRunFixture r;
    r.cfg.prom = RandomProm(zero ? 7 : 8, zero);
    r.cfg.askServiceMode = true;
    r.keys.keys("yy").whenAsked('y').whenAsked();
    const std::string target = r.path("RADIO.obj");
    EXPECT_EQ(r.runWith({"--read", target}), 0) << r.ll.endText;
    EXPECT_EQ(FileText(target), AsText(*r.cfg.prom));
    // 2048 bytes at 16 to a read are 128 commands, so no block was asked for twice.
    EXPECT_EQ(r.box->counts().readCommands, 128);
    EXPECT_EQ(r.box->counts().recordsGood + r.box->counts().recordsBad, 0);  // nothing written
    // What the radio holds, whatever its bytes add up to: 0000H, 0002H and 0005H are its own.
    EXPECT_EQ(r.ll.readText.rfind("The radio's PROM C000H-C7FFH is in " + target + ": type ", 0), 0u) << r.ll.readText;
    EXPECT_EQ(r.ll.readText.find("damage"), std::string::npos) << r.ll.readText;
    EXPECT_EQ(Col(r.atLastKey(), 20, 5), "OK");
    EXPECT_EQ(Col(r.atLastKey(), 22, 5).substr(0, 35), "The radio's PROM C000H-C7FFH is in ");
    EXPECT_TRUE(r.portClosed());
  }
}

// A random PROM that holds the pattern image's identity.
std::array<std::uint8_t, PromSize> RandomRadioForPattern(unsigned seed) {
  std::array<std::uint8_t, PromSize> prom = RandomProm(seed, true);
  const Bytes img = PatternImage();
  // Gives the radio the identity of the pattern image, so that a backup can go on to the write
  // without the question about another radio. The sum of 0 that RandomProm arranged is not kept up
  // after this copy.
  std::copy(img.begin() + 0x07CC, img.begin() + 0x07E0, prom.begin() + 0x07CC);
  return prom;
}

TEST(LinkRead, TheBackupHoldsThePromBeforeTheWriteAndTheRadioTheImageAfterIt) {
  LinkRunFixture r;
  r.cfg.prom = RandomRadioForPattern(9);
  r.keys.keys("yy").whenAsked();
  const Bytes img = PatternImage();
  const std::string backup = r.path("BACKUP.obj");
  EXPECT_EQ(r.runWith({"--backup", backup, r.dir.write("IMAGE.OBJ", img)}), 0) << r.ll.endText;
  // The backup must equal the PROM the box started with and not the one it holds now, which shows
  // that the reading was done before the first record.
  EXPECT_EQ(FileText(backup), AsText(*r.cfg.prom));
  const auto& prom = r.box->prom();
  for (std::size_t i = 0; i < fp::PromSize; ++i) {
    const std::uint8_t want = i < 3 || i == 5 ? (*r.cfg.prom)[i] : img[i];  // 0000H-0002H and 0005H: the radio's
    ASSERT_EQ(prom[i], want) << "offset " << i;
  }
  EXPECT_EQ(r.box->counts().recordsGood, 128);
}

TEST(LinkRead, EveryReadFaultIsSurvivedOrEndsWithTheAddressAndNoFile) {
  struct Case {
    const char* what;
    int lose, garble;
    bool backup;
    int code;
  };
  // A read is given up after 3 tries. With every 7th answer lost and every 4th garbled, at most
  // two faults follow each other (7 and 8, for example), so the third try gets through. With every
  // answer bad no try can succeed.
  for (const Case& c : {Case{"every 5th answer lost", 5, 0, false, 0}, Case{"every 3rd answer garbled", 0, 3, false, 0},
                        Case{"both", 7, 4, true, 0}, Case{"every answer lost", 1, 0, false, 2},
                        Case{"every answer garbled", 0, 1, true, 2}}) {
    LinkRunFixture r;
    r.cfg.prom = RandomRadioForPattern(11);
    r.cfg.loseReadEvery = c.lose;
    r.cfg.garbleReadEvery = c.garble;
    r.keys.keys("yy").whenAsked();
    const std::string target = r.path("RADIO.obj");
    const int code = c.backup ? r.runWith({"--backup", target, r.dir.write("IMAGE.OBJ", PatternImage())})
                              : r.runWith({"--read", target});
    EXPECT_EQ(code, c.code) << c.what << ": " << r.ll.endText;
    if (c.code == 0) {
      EXPECT_EQ(FileText(target), AsText(*r.cfg.prom)) << c.what;
      EXPECT_GT(r.box->counts().readsLost + r.box->counts().readsGarbled, 0) << c.what;
    } else {
      // The file must not exist at all, so that a broken read leaves nothing that could be taken
      // for a complete image.
      EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
      EXPECT_EQ(r.ll.endText, "The box gave no good answer to the read of C000H after 3 tries; " + target +
                                  " was not written.") << c.what;
      EXPECT_EQ(r.box->counts().recordsGood, 0) << c.what;  // a backup that failed: nothing written
      EXPECT_LT(r.clock.nowMs(), 30'000u) << c.what;
    }
  }
}

}  // namespace

namespace {

using fp::xfer::PontoModel;

// Reads at the floor of the line: a box that sends the 16 pairs and blanks and nothing after
// them is read as fast as one that adds a line end and ">", and both within 1.05 x the floor.
TEST(LinkRead, TheWholeReadTakesNoMoreThanItsCharactersOnTheLine) {
  for (const PontoModel model : {PontoModel::PontoII, PontoModel::PontoIII})
    for (const bool lineEnd : {false, true}) {
      LinkRunFixture r;
      r.cfg.model = model;
      r.cfg.lineEnd = lineEnd;
      r.cfg.prom = RandomProm(21, true);
      // The first key has to fit the model, as a wrong answer would set up the wrong line; the n
      // after it means no control box.
      r.keys.keys(model == PontoModel::PontoII ? "yn" : "nn").whenAsked();
      const std::string target = r.path("RADIO.obj");
      const std::string what = std::string(fp::xfer::NameOf(model)) + (lineEnd ? ", line end and >" : ", pairs only");
      ASSERT_EQ(r.runWith({"--read", target}), 0) << what << ": " << r.ll.endText;
      EXPECT_EQ(FileText(target), AsText(*r.cfg.prom)) << what;
      EXPECT_EQ(r.box->counts().readCommands, 128) << what;
      const double floor = loadlink::ReadFloorSeconds(model);
      EXPECT_NEAR(floor, 35.5, 0.1);
      const double took = static_cast<double>(r.clock.nowMs()) / 1000.0;
      // With the floor near 35.5 seconds, the run has to end within about 37.3. Waiting for a line
      // end that does not come, even briefly on each of the 128 reads, would break this limit.
      EXPECT_LE(took, 1.05 * floor) << what;
      // A time below the floor would mean that the simulated line no longer takes its time for
      // each byte, and the upper limit would then prove nothing.
      EXPECT_GE(took, floor) << what;
    }
}

TEST(LinkRead, ARadioWrittenByThisPackageHoldsTheImageAndAnotherOneDiffers) {
  // Written first (its C000H-C002H and C005H stay the radio's own), then read and compared.
  LinkRunFixture w;
  w.keys.keys("yy").whenAsked();
  const Bytes img = PatternImage();
  ASSERT_EQ(w.run(img), 0) << w.ll.endText;
  const auto written = w.box->prom();
  Bytes other = img;
  // One flipped bit in the file to compare with. It must be reported as the channel's field and
  // not as a bare byte, with 1 in the radio and 0 in the file.
  other[0x0123] ^= 0x01;
  struct Case {
    const char* what;
    Bytes image;
    int code;
  };
  for (const Case& c : {Case{"the image written", img, 0}, Case{"one byte other", other, 3}}) {
    LinkRunFixture r;
    r.cfg.prom = written;
    r.cfg.lineEnd = true;
    r.keys.keys("yy").whenAsked();
    const std::string target = r.path("RADIO.obj");
    EXPECT_EQ(r.runWith({"--read", target, "--compare", r.dir.write("COMPARE.OBJ", c.image)}), c.code)
        << c.what << ": " << r.ll.endText;
    // The file is written in both cases: a difference changes the exit code to 3 but does not cost
    // the user the read.
    EXPECT_EQ(FileText(target), AsText(written)) << c.what;
    EXPECT_EQ(r.ll.readText.find("damage"), std::string::npos) << r.ll.readText;
    if (c.code == 0) {
      // Bytes 0000H to 0002H and 0005H stayed the radio's own in the write and may differ from the
      // image; they must not be listed as differences.
      EXPECT_TRUE(r.ll.differences.empty()) << c.what;
      EXPECT_NE(r.ll.readText.find("The radio holds " + r.path("COMPARE.OBJ") + "."), std::string::npos)
          << r.ll.readText;
      EXPECT_EQ(Col(r.atLastKey(), 20, 5), "OK");
    } else {
      // The field in the order's terms, with the bytes it lies in.
      ASSERT_FALSE(r.ll.differences.empty()) << c.what;
      EXPECT_EQ(r.ll.differences[0], "channel 6 SPS 1 in the radio, 0 in " + r.path("COMPARE.OBJ") + " (bytes 0120H-0123H)");
      EXPECT_EQ(Col(r.atLastKey(), 20, 5), "The radio does not hold the image!");
    }
  }
}

// The radio's identity before the first record, without anyone to ask: a blank radio and the
// image's own are written; another is refused unless --other-radio, and is left untouched.
TEST(LinkRun, TheRadioIsCheckedBeforeItIsOverwritten) {
  const Bytes img = PatternImage();
  const auto same = LinkRunFixture::RadioFor(img);
  auto blank = same;
  std::fill(blank.begin() + 1, blank.end(), 0xFF);  // its PROM type byte 00H, FFH elsewhere
  blank[5] = 0x5A;
  auto otherBand = same, otherSerial = same, otherSeries = same, otherSerialStart = same;
  // Each variant flips one bit of the identity: 07DFH carries the band, 07CCH and 07D6H lie in the
  // serial number, 07DEH carries the series. The serial number starts in the block at 07C0H and
  // goes on in the one at 07D0H, which is why the identity takes two reads.
  otherBand[0x07DF] ^= 0x10;
  otherSerial[0x07D6] ^= 0x01;
  otherSerialStart[0x07CC] ^= 0x01;  // its first character, below the read of 07D0H
  otherSeries[0x07DE] ^= 0x10;
  struct Case {
    const char* what;
    std::array<std::uint8_t, PromSize> radio;
    bool asks;
    const char* why;
  };
  for (const Case& c : {Case{"blank", blank, false, ""}, Case{"same", same, false, ""},
                        Case{"other band", otherBand, true, "another band"},
                        Case{"other serial", otherSerial, true, "another serial number"},
                        Case{"other serial start", otherSerialStart, true, "another serial number"},
                        Case{"other series", otherSeries, true, "another series"}})
    for (const bool allowed : {false, true}) {
      LinkRunFixture r;
      // Without a user to ask, another radio is refused with code 4 unless the option allows it.
      r.ll.headless = true;
      r.cfg.prom = c.radio;
      r.keys.keys("yy").whenAsked();
      std::vector<std::string> args{r.dir.write("IMAGE.OBJ", img)};
      if (allowed) args.push_back("--other-radio");
      const int code = r.runWith(args);
      const std::string what = std::string(c.what) + (allowed ? " --other-radio" : "");
      const bool written = !c.asks || allowed;
      EXPECT_EQ(code, written ? 0 : 4) << what << ": " << r.ll.endText;
      EXPECT_EQ(r.box->counts().recordsGood, written ? 128 : 0) << what;
      EXPECT_EQ(r.box->counts().readCommands, 3) << what;  // the header and the identity's two
      if (!written) {
        EXPECT_EQ(r.box->prom(), c.radio) << what;
        EXPECT_EQ(r.ll.endText.rfind(std::string("Nothing was written: ") + c.why, 0), 0u) << r.ll.endText;
        EXPECT_EQ(Col(r.atLastKey(), 20, 5), "Not written: another radio!");
      }
      // Both identities are shown in every case, also when the radio is written without any
      // objection.
      EXPECT_EQ(Col(r.atLastKey(), 3, 1).substr(0, 7), "radio: ") << what;
      EXPECT_EQ(Col(r.atLastKey(), 4, 1).substr(0, 7), "image: ") << what;
    }
}

TEST(LinkRun, AtATerminalAnotherRadioIsWrittenOnlyWhenTheUserSaysSo) {
  // Enter must count as no, as the capital N in the question promises; only a y goes on to the
  // write.
  for (const char answer : {'y', 'n', '\r'}) {
    LinkRunFixture r;
    (*r.cfg.prom)[0x07DF] ^= 0x10;
    // The third key answers the question about the other radio, and the last one ends the run
    // after either outcome.
    r.keys.keys("yy").whenAsked(answer).whenAsked();
    const int code = r.run(PatternImage());
    EXPECT_EQ(code, answer == 'y' ? 0 : 4) << int(answer);
    EXPECT_EQ(Col(r.keys.shots[2], 20, 5), "Another radio: write anyway? (y/N)");
    EXPECT_EQ(Col(r.keys.shots[2], 22, 5).substr(0, 27), "Another band: the radio is ") << Col(r.keys.shots[2], 22, 5);
    EXPECT_EQ(r.box->counts().recordsGood, answer == 'y' ? 128 : 0);
  }
}

// --verify: a record that lands wrong in the radio is found by the read back and written
// again; a clean write is read back once.
TEST(LinkRun, VerifyReadsBackAndMendsARecordThatLandedWrong) {
  struct Case {
    int garble;
    bool lineEnd;
    int mended;
  };
  // Record -1 stands for no fault at all; 0 and 127 are the first and the last record, where a
  // read back that is off by one would miss the damage.
  for (const Case& c : {Case{-1, false, 0}, Case{7, false, 1}, Case{0, true, 1}, Case{127, true, 1}}) {
    LinkRunFixture r;
    r.cfg.garbleWrite = c.garble;
    r.cfg.lineEnd = c.lineEnd;
    r.keys.keys("yy").whenAsked();
    const Bytes img = PatternImage();
    const std::string what = "record " + std::to_string(c.garble) + (c.lineEnd ? ", line end" : "");
    EXPECT_EQ(r.runWith({"--verify", r.dir.write("IMAGE.OBJ", img)}), 0) << what << ": " << r.ll.endText;
    EXPECT_EQ(r.ll.recordsMended, c.mended) << what;
    EXPECT_EQ(r.box->counts().recordsGarbled, c.mended) << what;
    // The box counts the record that landed wrong as good and answers as usual, so nothing but the
    // read back can reveal it. Writing it again makes 129 records.
    EXPECT_EQ(r.box->counts().recordsGood, 128 + c.mended) << what;
    // Three reads for header and identity, 128 for the read back, and one more to check a record
    // that was written again: 132 with one mended.
    EXPECT_EQ(r.box->counts().readCommands, 3 + 128 + c.mended) << what;
    for (std::size_t i = 3; i < PromSize; ++i)
      if (i != 5) {
        ASSERT_EQ(r.box->prom()[i], img[i]) << what << " offset " << i;
      }
    EXPECT_EQ(r.ll.readText.rfind("Verified: the radio holds ", 0), 0u) << r.ll.readText;
  }
}

// An end signal is taken as Esc is, on the next pass of a wait: exit code 5, the port closed.
TEST(LinkRun, AnEndSignalStopsTheWritingWithExitCode5) {
  LinkRunFixture r;
  // Of this type because a signal handler may write such a variable while the program reads it;
  // the run gets its address and looks at it during its waits.
  volatile std::sig_atomic_t endSignal = 0;
  r.ll.endSignal = &endSignal;
  // This key is never delivered, as the function returns false each time. It serves as a hook that
  // is called while the run waits and raises the signal at the right record.
  r.keys.keys("yy").key(' ', [&] {
    if (r.box->counts().recordsGood >= 5) endSignal = 1;  // the signal comes during record 5
    return false;
  });
  r.keys.whenAsked();
  EXPECT_EQ(r.run(PatternImage()), 5);
  EXPECT_EQ(r.ll.endText, "Stopped by a signal after record " + std::to_string(r.ll.recordsDone - 1) +
                              "; the radio holds a partial image.");
  // The flag is noticed on a later pass of the wait, so the count may already have moved on from 5
  // to 6.
  EXPECT_GE(r.ll.recordsDone, 5);
  EXPECT_LE(r.ll.recordsDone, 6);
  EXPECT_TRUE(r.portClosed());
}

TEST(LinkRun, VerifyThatCannotMendARecordEndsWithExitCode3) {
  LinkRunFixture r;
  r.cfg.garbleWrite = 9;
  r.cfg.garbleTimes = 3;  // the first write and both writes again land wrong
  r.keys.keys("yy").whenAsked();
  EXPECT_EQ(r.runWith({"--verify", r.dir.write("IMAGE.OBJ", PatternImage())}), 3) << r.ll.endText;
  // Counts the writes made again and not the records put right: it is 2 here although record 9 is
  // still wrong.
  EXPECT_EQ(r.ll.recordsMended, 2);
  EXPECT_EQ(r.ll.endText, "Verification failed: record 9 still differs after 2 writes again; the radio does not hold " +
                              r.path("IMAGE.OBJ") + ".");
  EXPECT_EQ(Col(r.atLastKey(), 20, 5), "The radio does not hold the image!");
}

}  // namespace
