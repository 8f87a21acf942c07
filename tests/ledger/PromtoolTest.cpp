// promtool's ledger commands over a ledger of a radio's life, on both backends: history and its
// filters, one radio's life with what each write changed, restore, ledger check.
#include <gtest/gtest.h>

#include <fstream>

#include "ledger/Process.h"
#include "ledger/Sha256.h"
#include "testkit/ProgramRun.h"
#include "tests/ledger/Backends.h"

namespace ledgertest {
namespace {

using fp::ledger::Bytes;
using fp::ledger::Kind;
using fp::ledger::Outcome;

// Runs the promtool program against a ledger filled from within the test, and judges it by exit
// code, output and the files it leaves. image() has promtool calc turn a corpus order into an
// image, and record() stores one begun and completed run through the ledger's own interface.
// promtool() then starts the program with RZN_LEDGER naming the same ledger, so the two sides meet
// only in that store. Order, images and restored files all lie in the fixture's dir. Each test is
// instantiated once for Sqlite and once for Postgres.
class Promtool : public LedgerTest {
 protected:
  rzntest::Result promtool(std::vector<std::string> args) {
    return rzntest::RunProgram("promtool", dir, args, {"RZN_LEDGER=" + setting});
  }
  // The image of the test order, with channel 2's TXF as given.
  Bytes image(const std::string& txf) {
    std::ifstream in(std::string(RZN_SOURCE_DIR) + "/tests/fuzz/corpus/prom_calc/rich.dta");
    std::string order((std::istreambuf_iterator<char>(in)), {});
    const std::string from = "CHF=2,TXF=150.025000";
    // If the corpus order no longer held this text, find would give npos and replace would throw
    // std::out_of_range, so the test stops instead of going on with an unchanged order.
    order.replace(order.find(from), from.size(), "CHF=2,TXF=" + txf);
    // The stream is a temporary, closed at the end of the statement, so the order is wholly on
    // disk before calc opens it.
    std::ofstream(dir + "/ORDER.DTA", std::ios::binary) << order;
    rzntest::RunProgram("promtool", dir, {"calc", "ORDER.DTA", "-o", "ORDER.OBJ", "--year", "93", "--week", "07"}, {});
    std::ifstream img(dir + "/ORDER.OBJ", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(img)), {});
  }
  // A null written or read means the run had no such image. Each digest is set on the record
  // before the call that hands over its bytes: begin() takes the written image, complete() the
  // read one.
  std::int64_t record(Kind kind, std::int64_t at, const Bytes* written, const Bytes* read, Outcome outcome) {
    auto l = open();
    fp::ledger::Record r;
    r.kind = kind;
    r.startedMs = at;
    r.program = "burnunit";
    r.host = fp::ledger::HostName();
    r.process = fp::ledger::ProcessToken();
    r.imageFile = "/data/RICH.OBJ";
    std::vector<Bytes> w, rd;
    if (written) {
      w.push_back(*written);
      r.writtenDigest = fp::ledger::Sha256Hex(*written);
      fp::ledger::TakeIdentity(r, *written);
    }
    r.id = l->begin(r, w);
    r.endedMs = at + 1000;
    r.outcome = outcome;
    if (outcome == Outcome::Interrupted) r.lastBlock = "block C0F0H (31 blocks verified)";
    if (read) {
      rd.push_back(*read);
      r.readDigest = fp::ledger::Sha256Hex(*read);
      // With both images present the identity stays that of the written one; the read image
      // supplies it only when nothing was written.
      if (!written) fp::ledger::TakeIdentity(r, *read);
    }
    l->complete(r, rd);
    return r.id;
  }
};

TEST_P(Promtool, HistoryListsNewestFirstAndARadiosLifeNamesTheFieldsEachWriteChanged) {
  const Bytes first = image("150.025000"), second = image("151.025000");
  ASSERT_EQ(first.size(), 2048u);
  const auto read = record(Kind::Read, 1'700'000'000'000, nullptr, &first, Outcome::Done);
  const auto write = record(Kind::Write, 1'700'000'100'000, &second, nullptr, Outcome::Verified);
  const auto cut = record(Kind::Write, 1'700'000'200'000, &first, nullptr, Outcome::Interrupted);

  const auto all = promtool({"history"});
  ASSERT_EQ(all.code, 0) << all.err;
  const std::string lines = "\n" + all.out;
  // The newline before and the blank after the number make an id match only as a whole first
  // column: "\n1 " is not found in the line of id 10.
  auto at = [&](std::int64_t id) { return lines.find("\n" + std::to_string(id) + " "); };
  const std::size_t a = at(cut), b = at(write), c = at(read);
  ASSERT_NE(c, std::string::npos) << all.out;
  // npos is the largest size_t, so with c found above, a missing a or b also makes this comparison
  // false.
  EXPECT_TRUE(a < b && b < c) << "newest first:\n" << all.out;
  EXPECT_NE(all.out.find("last block: block C0F0H"), std::string::npos) << all.out;

  const auto failed = promtool({"history", "--outcome", "interrupted", "--json"});
  EXPECT_EQ(failed.code, 0);
  // One line of JSON per record, so a single newline means that only the interrupted write passed
  // the filter.
  EXPECT_EQ(std::count(failed.out.begin(), failed.out.end(), '\n'), 1) << failed.out;
  EXPECT_NE(failed.out.find("\"outcome\":\"interrupted\""), std::string::npos) << failed.out;

  const auto life = promtool({"history", "F9116M000001"});
  ASSERT_EQ(life.code, 0) << life.err;
  EXPECT_NE(life.out.find("channel 2 TXF 150.025000 -> 151.025000"), std::string::npos) << life.out;
  // The interrupted write counts as a change too: its image is compared with the 151.025 one
  // written 100 seconds earlier.
  EXPECT_NE(life.out.find("channel 2 TXF 151.025000 -> 150.025000"), std::string::npos) << life.out;
  EXPECT_LT(life.out.find("read"), life.out.find("write")) << "a radio's life runs oldest first";

  EXPECT_EQ(promtool({"history", "--fnr", "NOSUCH"}).out, "");
  EXPECT_EQ(promtool({"history", "--since", "yesterday"}).code, 1);
}

TEST_P(Promtool, RestoreGivesBackAnImageAndCheckFindsADamagedOne) {
  const Bytes old = image("150.025000"), fresh = image("151.025000");
  // The backup wrote fresh and read old, so a plain restore must give old and --written must give
  // fresh.
  const auto backup = record(Kind::Backup, 1'700'000'000'000, &fresh, &old, Outcome::Verified);

  auto r = promtool({"restore", std::to_string(backup), "-o", "BACK.OBJ"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream back(dir + "/BACK.OBJ", std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(back)), {}), old) << "a backup gives back what the radio held";
  r = promtool({"restore", std::to_string(backup), "--written", "-o", "NEW.OBJ"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream now(dir + "/NEW.OBJ", std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(now)), {}), fresh);
  // The first 10 digits of a digest serve in place of a run's id.
  EXPECT_EQ(promtool({"restore", fp::ledger::Sha256Hex(fresh).substr(0, 10), "-o", "D.OBJ"}).code, 0);
  EXPECT_EQ(promtool({"restore", "999", "-o", "X.OBJ"}).code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/X.OBJ"));

  EXPECT_EQ(promtool({"ledger", "check"}).code, 0);
  Bytes bad = old;
  bad[0x100] ^= 0xFF;
  // The bytes are changed behind the ledger's back while the digest column stays, so the row no
  // longer matches its own key.
  raw()->run("UPDATE images SET bytes = $1 WHERE digest = $2", {bad, fp::ledger::Sha256Hex(old)});
  r = promtool({"ledger", "check"});
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.out.find(fp::ledger::Sha256Hex(old)), std::string::npos) << r.out;
}

// A file name given on a command line (burnunit --read $'r\e[2J.obj') and a reason are listed with
// their control bytes escaped.
TEST_P(Promtool, HistoryEscapesTheControlBytesOfWhatItLists) {
  auto l = open();
  fp::ledger::Record r;
  r.kind = Kind::Read;
  r.startedMs = 1'700'000'000'000;
  r.program = "burnunit";
  r.host = fp::ledger::HostName();
  r.process = fp::ledger::ProcessToken();
  r.readFile = "/data/r\x1B[2J.obj";
  r.id = l->begin(r, {});
  r.endedMs = r.startedMs + 1;
  r.outcome = Outcome::Failed;
  // The reason is set after begin() and the file name before it, so text stored by either call is
  // shown to be escaped on listing.
  r.reason = "no answer\x1B]0;x\x07";
  l->complete(r, {});
  const auto h = promtool({"history"});
  EXPECT_EQ(h.code, 0) << h.err;
  EXPECT_EQ(h.out.find('\x1B'), std::string::npos) << h.out;
  // rfind with position 0 can match at the very start only, which makes this a starts-with check.
  EXPECT_EQ(h.out.rfind("id    started              kind   program  outcome     type  Fnr          file\n", 0), 0u)
      << "the column headings first: " << h.out;
  EXPECT_NE(h.out.find("r\\x1B[2J.obj"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("no answer\\x1B]0;x\\x07"), std::string::npos) << h.out;
}

// An image the ledger holds damaged (a byte changed, zeroed, cut short) never reaches a file:
// restore refuses it with what ledger check says, and leaves the name as it was.
TEST_P(Promtool, RestoreRefusesAnImageThatDoesNotGiveItsDigest) {
  const Bytes old = image("150.025000"), fresh = image("151.025000");
  const auto backup = record(Kind::Backup, 1'700'000'000'000, &fresh, &old, Outcome::Verified);
  // Two damages keep the full length and one leaves 10 bytes, so the size named in the message
  // below is tested as well.
  Bytes flipped = old, zeroed(old.size(), 0x00), cut(old.begin(), old.begin() + 10);
  flipped[0x100] ^= 0xFF;
  for (const auto& [what, bytes] : {std::pair{"a byte changed", flipped}, std::pair{"zeroed", zeroed},
                                    std::pair{"cut to 10 bytes", cut}}) {
    raw()->run("UPDATE images SET bytes = $1 WHERE digest = $2", {bytes, fp::ledger::Sha256Hex(old)});
    // Written anew for each damage: finding "kept" afterwards shows that restore did not open and
    // empty the target before it had checked the digest.
    std::ofstream(dir + "/KEPT.OBJ") << "kept";
    const auto r = promtool({"restore", std::to_string(backup), "-o", "KEPT.OBJ"});
    EXPECT_EQ(r.code, 3) << what << ": " << r.err;
    EXPECT_NE(r.err.find(fp::ledger::Sha256Hex(old) + " (" + std::to_string(bytes.size()) + " bytes) does not match its digest"),
              std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.out, "") << what;
    std::ifstream kept(dir + "/KEPT.OBJ");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept") << what;
  }
  // The damage sits in one image's row; the other image of the same run has a digest of its own
  // and can still be restored.
  EXPECT_EQ(promtool({"restore", std::to_string(backup), "--written", "-o", "NEW.OBJ"}).code, 0) << "a whole one still";
}

INSTANTIATE_TEST_SUITE_P(Both, Promtool, testing::Values(Backend::Sqlite, Backend::Postgres), Name);

}  // namespace
}  // namespace ledgertest
