// Reprogramming a radio on the fake clock: reads at the pace of the bus, the radio's identity
// checked before anything is written, --read --compare, and --changed writing only the blocks
// that differ, also when a cut write is run again.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include <algorithm>

#include "image/RadioIdentity.h"
#include "tests/burn/RunRig.h"

namespace {

using burntest::Bytes;
using burntest::Image;
using burntest::Rig;

// Runs burnunit against a simulated radio and checks the exit code, the closing text, the write
// frames received and the PROM bytes left behind. Tests of an already programmed radio build its
// old content with RadioImage and Written and put it into cfg.prom. Settings and keys must be in
// place before run or runArgs, because the Rig builds the radio from cfg at that moment; radio is
// null until then. Where a second run must meet what a first one left, the first 2048 PROM bytes
// are copied into the cfg of another Rig.
constexpr std::size_t SerialAt = 0x07CC, Type1At = 0x07DE, Type2At = 0x07DF;

// An image of a radio: series 6, bands 6 and 6, spacing 4, serial F9116M000001.
Bytes RadioImage() {
  Bytes b = Image(2048);
  const std::string serial = "F9116M000001";
  // The twelve characters fill 07CCH to 07D7H and so stay clear of the type bytes at 07DEH and
  // 07DFH.
  std::copy(serial.begin(), serial.end(), b.begin() + SerialAt);
  b[Type1At] = 0x66;
  b[Type2At] = 0x64;
  b[0] = 0x00;
  return b;
}

// The radio as this package leaves it after writing `img`: its own bytes 0000H, 0002H, 0005H.
Bytes Written(Bytes img, std::uint8_t own5 = 0x00) {
  img[0] = 0x00;
  // A write skips offsets 0 and 2, so the radio keeps FFH here although Image puts 0FH (2 * 7 + 1)
  // there.
  img[2] = 0xFF;
  // Zero means that the image's byte stays, so an own byte of 00H cannot be asked for.
  if (own5) img[5] = own5;
  return img;
}

// Gives bus addresses, which are the image offset plus C000H, in the order received; a block sent
// twice is listed twice.
std::vector<unsigned> WriteAddresses(const Rig& t) {
  std::vector<unsigned> a;
  for (const auto* f : t.writes()) a.push_back(Rig::addr(f));
  return a;
}

bool HoldsOutsideOwnBytes(const Rig& t, const Bytes& img) {
  // The comparison ends with the image; PROM cells past it are not looked at.
  for (std::size_t i = 0; i < img.size(); ++i)
    if (i != 0 && i != 2 && i != 5 && t.radio->prom()[i] != img[i]) return false;
  return true;
}

// The radio is on and its service mode is asked for (n): the codeplug is read as after a master
// reset, the set-up that comes before every read.
void RadioOn(Rig& t) {
  // On from time zero, so no wait for switching on enters the measured times.
  t.cfg.powerOnUs = 0;
  t.con.key(' ').key('n');
}

// 100 ms before the first key, 50 ms after raising DTR for each frame (the first, 02H, four
// codeplug answers, two reads of C000H), 500 ms after the first frame, 50 ms before each read
// of C000H: 1.10 s; then 50 ms for each of the 256 reads.
constexpr std::uint64_t ReadFloorMs = 1100 + 256 * 50;

TEST(Reprogram, AReadTakesItsFloorAgainstAStrictAndAChattyRadioPacedOrNot) {
  for (const bool extras : {false, true}) {
    for (const bool pace : {false, true}) {
      Rig t;
      RadioOn(t);
      t.cfg.prom = Written(RadioImage());
      t.cfg.extras = extras;
      t.cfg.pace = pace;
      const std::uint64_t start = t.clock.nowMs();
      EXPECT_EQ(t.runArgs({"--read", t.dir + "/RADIO.OBJ"}), 0) << t.lastScreen();
      const std::uint64_t took = t.clock.nowMs() - start;
      EXPECT_GE(took, ReadFloorMs) << extras << pace;
      // The floor is 1,100 + 12,800 = 13,900 ms and the ceiling 14,595 ms, so extras and pacing
      // together may add at most 695 ms.
      EXPECT_LE(took, ReadFloorMs * 105 / 100) << "extras " << extras << ", paced " << pace;
      EXPECT_EQ(burntest::ReadAll(t.dir + "/RADIO.OBJ"), std::string(t.cfg.prom.begin(), t.cfg.prom.end()));
      if (extras) {
        EXPECT_GT(t.radio->stats().extrasSent, 500);
      }
    }
  }
}

TEST(Reprogram, AReadOfARadioThisPackageWroteComparesEqualAndOneChannelOtherIsNamed) {
  const Bytes img = RadioImage();
  Rig t;
  t.con.key(' ');
  t.cfg.c005 = 0x5A;  // the radio's own byte, kept by the write
  ASSERT_EQ(t.run(t.writeImage(img)), 0) << t.lastScreen();
  const Bytes radio(t.radio->prom().begin(), t.radio->prom().begin() + 2048);

  Rig same;
  same.cfg.prom = radio;
  same.con.key(' ');
  EXPECT_EQ(same.runArgs({"--read", same.dir + "/R.OBJ", "--compare", same.writeImage(img)}), 0) << same.lastScreen();
  EXPECT_NE(same.u.endText.find("The radio holds " + same.dir + "/ORDER.OBJ."), std::string::npos) << same.u.endText;
  EXPECT_EQ(same.u.endText.find("damaged"), std::string::npos);

  Bytes other = img;
  other[0x0123] ^= 0x40;  // a channel's transmit divider
  Rig differs;
  differs.cfg.prom = radio;
  differs.con.key(' ');
  const std::string name = differs.writeImage(other, "F123.OBJ");
  EXPECT_EQ(differs.runArgs({"--read", differs.dir + "/R.OBJ", "--compare", name}), 3);
  const std::string& told = differs.u.endText;
  EXPECT_NE(told.find("The radio does not hold " + name + ":\n  channel "), std::string::npos) << told;
  EXPECT_NE(told.find(" in the radio, "), std::string::npos) << told;
  EXPECT_NE(told.find("0123H)"), std::string::npos) << "with its offsets: " << told;
  EXPECT_EQ(differs.u.endText.find("0005H"), std::string::npos) << "the radio's own byte is no difference";
}

// The compare image is read as every image is: a short file, a folder, nothing, an empty file,
// each with its reason, before the radio is touched.
TEST(Reprogram, ACompareImageThatCannotBeReadTouchesNoRadio) {
  struct Case {
    std::function<std::string(Rig&)> make;
    const char* why;
  };
  for (const Case& c : {
           Case{[](Rig& t) { return t.writeImage(Bytes(100, 1)); }, "it holds 100 bytes, not the 2048 of an image"},
           Case{[](Rig& t) {
                  std::filesystem::create_directory(t.dir + "/DIR.OBJ");
                  return t.dir + "/DIR.OBJ";
                },
                "not an image: it is a folder"},
           Case{[](Rig& t) { return t.dir + "/NONE.OBJ"; }, "No such file or directory"},
           Case{[](Rig& t) { return t.writeImage(Bytes{}, "EMPTY.OBJ"); }, "empty"},
       }) {
    Rig t;
    t.con.key(' ');
    EXPECT_EQ(t.runArgs({"--read", t.dir + "/R.OBJ", "--compare", c.make(t)}), 1) << c.why;
    EXPECT_NE(t.u.endText.find(c.why), std::string::npos) << t.u.endText;
    EXPECT_EQ(t.u.endText.find("Could not read "), 0u) << t.u.endText;
    EXPECT_FALSE(t.radio->stats().lineOk);
  }
}

TEST(Reprogram, TheRadioIsCheckedBeforeItIsOverwritten) {
  const Bytes img = RadioImage();
  // Starting from Written(img) makes the one changed byte the whole difference in identity.
  auto radioWith = [&](std::size_t at, std::uint8_t v) {
    Bytes r = Written(img);
    r[at] = v;
    return r;
  };
  // FFH in the serial and type bytes does not count as another radio's identity, so this one is
  // written without asking.
  Bytes blank(2048, 0xFF);
  blank[0] = 0x00;
  const struct Radio {
    const char* what;
    Bytes prom;
    bool asks;
    const char* reason;
  } radios[] = {
      {"blank", blank, false, ""},
      {"same", Written(img), false, ""},
      {"other band", radioWith(Type2At, 0x34), true, "another band: the radio is 66 34, the image 66 64"},
      {"other serial", radioWith(SerialAt + 11, '7'), true,
       "another serial number: the radio is F9116M000007, the image F9116M000001"},
      {"other series", radioWith(Type1At, 0x36), true, "another series: the radio is 36 64, the image 66 64"},
  };
  for (const Radio& r : radios) {
    for (const bool otherRadio : {false, true}) {
      Rig t;
      t.cfg.prom = r.prom;
      // With nobody to answer, the question turns into a refusal with code 4; the next test covers
      // the terminal.
      t.u.headless = true;
      t.con.key(' ');
      std::vector<std::string> args{t.writeImage(img)};
      if (otherRadio) args.push_back("--other-radio");
      const int rc = t.runArgs(args);
      // Of the ten runs three are refused: the radios that ask, each without --other-radio.
      const bool written = !r.asks || otherRadio;
      EXPECT_EQ(rc, written ? 0 : 4) << r.what << " " << otherRadio << t.u.endText;
      if (written) {
        EXPECT_TRUE(HoldsOutsideOwnBytes(t, img)) << r.what;
      } else {
        EXPECT_TRUE(t.writes().empty()) << r.what << ": nothing written";
        EXPECT_TRUE(std::equal(r.prom.begin(), r.prom.end(), t.radio->prom().begin())) << r.what;
        EXPECT_EQ(t.u.endText, std::string("Refused: ") + r.reason +
                                   ". Nothing was written; --other-radio writes it anyway.");
      }
      // With no screen shown, size() - 1 wraps round and at() throws, which fails the test instead
      // of reading out of bounds.
      const std::string s = t.con.shownBeforeClear.at(t.con.shownBeforeClear.size() - 1);
      // The radio's line varies with the case and is built with the program's own formatter; the
      // image's line below is spelled out, which pins the format.
      EXPECT_NE(s.find("7:      Radio: " + fp::xfer::DescribeIdentity(fp::xfer::IdentityOf(r.prom))), std::string::npos)
          << r.what << s;
      EXPECT_NE(s.find("8:      Image: type 66 64, F-Nr F9116M000001"), std::string::npos) << s;
    }
  }
}

TEST(Reprogram, OnATerminalAnotherRadioIsWrittenOnlyWhenTheUserSaysSo) {
  const Bytes img = RadioImage();
  Bytes other = Written(img);
  other[Type2At] = 0x34;
  // int{} gives all three values one type, which the braced list needs; 27 is the Esc key.
  for (const int answer : {int{'y'}, int{'n'}, 27}) {
    Rig t;
    t.cfg.prom = other;
    t.con.key(' ').key(answer, burntest::AtTheEnd);
    const int rc = t.run(t.writeImage(img));
    EXPECT_EQ(rc, answer == 'y' ? 0 : 4) << answer;
    EXPECT_EQ(t.writes().empty(), answer != 'y') << answer;
    const std::string& asked = t.con.shownBeforeClear.back();
    // After y the run moves on to later screens, so the question is the last screen only for the
    // other two answers.
    if (answer != 'y') {
      EXPECT_NE(asked.find("12:           Another band: the radio is 66 34, the image 66 64."), std::string::npos)
          << asked;
      EXPECT_NE(asked.find("14:           write anyway? (y/N)"), std::string::npos) << asked;
    }
  }
}

// A refusal's question at 80 x 25: the reason whole from its first word, wrapped over the rows
// above the question, and nothing of the service-mode question left standing.
TEST(Reprogram, TheQuestionOfAnotherRadioShowsItsWholeReasonAndNothingOld) {
  const Bytes img = RadioImage();
  Bytes other = Written(img);
  const std::string serial = "G9116M000077";  // another serial number: the longest reason
  std::copy(serial.begin(), serial.end(), other.begin() + 0x7CC);
  Rig t;
  t.cfg.prom = other;
  t.con.key(' ').key('n', burntest::AtTheEnd);
  EXPECT_EQ(t.run(t.writeImage(img)), 4);
  std::map<int, std::string> rows;
  std::istringstream in(t.con.shownBeforeClear.back());
  for (std::string l; std::getline(in, l);) rows[std::stoi(l)] = l.substr(l.find(": ") + 2);
  EXPECT_EQ(rows[12].rfind("          Another serial number: the radio is ", 0), 0u) << rows[12];
  EXPECT_NE((rows[12] + " " + rows[13]).find("G9116M000077"), std::string::npos) << rows[12] << rows[13];
  EXPECT_EQ(rows[14].rfind("          write anyway? (y/N)", 0), 0u) << rows[14];
  EXPECT_EQ(rows.count(10) + rows.count(11), 0u) << "the service-mode question cleared: " << rows[10] << rows[11];
  for (const auto& [r, text] : rows) EXPECT_LE(text.size(), 80u) << r;
}

TEST(Reprogram, TheExistingChecksStayBeforeTheIdentity) {
  Rig t;
  t.cfg.prom = Written(RadioImage());
  t.cfg.promType = 0x10;
  t.con.key(' ').key('x');
  // The identities match and --other-radio is given, so code 4 can only come from the PROM type;
  // the option does not lift that check.
  EXPECT_EQ(t.runArgs({t.writeImage(RadioImage()), "--other-radio"}), 4);
  EXPECT_TRUE(t.writes().empty());
}

// The screen of --changed at 80 x 25, each part in its place: the ruler (row 10) and its marks
// (row 11), how far the write is (row 12), the fields that change (rows 13 to 18, a long list
// summed up on its last row), the end text below them, the key prompt on row 24. Nothing stands
// over anything, no row runs past column 80.
TEST(Reprogram, TheChangedScreenKeepsEachPartInItsPlace) {
  const Bytes img = RadioImage();
  Bytes oneField = img;
  oneField[0x0131] ^= 0x01;
  struct Case {
    const char* what;
    Bytes radio;
    bool summed;
  };
  Bytes blank(2048, 0xFF);
  blank[0] = 0x00;
  for (const Case& c : {Case{"one field", Written(oneField, 0x5A), false}, Case{"a blank radio", blank, true}}) {
    Rig t;
    RadioOn(t);
    t.cfg.prom = c.radio;
    EXPECT_EQ(t.runArgs({"--changed", t.writeImage(img)}), 0) << c.what << t.lastScreen();
    std::map<int, std::string> rows;
    std::istringstream in(t.lastScreen());
    for (std::string l; std::getline(in, l);) rows[std::stoi(l)] = l.substr(l.find(": ") + 2);
    for (const auto& [r, text] : rows) EXPECT_LE(text.size(), 80u) << c.what << " row " << r;
    EXPECT_EQ(rows[10].front(), '\x19') << c.what;
    EXPECT_EQ(rows[11].find_first_not_of('\xFE'), std::string::npos) << c.what << ": marks only: " << rows[11];
    EXPECT_EQ(rows[12].rfind("     block ", 0), 0u) << c.what << ": " << rows[12];
    EXPECT_NE(rows[13].find(" in the radio, "), std::string::npos) << c.what << ": " << rows[13];
    EXPECT_EQ(rows[18].find("fields change in all: promtool diff or promtool history lists every one") !=
                  std::string::npos, c.summed) << c.what << ": " << rows[18];
    const int end = 19;  // under the list
    EXPECT_NE(rows[end].find(" of 257 blocks differed, written and verified"), std::string::npos)
        << c.what << ": row " << end << ": " << t.lastScreen();
    for (int r = 12; r < 24; ++r) EXPECT_EQ(rows[r].find('\xFE'), std::string::npos) << c.what << " row " << r;
    EXPECT_EQ(rows[24], "     Press any key.") << c.what;
  }
}

// A radio switched off in the middle of the write: the bench is fine, the radio holds part of
// the image, and the same command with --changed finishes it; no word of checking the bench.
TEST(Reprogram, ARadioSwitchedOffMidWriteSaysWhatItHoldsAndWhatFinishesIt) {
  Rig t;
  RadioOn(t);
  t.cfg.powerOffAfterWrites = 20;
  EXPECT_EQ(t.runArgs({t.writeImage(RadioImage())}), 2);
  EXPECT_NE(t.u.endText.find("switched off"), std::string::npos) << t.u.endText;
  EXPECT_NE(t.u.endText.find("The radio now holds a partial image: switch it on and connect it again, then run "
                             "burnunit --changed " + t.dir + "/ORDER.OBJ"), std::string::npos) << t.u.endText;
  EXPECT_EQ(t.u.endText.find("--check"), std::string::npos) << t.u.endText;
}

TEST(Reprogram, ChangedWritesOnlyTheBlocksThatDifferAndEndsEqual) {
  const Bytes was = RadioImage();
  Bytes now = was;
  // Offset 0131H lies in the block from 0130H to 0137H, hence the single write at C130H.
  now[0x0131] ^= 0x01;  // one channel: one block
  Rig t;
  RadioOn(t);
  t.cfg.prom = Written(was, 0x5A);
  const std::uint64_t start = t.clock.nowMs();
  EXPECT_EQ(t.runArgs({"--changed", t.writeImage(now), "--backup", t.dir + "/BACKUP.OBJ"}), 0) << t.lastScreen();
  // The backup needs a full read with its floor of 13.9 s, which leaves about 3.1 s for the write,
  // its read-back and the rest.
  EXPECT_LT(t.clock.nowMs() - start, 17'000u) << "a one-channel change";
  EXPECT_EQ(WriteAddresses(t), (std::vector<unsigned>{0xC130}));
  EXPECT_TRUE(HoldsOutsideOwnBytes(t, now));
  EXPECT_EQ(t.radio->prom()[5], 0x5A) << "the radio's own byte";
  // cfg.prom is what the radio was given before the run, so the backup must show the old content,
  // not the changed block.
  EXPECT_EQ(burntest::ReadAll(t.dir + "/BACKUP.OBJ"), std::string(t.cfg.prom.begin(), t.cfg.prom.end()));
  EXPECT_NE(t.u.endText.find("1 of 257 blocks differed, written and verified; the radio holds " + t.dir +
                             "/ORDER.OBJ."),
            std::string::npos)
      << t.u.endText;

  Rig again;  // nothing left to do
  again.cfg.prom.assign(t.radio->prom().begin(), t.radio->prom().begin() + 2048);
  again.con.key(' ');
  EXPECT_EQ(again.runArgs({"--changed", again.writeImage(now)}), 0);
  EXPECT_TRUE(again.writes().empty());
  EXPECT_NE(again.u.endText.find("0 of 257 blocks differed"), std::string::npos) << again.u.endText;
}

TEST(Reprogram, AChangedWriteCutHalfwayIsFinishedByTheSameCommand) {
  const Bytes was = RadioImage();
  Bytes now = was;
  // The blocks run from 0100H to 0238H, away from the serial and type bytes, so the identity check
  // has nothing to ask.
  for (std::size_t at = 0x100; at < 0x100 + 40 * 8; at += 8) now[at + 3] ^= 0x5A;  // 40 blocks
  Rig first;
  first.cfg.prom = Written(was);
  first.cfg.powerOffAfterWrites = 20;
  first.con.key(' ');
  EXPECT_EQ(first.runArgs({"--changed", first.writeImage(now)}), 2);
  EXPECT_EQ(first.writes().size(), 20u);

  Rig second;
  // A new Rig stands for the radio switched on again, holding whatever the cut run managed to
  // store.
  second.cfg.prom.assign(first.radio->prom().begin(), first.radio->prom().begin() + 2048);
  second.con.key(' ');
  EXPECT_EQ(second.runArgs({"--changed", second.writeImage(now)}), 0) << second.lastScreen();
  const auto w = WriteAddresses(second);
  // 40 blocks less the 20 sent leaves 20, or 21 if the last one sent did not reach the PROM.
  ASSERT_GE(w.size(), 20u);
  EXPECT_LE(w.size(), 21u) << "the block cut in its read-back may be written again";
  EXPECT_EQ(w.back(), 0xC100u + 39 * 8);
  EXPECT_TRUE(HoldsOutsideOwnBytes(second, now));
}

TEST(Reprogram, AnEndSignalEndsTheRunWithItsOwnExitCodeAndWritesNothingMore) {
  Rig t;
  volatile std::sig_atomic_t signalled = 1;  // came while the radio was being switched on
  t.u.interrupted = &signalled;
  t.con.key(' ');
  // F7 gives code 5 as well, so the closing text is what names the signal.
  EXPECT_EQ(t.run(t.writeImage(RadioImage())), 5);
  EXPECT_TRUE(t.writes().empty());
  EXPECT_EQ(t.u.endText, "Interrupted by a signal: nothing was written.");
}

}  // namespace
