// burnunit --read and --backup against the simulated radio on the fake clock: the PROM read
// back byte for byte, read faults survived or ending with the failing address and no file,
// and a backup that is complete before anything is written.
#include <gtest/gtest.h>

#include <random>

#include "image/RadioIdentity.h"
#include "tests/burn/RunRig.h"

namespace {

using burn::keycode::F7;
using burntest::Bytes;
using burntest::Image;
using burntest::ReadAll;
using burntest::Rig;

// The same seed gives the same bytes on every platform, so a failure can be repeated. The check
// byte is left out of the sum and then set so that all bytes add up to 0 or to 1 modulo 256: for a
// sum of 30H it becomes D0H or D1H. Byte 0 has to be set before the summing, or the total would be
// off.
Bytes RandomProm(unsigned seed, bool sumZero) {
  std::mt19937 gen(seed);
  Bytes b(fp::PromSize);
  for (auto& x : b) x = static_cast<std::uint8_t>(gen());
  b[0] = 0x00;  // a programmable PROM
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (i != fp::xfer::CheckByte) sum += b[i];
  b[fp::xfer::CheckByte] = static_cast<std::uint8_t>(sumZero ? -sum : -sum + 1);
  return b;
}

// readAddresses picks the read requests out of all frames the radio received, in order and with
// repeats. A request is type 4 with four data bytes: 07H, address high, address low, count. So 07
// C0 00 08 asks for eight bytes from C000H.
struct Read : ::testing::Test, Rig {
  std::string target() const { return dir + "/RADIO.OBJ"; }
  std::vector<unsigned> readAddresses() const {
    std::vector<unsigned> a;
    for (const auto& f : radio->stats().received)
      if (f.type == 4 && f.data.size() == 4 && f.data[0] == 0x07) a.push_back((f.data[1] << 8) | f.data[2]);
    return a;
  }
};

// The radio's own bytes (0000H, 0002H, 0005H) are whatever the radio holds: a read never
// calls a radio damaged for them, whether its bytes add up to zero or not.
TEST_F(Read, TheWholePromComesBackByteForByteAndTheOutcomeNamesTheRadio) {
  for (const bool sumZero : {true, false}) {
    Rig t;
    t.cfg.prom = RandomProm(7, sumZero);
    t.con.key(' ');
    const std::string file = t.dir + "/RADIO.OBJ";
    EXPECT_EQ(t.runArgs({"--read", file}), 0) << t.lastScreen();
    EXPECT_EQ(ReadAll(file), std::string(t.cfg.prom.begin(), t.cfg.prom.end()));
    const std::string id = fp::xfer::DescribeIdentity(fp::xfer::IdentityOf(t.cfg.prom));
    EXPECT_EQ(t.u.endText, "The radio's PROM (C000H to C7FFH) is in " + file + "; the radio is " + id + ".");
    EXPECT_EQ(t.u.endText.find("damaged"), std::string::npos);
    // A write request starts with 08H where a read starts with 07H, so its absence shows that the
    // radio was only read.
    for (const auto& f : t.radio->stats().received) EXPECT_NE(f.data[0], 0x08) << "nothing is written";
  }
}

TEST_F(Read, ReadsEveryEightBytesOnceInOrderAndShowsItsProgress) {
  cfg.prom = RandomProm(3, true);
  con.key(' ');
  EXPECT_EQ(runArgs({"--read", target()}), 0);
  const auto a = readAddresses();
  // 2048 / 8 = 256 reads, the last at C000H + 8 * 255 = C7F8H. The exact count also proves that
  // nothing is asked twice when no answer fails.
  ASSERT_EQ(a.size(), 2u + 256u) << "the two reads of the PROM type, then the PROM";
  for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(a[2 + i], 0xC000u + 8 * i);
  const std::string screen = con.shownBeforeClear.back();
  EXPECT_NE(screen.find("5:      Reading Radio. ( 2048 bytes ) " + target() + "\n"), std::string::npos) << screen;
  // Four reads of eight bytes make one mark: 256 / 4 = 64.
  EXPECT_EQ(marks(), 64);
}

TEST_F(Read, AnUvEpromIsReadAsWell) {
  cfg.prom = RandomProm(5, true);
  cfg.promType = 0x10;
  con.key(' ');
  EXPECT_EQ(runArgs({"--read", target()}), 0) << lastScreen();
  // RandomProm put 00H here. The file has 10H because the radio reports its PROM type in this
  // byte, and the read stores what the radio answers.
  EXPECT_EQ(static_cast<std::uint8_t>(ReadAll(target())[0]), 0x10);
}

// The three "every" columns make each Nth answer faulty, 0 meaning none, and unreadable is an
// address that gets no answer, -1 meaning none. A bad check on every answer is survived because it
// strikes each read just once and the repeat is right. A wrong address on every answer hits the
// repeats too, so already the first read, the PROM type at C000H, fails and the run ends before
// the PROM itself is read.
TEST_F(Read, EveryReadFaultIsSurvivedOrEndsWithItsAddressAndNoFile) {
  struct Case {
    const char* what;
    int loseEvery, badCheckEvery, wrongAddressEvery, unreadable;
    bool survives;
    const char* told;
  } cases[] = {
      {"a lost answer", 5, 0, 0, -1, true, ""},
      {"a wrong check byte", 0, 3, 0, -1, true, ""},
      {"a wrong check on every answer, once each", 0, 1, 0, -1, true, ""},
      {"a wrong address", 0, 0, 4, -1, true, ""},
      {"all three", 7, 5, 6, -1, true, ""},
      {"an address never answered", 0, 0, 0, 0xC3A8, false,
       "The radio gave no right answer to the read of C3A8H in 4 attempts."},
      {"every answer at the wrong address", 0, 0, 1, -1, false,
       "No answer: the radio did not answer the read of C000H (PROM type)."},
  };
  for (const Case& c : cases) {
    Rig t;
    t.cfg.prom = RandomProm(11, true);
    t.cfg.loseAnswerEvery = c.loseEvery;
    t.cfg.badReadCheckEvery = c.badCheckEvery;
    t.cfg.wrongAddressEvery = c.wrongAddressEvery;
    t.cfg.unreadable = c.unreadable;
    t.con.key(' ');
    const std::string file = t.dir + "/RADIO.OBJ";
    const int rc = t.runArgs({"--read", file});
    if (c.survives) {
      EXPECT_EQ(rc, 0) << c.what << t.lastScreen();
      EXPECT_EQ(ReadAll(file), std::string(t.cfg.prom.begin(), t.cfg.prom.end())) << c.what;
    } else {
      EXPECT_EQ(rc, 2) << c.what;
      // Only an outcome that starts with "No answer" is followed by the hint to run --check; a
      // single address that fails after four attempts is not.
      const bool noAnswer = std::string(c.told).starts_with("No answer");  // the bench check tells more of it
      EXPECT_EQ(t.u.endText, std::string(c.told) + " " + file + " was not written." +
                                 (noAnswer ? " Run burnunit --check for details." : ""))
          << c.what;
      EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
      // An iterator equal to the end iterator means an empty folder. This works because a read
      // puts nothing else into the rig's folder.
      EXPECT_EQ(std::filesystem::directory_iterator(t.dir), std::filesystem::directory_iterator())
          << c.what << ": no temporary file is left either";
    }
  }
}

TEST_F(Read, AFileThatCannotBeWrittenIsReported) {
  cfg.prom = RandomProm(2, true);
  con.key(' ');
  const std::string file = dir + "/no-such-folder/RADIO.OBJ";
  // Exit code 1: the radio answered, and it is the file that failed. The text gives the reason
  // first and then says, as the other failed reads do, that the file was not written.
  EXPECT_EQ(runArgs({"--read", file}), 1);
  EXPECT_EQ(u.endText.rfind(file + " cannot be written: ", 0), 0u) << u.endText;
  EXPECT_NE(u.endText.find(file + " was not written."), std::string::npos) << u.endText;
}

TEST_F(Read, F7DuringTheReadLeavesNoFile) {
  cfg.prom = RandomProm(2, true);
  // The first key starts the procedure and F7 arrives while the PROM is being read. The data read
  // so far is dropped, so a file that exists is a complete one.
  con.key(' ').key(F7, 5'000);
  EXPECT_EQ(runArgs({"--read", target()}), 5);
  EXPECT_EQ(u.endText, "Stopped by F7: " + target() + " was not written.");
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(Read, F10DuringTheReadEndsAtOnceAndSaysTheFileWasNotWritten) {
  cfg.prom = RandomProm(2, true);
  con.key(' ').key(burn::keycode::F10, 5'000);
  EXPECT_EQ(runArgs({"--backup", target(), writeImage(Image(2048))}), 5);
  // A stopped backup has two things to tell, that the file is missing and that the radio still
  // holds what it held; a plain read tells only the first.
  EXPECT_EQ(u.endText, "Stopped by F10: " + target() + " was not written; nothing was written into the radio.");
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(Read, TheBackupHoldsThePromBeforeTheWriteAndThePromHoldsTheImageAfterIt) {
  cfg.prom = RandomProm(9, false);
  const Bytes img = Image(2048);
  // The second key answers the question that comes up because the random PROM and the image are
  // different radios.
  con.key(' ').key('y', burntest::AtTheEnd);  // another radio: written anyway
  const std::string image = writeImage(img);
  EXPECT_EQ(runArgs({"--backup", target(), image}), 0) << lastScreen();
  // cfg.prom is what the radio held at the start and radio->prom() what it holds now. The file has
  // to match the first, which shows that it was read before the writing changed anything.
  EXPECT_EQ(ReadAll(target()), std::string(cfg.prom.begin(), cfg.prom.end()));
  const auto& prom = radio->prom();
  for (std::size_t i = 0; i < img.size(); ++i)
    if (i != fp::xfer::PromTypeByte && i != fp::xfer::CheckByte && i != fp::xfer::RadioOwnByte) {
      ASSERT_EQ(prom[i], img[i]) << "offset " << i;
    }
  EXPECT_EQ(prom[fp::xfer::RadioOwnByte], cfg.prom[fp::xfer::RadioOwnByte]) << "the radio's own byte";
  EXPECT_EQ(u.endText, "Backup: the radio's PROM (C000H to C7FFH) is in " + target() + "; the radio is " +
                           fp::xfer::DescribeIdentity(fp::xfer::IdentityOf(cfg.prom)) +
                           ". All 257 blocks written and verified: the image is in the radio.");
}

TEST_F(Read, ABackupThroughWrongAddressesHoldsThePromBeforeAShortWrite) {
  cfg.prom = RandomProm(13, true);
  // Every ninth answer carries a wrong address. Taking one as it comes would put eight bytes at
  // the wrong place in the backup, so such a read has to be repeated.
  cfg.wrongAddressEvery = 9;
  const Bytes img = Image(64);
  con.key(' ').key('y', burntest::AtTheEnd);
  EXPECT_EQ(runArgs({"--backup", target(), writeImage(img)}), 0) << lastScreen();
  EXPECT_EQ(ReadAll(target()), std::string(cfg.prom.begin(), cfg.prom.end())) << "the PROM before the write";
  const auto& prom = radio->prom();
  // Offsets 0 to 2 are skipped as a group here, since they include the PROM type and the check
  // byte.
  for (std::size_t i = 3; i < 64; ++i)
    if (i != fp::xfer::RadioOwnByte) {
      EXPECT_EQ(prom[i], img[i]) << i;
    }
  EXPECT_EQ(prom[fp::xfer::RadioOwnByte], cfg.prom[fp::xfer::RadioOwnByte]) << "the radio's own byte";
  EXPECT_TRUE(std::equal(cfg.prom.begin() + 64, cfg.prom.end(), prom.begin() + 64)) << "the rest as it was";
  EXPECT_EQ(u.endText.rfind("Backup: the radio's PROM (C000H to C7FFH) is in " + target() + "; the radio is ", 0), 0u)
      << u.endText;
}

TEST_F(Read, ABackupThatCannotBeReadCompletelyWritesNothing) {
  cfg.prom = RandomProm(9, true);
  // C7F8H is the last block, so 255 good reads come before the failure. Even then there must be no
  // file and no write.
  cfg.unreadable = 0xC7F8;
  con.key(' ');
  EXPECT_EQ(runArgs({"--backup", target(), writeImage(Image(2048))}), 2);
  EXPECT_EQ(u.endText, "The radio gave no right answer to the read of C7F8H in 4 attempts. " + target() +
                           " was not written; nothing was written into the radio.");
  EXPECT_FALSE(std::filesystem::exists(target()));
  for (const auto& f : radio->stats().received) EXPECT_NE(f.data[0], 0x08) << "nothing is written";
}

TEST_F(Read, ABackupOfAMissingImageTouchesNeitherTheRadioNorTheFile) {
  con.key(' ');
  EXPECT_EQ(runArgs({"--backup", target(), dir + "/NONE.OBJ"}), 1);
  // The image is looked for before the line is set up, so a mistyped name costs no backup read and
  // the radio sees no traffic.
  EXPECT_FALSE(radio->stats().lineOk);
  EXPECT_FALSE(std::filesystem::exists(target()));
}

}  // namespace
