// burnunit's runs recorded, on the fake clock against the simulated radio: a read, a backup, a
// verified write, a radio dying mid-write, and a ledger that cannot be used.
#include <gtest/gtest.h>

#include "ledger/Sha256.h"
#include "tests/burn/RunRig.h"
#include "tests/ledger/Backends.h"

namespace ledgertest {
namespace {

using fp::ledger::Kind;
using fp::ledger::Outcome;

// Carries out burnunit runs inside the test process against a simulated radio, then reads back
// what the ledger kept of them. A test sets the radio through rig.cfg and queues its keys before
// calling burn(), because the run consumes both while it goes. burn() lets the ledger take its own
// options off the command line and hands the rest to the run. The record is then fetched through a
// newly opened ledger, mostly by only(), while the unusable-ledger tests point RZN_LEDGER
// elsewhere first and look at the exit code and the bytes sent.
class Runs : public LedgerTest {
 protected:
  // One run of burnunit, in a rig of its own, with the ledger's options of its command line.
  int burn(burntest::Rig& rig, std::vector<std::string> args, bool headless = true) {
    std::vector<std::string> argv{"burnunit"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv = rig.u.ledger.takeOptions(argv, headless);
    // takeOptions works on a command line with the program name in front and leaves it there,
    // while runArgs gets the arguments alone.
    argv.erase(argv.begin());
    return rig.runArgs(argv);
  }
  // The size check does not stop the test, so an empty history yields a default record: the
  // caller's expectations then fail instead of reading past an empty vector.
  fp::ledger::Record only() {
    auto h = open()->history({});
    EXPECT_EQ(h.size(), 1u);
    return h.empty() ? fp::ledger::Record{} : h[0];
  }
};

TEST_P(Runs, AReadKeepsTheRadiosPromAndItsIdentity) {
  burntest::Rig rig;
  rig.cfg.prom = burntest::Image(2048);
  rig.cfg.prom[0x7CC] = 'F';
  // These two bytes come back as the record's radio type, written in hex with a blank between: "66
  // 64".
  rig.cfg.prom[0x7DE] = 0x66;
  rig.cfg.prom[0x7DF] = 0x64;
  rig.con.key(' ');
  const std::string file = rig.dir + "/RADIO.OBJ";
  ASSERT_EQ(burn(rig, {"--read", file}), 0) << rig.lastScreen();
  const fp::ledger::Record r = only();
  EXPECT_EQ(r.kind, Kind::Read);
  EXPECT_EQ(r.outcome, Outcome::Done);
  EXPECT_EQ(r.program, "burnunit");
  EXPECT_EQ(r.readFile, file);
  EXPECT_EQ(r.radioType, "66 64");
  const auto held = open()->image(r.readDigest);
  ASSERT_TRUE(held);
  EXPECT_EQ(*held, fp::ledger::Bytes(rig.u.readData.begin(), rig.u.readData.end()));
  EXPECT_TRUE(r.writtenDigest.empty());
}

TEST_P(Runs, ABackupKeepsBothTheOldAndTheNewImage) {
  burntest::Rig rig;
  rig.cfg.prom = burntest::Image(2048);
  const burntest::Bytes img = burntest::Image(2048);
  burntest::Bytes newer = img;
  // One changed byte gives the new image a digest of its own; two equal images would share one,
  // and the two entries counted at the end could not show that both were kept.
  newer[0x100] ^= 0x55;
  const std::string image = rig.writeImage(newer, "F123.OBJ");
  rig.writeImage({'T', 'Y', 'P'}, "f123.dta");
  rig.con.key(' ');
  ASSERT_EQ(burn(rig, {"--backup", rig.dir + "/OLD.OBJ", image}), 0) << rig.lastScreen();
  const fp::ledger::Record r = only();
  EXPECT_EQ(r.kind, Kind::Backup);
  EXPECT_EQ(r.outcome, Outcome::Verified);
  EXPECT_EQ(r.imageFile, image);
  EXPECT_EQ(r.orderFile, rig.dir + "/f123.dta") << "the order beside the image, whatever its case";
  EXPECT_EQ(r.writtenDigest, fp::ledger::Sha256Hex(newer));
  ASSERT_FALSE(r.readDigest.empty());
  EXPECT_NE(r.readDigest, r.writtenDigest);
  EXPECT_EQ(open()->checkImages().size(), 2u);
}

TEST_P(Runs, AVerifiedWriteIsRecordedWithTheImageWritten) {
  burntest::Rig rig;
  rig.con.key(' ');
  const burntest::Bytes img = burntest::Image(2048);
  ASSERT_EQ(burn(rig, {rig.writeImage(img)}), 0) << rig.lastScreen();
  const fp::ledger::Record r = only();
  EXPECT_EQ(r.kind, Kind::Write);
  EXPECT_EQ(r.outcome, Outcome::Verified);
  EXPECT_EQ(r.device, "control box");
  EXPECT_GE(r.endedMs, r.startedMs);
  // An image missing from the ledger comes back as an empty optional, which compares unequal to
  // the bytes and so fails here.
  EXPECT_EQ(open()->image(r.writtenDigest), fp::ledger::Bytes(img.begin(), img.end()));
  EXPECT_NE(r.reason.find("All 257 blocks written and verified"), std::string::npos) << r.reason;
}

// Written into another radio (--other-radio): the record names the radio that was written,
// and the image's identity beside it. The image's own radio keeps only its one identity.
TEST_P(Runs, AWriteIntoAnotherRadioRecordsTheRadioAndTheImageBesideIt) {
  for (const bool other : {true, false}) {
    burntest::Rig rig;
    burntest::Bytes img = burntest::Image(2048);
    // Eleven characters and a blank fill 07CCH to 07D7H; the record is expected to hold the number
    // without the trailing blank.
    const std::string fnr = "F89116M0001 ";
    std::copy(fnr.begin(), fnr.end(), img.begin() + 0x7CC);
    img[0x7DE] = 0x66;
    img[0x7DF] = 0x64;
    rig.cfg.prom = img;
    // Changing the first character is enough to make it another radio: G89116M0001 against the
    // image's F89116M0001.
    if (other) rig.cfg.prom[0x7CC] = 'G';
    rig.con.key(' ');
    ASSERT_EQ(burn(rig, {rig.writeImage(img), "--other-radio"}), 0) << rig.lastScreen();
    fp::ledger::Filter newest;
    // Both passes record into the same ledger, so the second one finds two runs there. A limit of
    // 1 picks the newest, where only() would fail.
    newest.limit = 1;
    auto h = open()->history(newest);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].fnr, other ? "G89116M0001" : "F89116M0001");
    // The image's identity is filled in only when it differs from the radio's, even though
    // --other-radio was given on both passes.
    EXPECT_EQ(h[0].imageFnr, other ? "F89116M0001" : "");
    EXPECT_EQ(h[0].imageType, other ? "66 64" : "");
  }
}

TEST_P(Runs, ARadioDyingMidWriteIsRecordedInterruptedWithTheLastBlock) {
  burntest::Rig rig;
  rig.cfg.powerOffAfterWrites = 30;
  rig.con.key(' ');
  EXPECT_EQ(burn(rig, {rig.writeImage(burntest::Image(2048))}), 2) << "the radio did not answer";
  const fp::ledger::Record r = only();
  EXPECT_EQ(r.outcome, Outcome::Interrupted);
  EXPECT_NE(r.reason.find("switched off"), std::string::npos) << r.reason;
  EXPECT_NE(r.lastBlock.find("blocks verified"), std::string::npos) << r.lastBlock;
  // After 30 writes the run is still between C000H and C0FFH, so the block named must begin with
  // C0.
  EXPECT_EQ(r.lastBlock.rfind("block C0", 0), 0u) << r.lastBlock;
}

TEST_P(Runs, ABlockThatNeverVerifiesIsAFailureWithItsBlock) {
  burntest::Rig rig;
  // The stuck byte is C013H; the record names the start of the block it lies in, C010H.
  rig.cfg.stuckOffset = 0x13;
  rig.con.key(' ');
  EXPECT_EQ(burn(rig, {rig.writeImage(burntest::Image(64))}), 3) << "verification failed";
  const fp::ledger::Record r = only();
  // The radio went on answering here, so this is a failure, unlike the interrupted run of a radio
  // that died.
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_NE(r.lastBlock.find("C010H did not verify"), std::string::npos) << r.lastBlock;
}

TEST_P(Runs, ALedgerThatCannotBeUsedStopsAHeadlessRunBeforeAnythingIsSent) {
  ::setenv("RZN_LEDGER", broken().c_str(), 1);
  burntest::Rig rig;
  rig.con.key(' ');
  // burn() is headless unless told otherwise, so nobody can be asked and the run has to end by
  // itself.
  EXPECT_EQ(burn(rig, {rig.writeImage(burntest::Image(2048))}), 1);
  EXPECT_TRUE(rig.writes().empty()) << "nothing went to the radio";
  EXPECT_NE(rig.u.endText.find("service ledger cannot record"), std::string::npos) << rig.u.endText;
  EXPECT_NE(rig.u.endText.find("--no-ledger-ok"), std::string::npos) << rig.u.endText;
}

TEST_P(Runs, NoLedgerOkGoesOnAndSaysTheRunIsNotRecorded) {
  ::setenv("RZN_LEDGER", broken().c_str(), 1);
  burntest::Rig rig;
  rig.con.key(' ');
  EXPECT_EQ(burn(rig, {"--no-ledger-ok", rig.writeImage(burntest::Image(2048))}), 0) << rig.lastScreen();
  EXPECT_NE(rig.lastScreen().find("Not recorded in the service ledger"), std::string::npos) << rig.lastScreen();
}

TEST_P(Runs, AtTheTerminalTheUserIsAskedAndNoMeansNothingIsSent) {
  ::setenv("RZN_LEDGER", broken().c_str(), 1);
  for (const char answer : {'n', 'y'}) {
    burntest::Rig rig;
    // The first key answers the question about the ledger; the blank after it is for the run that
    // follows a yes.
    rig.con.key(answer);
    rig.con.key(' ');
    const int code = burn(rig, {rig.writeImage(burntest::Image(2048))}, false);
    EXPECT_EQ(code, answer == 'y' ? 0 : 1) << answer;
    EXPECT_EQ(rig.writes().empty(), answer == 'n') << answer;
  }
}

TEST_P(Runs, OffRecordsNothingAndAsksNothing) {
  ::setenv("RZN_LEDGER", "off", 1);
  burntest::Rig rig;
  rig.con.key(' ');
  EXPECT_EQ(burn(rig, {rig.writeImage(burntest::Image(64))}), 0);
  // Switching the ledger off is a choice and not a fault, so there is no note about it, unlike
  // with --no-ledger-ok.
  EXPECT_EQ(rig.u.ledger.note(), "");
  EXPECT_FALSE(rig.u.ledger.recording());
}

TEST_P(Runs, ALedgerLockedPastItsTimeoutIsToldBeforeTheTransfer) {
  auto l = open();
  auto holder = raw();
  holder->beginWrite();
  // An ACCESS EXCLUSIVE lock shuts every other session out of the table, while in SQLite an open
  // write transaction holds the database's single write lock. Either way the run's own write has
  // to wait until its time-out.
  if (postgres()) holder->run("LOCK TABLE transfers IN ACCESS EXCLUSIVE MODE", {});
  else holder->run("INSERT INTO ledger_meta (key, value) VALUES ('held', 'x')", {});
  burntest::Rig rig;
  rig.con.key(' ');
  EXPECT_EQ(burn(rig, {rig.writeImage(burntest::Image(64))}), 1);
  EXPECT_TRUE(rig.writes().empty());
  EXPECT_NE(rig.u.endText.find("service ledger cannot record"), std::string::npos) << rig.u.endText;
  // Held until the run is over, since letting go earlier would free the ledger in time; the
  // rollback also discards the inserted row.
  holder->rollback();
}

INSTANTIATE_TEST_SUITE_P(Both, Runs, testing::Values(Backend::Sqlite, Backend::Postgres), Name);

}  // namespace
}  // namespace ledgertest
