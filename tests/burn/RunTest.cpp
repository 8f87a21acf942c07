// Whole runs of burnunit against the simulated radio on the fake clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/burn/RunRig.h"

namespace {

using burn::keycode::F10;
using burn::keycode::F7;
using burntest::Bytes;
using burntest::Image;
using burntest::Rig;

// Drives complete burnunit runs, from good writes through user stops and faulty files to radios
// that fail midway, and judges each by exit code, screen, frames and PROM content. The fixture is
// itself a Rig, so a test sets cfg and queues keys directly, calls run once, and only then looks
// at radio, which run creates. Tests that need several runs make a local Rig for each, with its
// own clock, folder and radio. The codes seen here are 0 for done, 1 for an unusable image, 2 for
// no answer, 3 for a block that did not verify, 4 for a refused PROM and 5 for a stop by the user.
struct Run : ::testing::Test, Rig {};

TEST_F(Run, WritesA2048ByteImageAndTheRadioHoldsItByteForByte) {
  const Bytes img = Image(2048);
  con.key(' ');
  EXPECT_EQ(run(writeImage(img)), 0);

  const auto& prom = radio->prom();
  EXPECT_EQ(prom[0], 0x00) << "the PROM type byte is never written";
  EXPECT_EQ(prom[2], 0xFF) << "the image check byte is never written";
  // Offset 5 is compared too: with c005 left at its default, the image's own byte ends up there.
  for (std::size_t i = 0; i < img.size(); ++i)
    if (i != 0 && i != 2) {
      ASSERT_EQ(prom[i], img[i]) << "offset " << i;
    }
  EXPECT_EQ(prom[2048], 0xFF) << "nothing past the image";

  const auto w = writes();
  // 257 is one block of a single byte at C001H, one of five bytes at C003H and 255 of eight bytes
  // from C008H; this split is what steps over offsets 0 and 2.
  ASSERT_EQ(w.size(), 257u);
  EXPECT_EQ(addr(w[0]), 0xC001u);
  // A write frame is 08H, two address bytes and the data, so four bytes carry one data byte.
  EXPECT_EQ(w[0]->data.size(), 4u);
  EXPECT_EQ(addr(w[1]), 0xC003u);
  EXPECT_EQ(addr(w[2]), 0xC008u);
  EXPECT_EQ(addr(w.back()), 0xC7F8u) << "the last block of the text line is written too";

  const std::string screen = lastScreen();
  const std::string path = dir + "/ORDER.OBJ";  // 29 characters, 27 fit
  // The path loses its first five characters and gains three dots: 29 - 5 + 3 = 27.
  EXPECT_NE(screen.find("5:      Programming and Verifying Radio. ( 2048 bytes ) ..." + path.substr(5) + "\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("20:           F10 = QUIT"), std::string::npos);
  EXPECT_NE(screen.find("10: \x19" + std::string(62, ' ') + "\x19"), std::string::npos);
  EXPECT_NE(screen.find("All 257 blocks written and verified"), std::string::npos) << screen;
  // 64 marks for 2048 bytes is one mark for every 32 bytes, or four full blocks.
  EXPECT_EQ(marks(), 64);
  EXPECT_TRUE(radio->stats().lineOk);
  EXPECT_EQ(radio->stats().lostOnBus, 0) << "every byte went with DTR and RTS up, after CTS dropped";
  EXPECT_EQ(radio->stats().naksSent, 0);
}

TEST_F(Run, StartsTheRadioAsAfterAMasterResetAndGivesItTheCodeplug) {
  con.key(' ');
  // Sixteen bytes is a small image that still gets written, which keeps the run short where only
  // the start matters.
  run(writeImage(Image(16)));
  const auto& st = radio->stats();
  ASSERT_GE(st.received.size(), 2u);
  EXPECT_EQ(st.received[0].type, 0);
  EXPECT_EQ(st.received[0].data, (Bytes{0x01, 0x01}));
  EXPECT_EQ(st.received[1].data, (Bytes{0x02}));
  EXPECT_TRUE(st.inServiceMode);
  // The codeplug expected is 00H, 11H and then FFH up to its 32 bytes.
  Bytes plug(32, 0xFF);
  plug[0] = 0x00;
  plug[1] = 0x11;
  EXPECT_EQ(Bytes(st.codeplug.begin(), st.codeplug.end()), plug);
  const std::string first = con.shownBeforeClear.at(2);
  EXPECT_NE(first.find("10:           A CONTROLBOX MUST be connected to the RADIO !"), std::string::npos) << first;
  EXPECT_NE(first.find("12:           Do NOT insert a CODEPLUG !"), std::string::npos);
  EXPECT_NE(first.find("14:           Press the <ON/OFF> button on the radio in 7 secs. ( MASTER RESET )."),
            std::string::npos);
  EXPECT_NE(first.find("16:           Then strike any key on PC ......."), std::string::npos);
  EXPECT_EQ(code, 0);
}

TEST_F(Run, CodeplugRequestsOutsideThePlugAreAnsweredWithinItsLimits) {
  // Each pair is an offset and a count: one asks for too many bytes, one runs over the end at 20H,
  // one lies wholly outside and one ends exactly at the last byte.
  cfg.codeplugReads = {{0x00, 15}, {0x1C, 8}, {0x40, 2}, {0x1E, 2}};
  con.key(' ');
  run(writeImage(Image(16)));
  std::vector<Bytes> answers;
  // Type 4 frames also carry the block writes; 06H as first byte picks out the codeplug answers.
  for (const auto& f : radio->stats().received)
    if (f.type == 4 && f.data[0] == 0x06) answers.push_back(f.data);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].size(), 2u + 13u) << "at most 13 codeplug bytes";
  EXPECT_EQ(answers[0][2], 0x00);
  EXPECT_EQ(answers[0][3], 0x11);
  // 1CH to 1FH are the plug's last four bytes and the other four lie past its end; those are
  // filled with FFH, so the answer keeps the length asked for.
  EXPECT_EQ(answers[1], (Bytes{0x06, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(answers[2], (Bytes{0x06, 0x40, 0xFF, 0xFF}));
  EXPECT_EQ(code, 0);
}

TEST_F(Run, ImageSizesGiveTheirMarksAndBlocks) {
  struct Case {
    std::size_t size;
    int marks;
    std::size_t writes;
    unsigned last;
  } cases[] = {{8192, 64, 1025, 0xDFF8}, {4096, 128, 513, 0xCFF8}, {20, 1, 3, 0xC008}};
  // For 8192 bytes a mark stands for 128 bytes, for 4096 bytes for 32. Of 20 bytes only the full
  // blocks go out, at C001H, C003H and C008H; the last four bytes are left unwritten.
  for (const Case& c : cases) {
    Rig t;
    t.con.key(' ');
    EXPECT_EQ(t.run(t.writeImage(Image(c.size))), 0) << c.size;
    EXPECT_EQ(t.marks(), c.marks) << c.size;
    const auto w = t.writes();
    ASSERT_EQ(w.size(), c.writes) << c.size;
    EXPECT_EQ(addr(w.back()), c.last) << c.size;
    const Bytes img = Image(c.size);
    // The mask rounds the size down to whole blocks, 20 to 16, since a partial block at the end is
    // not written.
    for (std::size_t i = 3; i < (c.size & ~std::size_t{7}); ++i)
      ASSERT_EQ(t.radio->prom()[i], img[i]) << c.size << " at " << i;
  }
}

TEST_F(Run, ImageOfEightBytesOrFewerWritesNothing) {
  // Eight bytes would fill the blocks at C001H and C003H, yet neither is sent; the limit is tested
  // at its edge and with an empty file.
  for (std::size_t n : {0u, 1u, 8u}) {
    Rig t;
    t.con.key(' ');
    EXPECT_EQ(t.run(t.writeImage(Image(n))), 1) << n;
    EXPECT_TRUE(t.writes().empty()) << n;
    EXPECT_NE(t.lastScreen().find("Nothing written: the image holds only " + std::to_string(n) + " bytes."),
              std::string::npos)
        << t.lastScreen();
  }
}

TEST_F(Run, UvEpromStopsTheRunBeforeAnythingIsWritten) {
  cfg.promType = 0x10;
  // The x answers the message's "Press any key".
  con.key(' ').key('x');
  EXPECT_EQ(run(writeImage(Image(2048))), 4);
  EXPECT_TRUE(writes().empty());
  EXPECT_NE(lastScreen().find("The PPROM is an UV-EPROM! - Press any key."), std::string::npos) << lastScreen();
}

TEST_F(Run, TheRadiosC005IsCarriedIntoTheImage) {
  cfg.c005 = 0x5A;
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(2048))), 0);
  EXPECT_EQ(radio->prom()[5], 0x5A);
  const auto w = writes();
  // Three header bytes come first and the block starts at offset 3, so offset 5 is data byte 2.
  // Image would have put 24H there.
  EXPECT_EQ(w[1]->data[3 + 2], 0x5A) << "offset 5 in the block at C003H";
}

TEST_F(Run, MissingImageFileIsReportedAndTheRadioLeftAlone) {
  con.key(' ');
  EXPECT_EQ(run(dir + "/NONE.OBJ"), 1);
  EXPECT_NE(lastScreen().find("10:           Could not find /tmp/"), std::string::npos) << lastScreen();
  EXPECT_EQ(con.screen.bells(), 1);
  EXPECT_FALSE(radio->stats().lineOk);
}

TEST_F(Run, WriteProtectedImageFileIsToldApartFromAMissingOne) {
  // The Rig can still remove the file at the end, because deleting depends on the folder's
  // permissions, not the file's.
  const std::string path = writeImage(Image(2048), "RO.OBJ");
  ::chmod(path.c_str(), 0444);  // refused even where the user (root) could write it anyway
  con.key(' ');
  EXPECT_EQ(run(path), 1);
  const std::string s = lastScreen();
  EXPECT_EQ(s.find("Could not find"), std::string::npos) << s;
  EXPECT_NE(s.find("10:           Could not open " + path + " for reading and writing: the\n"), std::string::npos)
      << s;
  EXPECT_NE(s.find("11:           file is write-protected - Press any key."), std::string::npos) << s;
  // endText holds the message on one line, while the screen breaks it after "the" to fit its
  // width.
  EXPECT_EQ(u.endText, "Could not open " + path + " for reading and writing: the file is write-protected.");
  EXPECT_FALSE(radio->stats().lineOk) << "the radio is not touched";
}

TEST_F(Run, F7AtTheFirstKeyEndsBeforeTheLinkGoesLive) {
  con.key(F7);
  EXPECT_EQ(run(writeImage(Image(2048))), 5);
  EXPECT_TRUE(radio->stats().lineOk) << "the port is set up before the first key";
  EXPECT_TRUE(radio->stats().received.empty()) << "no frame was sent";
  EXPECT_NE(lastScreen().find("Stopped by F7: nothing was written."), std::string::npos) << lastScreen();
}

TEST_F(Run, F7DuringTheWritingStopsAtTheNextBlock) {
  // The key arrives at 20,000 ms on the fake clock, well into the writing; the bounds below are
  // loose because the exact count follows from the pacing.
  con.key(' ').key(F7, 20'000);
  EXPECT_EQ(run(writeImage(Image(2048))), 5);
  const auto n = writes().size();
  EXPECT_GT(n, 10u);
  EXPECT_LT(n, 257u);
  EXPECT_NE(lastScreen().find("Stopped by F7 after"), std::string::npos) << lastScreen();
}

TEST_F(Run, F7DuringTheLastReadBackComesTooLateToStopAnything) {
  // 64 bytes: 9 blocks; the key is waiting from the last block's read-back on.
  con.key(' ');
  // The probe writes an image of the same size with the same settings, so on the fake clock it
  // ends when the real run will. Any setting given to one run must be given to the other, or the
  // key misses the last read-back.
  Rig probe;
  probe.con.key(' ');
  probe.run(probe.writeImage(Image(64)));
  const std::uint64_t end = probe.clock.nowMs();
  con.key(F7, end - 60);
  EXPECT_EQ(run(writeImage(Image(64))), 0) << lastScreen();
  EXPECT_NE(lastScreen().find("All 9 blocks written and verified"), std::string::npos) << lastScreen();
}

TEST_F(Run, F10InTheServiceModeQuestionEndsAtOnce) {
  cfg.powerOnUs = 0;  // the radio is on: the program asks
  con.key(' ').key(F10);
  EXPECT_EQ(run(writeImage(Image(2048))), 5);
  EXPECT_TRUE(radio->stats().received.empty());
  EXPECT_NE(con.shownBeforeClear.back().find("Is the radio in SERVICEMODE <y/n>"), std::string::npos);
  EXPECT_FALSE(con.hooked()) << "the key hook in force before is back";
}

TEST_F(Run, AnsweringYesSkipsTheMasterReset) {
  cfg.powerOnUs = 0;
  con.key(' ').key('y');
  EXPECT_EQ(run(writeImage(Image(64))), 0);
  const auto& st = radio->stats();
  EXPECT_EQ(st.received[0].data, (Bytes{0x01, 0x01}));
  // After a master reset the second frame is 02H; here the read at C000H takes its place, and the
  // simulated radio stays out of service mode.
  EXPECT_EQ(st.received[1].data, (Bytes{0x07, 0xC0, 0x00, 0x08})) << "straight to the PROM type";
  EXPECT_FALSE(st.inServiceMode);
}

// The two settings fail in opposite directions: badCheckEvery spoils the radio's frames, so the
// program sends NAKs, and nakEvery makes the radio refuse the program's.
TEST_F(Run, BadChecksEitherWayStillEndVerified) {
  struct Case {
    int badCheckEvery, nakEvery;
  } cases[] = {{3, 0}, {0, 4}, {5, 3}};
  for (const Case& c : cases) {
    Rig t;
    t.cfg.badCheckEvery = c.badCheckEvery;
    t.cfg.nakEvery = c.nakEvery;
    t.con.key(' ');
    EXPECT_EQ(t.run(t.writeImage(Image(2048))), 0) << c.badCheckEvery << " " << c.nakEvery << t.lastScreen();
    // Zero turns a fault off, so its counter is checked only in the cases that use it.
    if (c.badCheckEvery) {
      EXPECT_GT(t.radio->stats().naksReceived, 50);
    }
    if (c.nakEvery) {
      EXPECT_GT(t.radio->stats().naksSent, 50);
    }
    const Bytes img = Image(2048);
    for (std::size_t i = 3; i < 2048; ++i) ASSERT_EQ(t.radio->prom()[i], img[i]);
  }
}

TEST_F(Run, LostAnswersAreReadAgain) {
  cfg.loseAnswerEvery = 7;
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(512))), 0);
  // 512 bytes make 65 blocks, enough read-backs to lose more than five answers at one in seven.
  EXPECT_GT(radio->stats().answersLost, 5);
}

TEST_F(Run, ARadioGoingSilentEndsWithWhatDidNotCome) {
  cfg.silentAfterWrites = 20;
  con.key(' ');
  const std::uint64_t start = clock.nowMs();
  EXPECT_EQ(run(writeImage(Image(2048))), 2);
  EXPECT_LT(clock.nowMs() - start, 60'000u) << "19 blocks and the bound of one grant";
  const std::string s = lastScreen();
  EXPECT_NE(s.find("No answer: the radio did not grant the bus (no E1H after DTR)."), std::string::npos) << s;
  // The twentieth block reached the radio but its read-back did not come, so it is not counted as
  // verified.
  EXPECT_NE(s.find("19 blocks were written and verified before."), std::string::npos) << s;
}

TEST_F(Run, AFrameThatStopsHalfwayEndsWithWhatDidNotCome) {
  cfg.cutAfterWrites = 7;
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(2048))), 2);
  EXPECT_NE(lastScreen().find("No answer: a byte of the radio's frame did not come."), std::string::npos)
      << lastScreen();
  // The seventh write is the last: a frame cut short ends the run, where a lost answer is asked
  // for again.
  EXPECT_EQ(writes().size(), 7u);
}

TEST_F(Run, ARadioSwitchedOffMidRunIsReported) {
  cfg.powerOffAfterWrites = 30;
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(2048))), 2);
  EXPECT_NE(lastScreen().find("No answer: the radio was switched off (DSR up)."), std::string::npos) << lastScreen();
}

TEST_F(Run, ABlockThatNeverVerifiesShowsWhatWasWrittenAndReadBack) {
  // Offset 13H is the fourth byte of the block at C010H. Image gives it 86H (19 * 7 + 1), so a
  // cell that stays at FFH can never match.
  cfg.stuckOffset = 0x13;  // a PROM cell that keeps FFH
  con.key(' ');
  const Bytes img = Image(64);
  EXPECT_EQ(run(writeImage(img)), 3);
  const auto w = writes();
  ASSERT_EQ(w.size(), 3u + 12u) << "C001H, C003H, C008H, then twelve attempts at C010H";
  for (std::size_t i = 3; i < w.size(); ++i) EXPECT_EQ(addr(w[i]), 0xC010u);
  char expect[120];
  // For this image the text reads back 71 78 7F FF against 71 78 7F 86 written; whatever follows
  // the stuck byte is not checked.
  std::snprintf(expect, sizeof expect, "Written %02X %02X %02X %02X %02X %02X %02X %02X   read back %02X %02X %02X FF",
                img[16], img[17], img[18], img[19], img[20], img[21], img[22], img[23], img[16], img[17], img[18]);
  const std::string s = lastScreen();
  EXPECT_NE(s.find("22:      Block C010H did not verify after 12 attempts."), std::string::npos) << s;
  EXPECT_NE(s.find(expect), std::string::npos) << s;
}

TEST_F(Run, ARadioThatNeverSwitchesOnEndsTheWait) {
  // This is 10,000 s on the fake clock, meant to lie beyond the program's own wait, and it costs
  // no real time.
  cfg.powerOnUs = 10'000'000'000ull;
  con.key(' ');
  EXPECT_EQ(run(writeImage(Image(2048))), 2);
  EXPECT_NE(lastScreen().find("No answer: the radio was not switched on (DSR stayed up)."), std::string::npos)
      << lastScreen();
}

}  // namespace
