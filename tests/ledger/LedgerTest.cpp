// The ledger's records, history, images and schema on both backends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ledger/Pending.h"
#include "ledger/Process.h"
#include "ledger/Sha256.h"
#include "testkit/ProgramRun.h"
#include "tests/ledger/Backends.h"

namespace ledgertest {
namespace {

using fp::ledger::Bytes;
using fp::ledger::Kind;
using fp::ledger::Outcome;
using fp::ledger::Record;

// Compares the digests of texts with known answers, chosen by length so that each way the padding
// can fall at the end of the input is used, including the empty input.
TEST(Sha256, GivesTheStandardsDigests) {
  struct Case {
    std::string in, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // 55, 56 and 64 bytes: the length fits the last block, just does not, a whole block.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  // The hash takes a view of bytes, so the characters are passed as a pointer and a length without
  // copying; the strings outlive the call.
  for (const Case& c : cases)
    EXPECT_EQ(fp::ledger::Sha256Hex({reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size()}), c.digest)
        << c.in.size() << " bytes";
  // 1,000,000 bytes are 15,625 whole blocks of 64, so this runs the block loop many times and
  // still needs a last block for the padding alone.
  std::string million(1000000, 'a');
  EXPECT_EQ(fp::ledger::Sha256Hex({reinterpret_cast<const std::uint8_t*>(million.data()), million.size()}),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Makes a 2048-byte image that TakeIdentity can read. The same seed and fnr always give the same
// bytes, and so the same digest; another seed gives another image, as byte 1 is seed + 3.
Bytes Image(std::uint8_t seed, const std::string& fnr = "F9116M000001") {
  Bytes b(2048, 0xFF);
  for (std::size_t i = 0; i < 0x7C0; ++i) b[i] = static_cast<std::uint8_t>(i * seed + 3);
  // The field is 12 bytes wide: "F1" is filled up with ten spaces, and anything past 12 characters
  // is cut. The tests expect it back without the spaces.
  for (std::size_t i = 0; i < 12; ++i) b[0x7CC + i] = i < fnr.size() ? static_cast<std::uint8_t>(fnr[i]) : ' ';
  // Year and week are stored as decimal digits in hex: 0x93 and 0x07 are expected back as 93 and
  // 7.
  b[0x7DA] = 0x93;
  b[0x7DB] = 0x07;
  // The radio type: these two bytes come back as the text "66 64". The history test overwrites
  // them to get a radio of another type.
  b[0x7DE] = 0x66;
  b[0x7DF] = 0x64;
  return b;
}

// Builds a record as it stands before a transfer, with no id, end or outcome set. Pass a null
// image for a read: nothing is known of the radio yet, so digest and identity stay empty until
// Recorded takes them from the image read.
Record Begun(Kind kind, std::int64_t startedMs, const Bytes* image) {
  Record r;
  r.kind = kind;
  r.startedMs = startedMs;
  r.program = "burnunit";
  r.version = "R8.0";
  r.port = "/dev/ttyUSB0";
  r.device = "control box";
  r.user = "service";
  // Host and process are those of the running test, so markInterrupted sees a program that is
  // still alive. A test that wants a dead one replaces the token.
  r.host = fp::ledger::HostName();
  r.process = fp::ledger::ProcessToken();
  r.imageFile = "/data/F123.OBJ";
  r.orderFile = "/data/F123.DTA";
  if (image) {
    r.writtenDigest = fp::ledger::Sha256Hex(*image);
    fp::ledger::TakeIdentity(r, *image);
  }
  return r;
}

// Records one whole transfer; gives its record as completed.
Record Recorded(fp::ledger::Ledger& l, Kind kind, std::int64_t at, const Bytes* written, const Bytes* read,
                Outcome outcome) {
  Record r = Begun(kind, at, written);
  std::vector<Bytes> w;
  if (written) w.push_back(*written);
  // begin gives the id by which complete finds the record again, so it must be kept in r before
  // the end is filled in.
  r.id = l.begin(r, w);
  r.endedMs = at + 1500;
  r.durationMs = 1500;
  r.outcome = outcome;
  std::vector<Bytes> rd;
  if (read) {
    rd.push_back(*read);
    r.readDigest = fp::ledger::Sha256Hex(*read);
    // With an image written, the identity was already taken from it in Begun and stays; only a
    // plain read takes it from the image read. A backup with both therefore keeps the written
    // image's identity.
    if (!written) fp::ledger::TakeIdentity(r, *read);
  }
  l.complete(r, rd);
  return r;
}

using Ledger = LedgerTest;

// Follows one write through both halves of its life: after begin the record is in the history with
// no end, after complete the same single record holds every field. The values differ from each
// other so that two swapped columns would show.
TEST_P(Ledger, ARecordIsBegunThenCompletedWithEveryField) {
  auto l = open();
  const Bytes img = Image(5);
  Record r = Begun(Kind::Write, 1'000'000, &img);
  r.id = l->begin(r, std::vector<Bytes>{img});
  auto h = l->history({});
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].outcome, Outcome::Begun) << "written before the first byte goes out";
  EXPECT_EQ(h[0].endedMs, 0);

  r.endedMs = 1'048'000;
  r.durationMs = 48'000;
  r.outcome = Outcome::Interrupted;
  r.reason = "No answer: the radio was switched off (DSR up).";
  r.lastBlock = "block C0F0H (31 blocks verified)";
  // No images are passed, as a write cut short has read nothing back; the image written was stored
  // by begin.
  l->complete(r, {});
  h = l->history({});
  ASSERT_EQ(h.size(), 1u);
  const Record& x = h[0];
  EXPECT_EQ(x.kind, Kind::Write);
  EXPECT_EQ(x.startedMs, 1'000'000);
  EXPECT_EQ(x.endedMs, 1'048'000);
  EXPECT_EQ(x.durationMs, 48'000);
  EXPECT_EQ(x.program, "burnunit");
  EXPECT_EQ(x.version, "R8.0");
  EXPECT_EQ(x.port, "/dev/ttyUSB0");
  EXPECT_EQ(x.device, "control box");
  EXPECT_EQ(x.user, "service");
  EXPECT_EQ(x.orderFile, "/data/F123.DTA");
  EXPECT_EQ(x.imageFile, "/data/F123.OBJ");
  // Type, fnr, year and week were never set by hand: Begun took them from the bytes of the image.
  EXPECT_EQ(x.radioType, "66 64");
  EXPECT_EQ(x.fnr, "F9116M000001");
  EXPECT_EQ(x.prodYear, 93);
  EXPECT_EQ(x.prodWeek, 7);
  EXPECT_EQ(x.outcome, Outcome::Interrupted);
  EXPECT_EQ(x.reason, r.reason);
  EXPECT_EQ(x.lastBlock, r.lastBlock);
  // Fetches the image by the digest in the record, which shows that begin stored the bytes
  // themselves and not only their digest.
  EXPECT_EQ(l->image(x.writtenDigest), img);
}

TEST_P(Ledger, ImagesAreStoredOnceByDigestAndCheckedAgainstIt) {
  auto l = open();
  const Bytes a = Image(5), b = Image(9);
  // Three writes of image a, then a backup that writes a and reads b: five uses of an image, two
  // different digests, so two stored images.
  for (int i = 0; i < 3; ++i) Recorded(*l, Kind::Write, 1000 + i, &a, nullptr, Outcome::Verified);
  Recorded(*l, Kind::Backup, 2000, &a, &b, Outcome::Verified);
  const auto checks = l->checkImages();
  ASSERT_EQ(checks.size(), 2u) << "four records, two images";
  for (const auto& c : checks) EXPECT_TRUE(c.ok) << c.digest;
  EXPECT_EQ(l->integrity(), "ok");
  const std::string da = fp::ledger::Sha256Hex(a);
  EXPECT_EQ(l->findDigest(da.substr(0, 10)), da);
  // Ten digits of the digest are enough to find it, four are refused even though they match only
  // this image.
  EXPECT_EQ(l->findDigest(da.substr(0, 4)), "") << "too short a prefix names nothing";

  // A stored image whose bytes changed is found.
  Bytes bad = a;
  // One flipped bit is enough: the row keeps its old digest as the key, and the digest of the
  // changed bytes no longer agrees with it.
  bad[100] ^= 1;
  // Goes round the ledger by a second connection, as the ledger itself offers no way to change a
  // stored image. The same statement with $1 and $2 serves both backends.
  raw()->run("UPDATE images SET bytes = $1 WHERE digest = $2", {bad, da});
  int damaged = 0;
  for (const auto& c : l->checkImages()) damaged += !c.ok;
  // Exactly one: image b was not touched and must still pass.
  EXPECT_EQ(damaged, 1);
}

TEST_P(Ledger, HistoryIsNewestFirstAndFiltered) {
  auto l = open();
  const Bytes a = Image(5, "F1"), b = Image(7, "F2");
  Bytes other = Image(9, "F3");
  // Gives this image the type "33 34" in place of the "66 64" that Image writes, so one record of
  // the four differs in type.
  other[0x7DE] = 0x33;
  other[0x7DF] = 0x34;
  Recorded(*l, Kind::Write, 1000, &a, nullptr, Outcome::Verified);
  Recorded(*l, Kind::Read, 2000, nullptr, &b, Outcome::Done);
  Recorded(*l, Kind::Write, 3000, &other, nullptr, Outcome::Failed);
  Recorded(*l, Kind::Backup, 4000, &a, &a, Outcome::Interrupted);
  // Start times are unique here, so they serve as names for the records and show both which ones
  // were found and in what order.
  auto ids = [&](const fp::ledger::Filter& f) {
    std::vector<std::int64_t> starts;
    for (const Record& r : l->history(f)) starts.push_back(r.startedMs);
    return starts;
  };
  using V = std::vector<std::int64_t>;
  // Each filter sets one field and leaves the rest at their defaults, so each result below depends
  // on one condition; "all" sets none and must give every record.
  fp::ledger::Filter all, fnr, type, type2, since, failed, oldest;
  fnr.fnr = "F1";
  type.type = "33 34";
  // The type may be given with or without the space: "6664" finds the records that hold "66 64".
  type2.type = "6664";
  // 2500 lies between the second and third start, so the records of 3000 and 4000 remain.
  since.sinceMs = 2500;
  failed.outcome = Outcome::Failed;
  oldest.oldestFirst = true;
  EXPECT_EQ(ids(all), (V{4000, 3000, 2000, 1000}));
  EXPECT_EQ(ids(fnr), (V{4000, 1000}));
  EXPECT_EQ(ids(type), (V{3000}));
  EXPECT_EQ(ids(type2), (V{4000, 2000, 1000})) << "a read takes the identity of the image read";
  EXPECT_EQ(ids(since), (V{4000, 3000}));
  EXPECT_EQ(ids(failed), (V{3000}));
  EXPECT_EQ(ids(oldest), (V{1000, 2000, 3000, 4000}));
}

// Three records are left begun, and only one may be marked: the one of this host whose process no
// longer runs. A record of a live process or of another machine must stay begun, as its transfer
// may still be going on.
TEST_P(Ledger, ARecordLeftBegunIsMarkedInterruptedOnceItsProgramIsGone) {
  auto l = open();
  const Bytes a = Image(5);
  Record mine = Begun(Kind::Write, 1000, &a);  // this process: still running
  Record gone = Begun(Kind::Write, 2000, &a);
  gone.process = "some-earlier-boot 4242 99";
  // Copied after the token was replaced, so it differs from "gone" in the host alone; the host is
  // then the only reason it is spared.
  Record elsewhere = gone;
  elsewhere.host = "bench-7";  // another machine's: only it can tell
  // This one goes first because its begin stores the image. The other two carry the same digest
  // but pass no image of their own.
  mine.id = l->begin(mine, std::vector<Bytes>{a});
  gone.id = l->begin(gone, {});
  elsewhere.id = l->begin(elsewhere, {});
  EXPECT_EQ(l->markInterrupted(fp::ledger::HostName(), 5000), 1);
  for (const Record& r : l->history({})) {
    if (r.id == gone.id) {
      EXPECT_EQ(r.outcome, Outcome::Interrupted);
      // The program that died could leave no reason, so the marking writes one, and for a write it
      // says that the radio may hold a partial image.
      EXPECT_NE(r.reason.find("partial image"), std::string::npos) << r.reason;
    } else {
      EXPECT_EQ(r.outcome, Outcome::Begun) << r.host;
    }
  }
  // "gone" has its end now and the other two are still spared, so a second call marks nothing.
  EXPECT_EQ(l->markInterrupted(fp::ledger::HostName(), 6000), 0);
}

// The schema as the first release made it, with one record of its own.
void MakeFirstSchema(fp::ledger::Connection& c) {
  // The two backends differ here in the type of the bytes column and in how the id is numbered;
  // the rest of the SQL is shared.
  const bool pg = c.dialect() == fp::ledger::Dialect::Postgres;
  // The order matters: transfers refers to images, so images is made first, and the rows go in
  // after their tables. The one transfer names no digests, which leaves both null and needs no
  // stored image.
  for (std::string sql : {
           std::string("CREATE TABLE ledger_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
           std::string("CREATE TABLE images (digest TEXT PRIMARY KEY, size INTEGER NOT NULL, bytes ") +
               (pg ? "BYTEA" : "BLOB") + " NOT NULL)",
           std::string("CREATE TABLE transfers (id ") +
               (pg ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY") +
               ", kind TEXT NOT NULL, started_ms BIGINT NOT NULL, ended_ms BIGINT, program TEXT NOT NULL, version TEXT"
               " NOT NULL, port TEXT NOT NULL, user_name TEXT NOT NULL, host TEXT NOT NULL, process TEXT NOT NULL,"
               " order_file TEXT NOT NULL, image_file TEXT NOT NULL, read_file TEXT NOT NULL, written_digest TEXT"
               " REFERENCES images (digest), read_digest TEXT REFERENCES images (digest), radio_type TEXT NOT NULL,"
               " fnr TEXT NOT NULL, prod_year INTEGER NOT NULL, prod_week INTEGER NOT NULL, outcome TEXT NOT NULL,"
               " reason TEXT NOT NULL, duration_ms BIGINT NOT NULL)",
           std::string("CREATE INDEX transfers_started ON transfers (started_ms)"),
           std::string("INSERT INTO ledger_meta (key, value) VALUES ('schema', '1')"),
           std::string("INSERT INTO transfers (kind, started_ms, ended_ms, program, version, port, user_name, host,"
                       " process, order_file, image_file, read_file, radio_type, fnr, prod_year, prod_week, outcome,"
                       " reason, duration_ms) VALUES ('write', 5000, 52000, 'loadlink', 'R8.0', '/dev/ttyS0', 'old',"
                       " 'bench-1', '- 1 1', '', '/data/OLD.OBJ', '', '66 64', 'F9116M000001', 93, 7, 'verified', '',"
                       " 47000)"),
       })
    c.run(sql, {});
}

TEST_P(Ledger, MigratesTheFirstSchemaVersionForwardKeepingItsRecords) {
  // The connection is a temporary and closes at the end of this line, before the ledger opens the
  // same database and changes its schema.
  MakeFirstSchema(*raw());
  auto l = open();
  // Opening is what migrates; there is no separate call for it.
  EXPECT_EQ(l->schemaVersion(), fp::ledger::SchemaVersion);
  auto h = l->history({});
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].program, "loadlink");
  EXPECT_EQ(h[0].fnr, "F9116M000001");
  EXPECT_EQ(h[0].device, "") << "a column the first version did not have";
  const Bytes a = Image(5);
  Recorded(*l, Kind::Write, 9000, &a, nullptr, Outcome::Verified);
  fp::ledger::Filter f;
  f.fnr = "F9116M000001";
  // The old row and the new one carry the same fnr, since Image uses F9116M000001 by default.
  // Finding both shows that the migrated table takes new records and filters them together with
  // the old.
  EXPECT_EQ(l->history(f).size(), 2u);
  // Opened a second time while the first ledger is still open; migrating must not run again on a
  // schema already up to date.
  EXPECT_EQ(open()->schemaVersion(), fp::ledger::SchemaVersion) << "opened again: nothing more to do";
}

// The schema as the release before the fleet column made it: the first one, the device kind,
// how far a write got and the two indexes, with one record of a write cut short.
void MakeSecondSchema(fp::ledger::Connection& c) {
  // Builds on the first schema, so its record is there too and the history starts with two.
  MakeFirstSchema(c);
  // The columns are NOT NULL and the table already has a row, so the default is needed: it gives
  // that row an empty text.
  for (const char* sql : {"ALTER TABLE transfers ADD COLUMN device TEXT NOT NULL DEFAULT ''",
                          "ALTER TABLE transfers ADD COLUMN last_block TEXT NOT NULL DEFAULT ''",
                          "CREATE INDEX transfers_fnr ON transfers (fnr, started_ms)",
                          "CREATE INDEX transfers_begun ON transfers (host) WHERE outcome = 'begun'",
                          "UPDATE ledger_meta SET value = '2' WHERE key = 'schema'",
                          "INSERT INTO transfers (kind, started_ms, ended_ms, program, version, port, device, user_name,"
                          " host, process, order_file, image_file, read_file, radio_type, fnr, prod_year, prod_week,"
                          " outcome, reason, last_block, duration_ms) VALUES ('write', 60000, 61000, 'burnunit', 'R8.1',"
                          " '/dev/ttyS0', 'control box', 'old', 'bench-1', '- 1 1', '', '/data/BRIGADE/000002.OBJ', '',"
                          " '66 64', 'F9116M000002', 93, 7, 'interrupted', 'cut', 'block C3F0H', 1000)"})
    c.run(sql, {});
}

TEST_P(Ledger, MigratesTheSecondSchemaVersionForwardWithAFleetColumnThatFilters) {
  MakeSecondSchema(*raw());
  auto l = open();
  EXPECT_EQ(l->schemaVersion(), fp::ledger::SchemaVersion);
  auto h = l->history({});
  ASSERT_EQ(h.size(), 2u);
  // Newest first: the record of 60000 comes before the one of 5000 from the first schema.
  EXPECT_EQ(h[0].fnr, "F9116M000002");
  EXPECT_EQ(h[0].lastBlock, "block C3F0H") << "a column of the version before, kept";
  EXPECT_EQ(h[0].fleet, "") << "recorded before there were fleets in the ledger";
  const Bytes a = Image(5, "F9116M000002");
  Record r = Begun(Kind::Write, 90000, &a);
  // Begun leaves the fleet empty, so it is set here before begin, which stores it.
  r.fleet = "BRIGADE";
  const std::vector<Bytes> w{a};
  r.id = l->begin(r, w);
  Recorded(*l, Kind::Write, 95000, &a, nullptr, Outcome::Verified);  // the same image outside a station
  fp::ledger::Filter f;
  f.fleet = "BRIGADE";
  // The filter must work in both ways of reading, the whole record and the short listing line, and
  // the line must carry the fleet as well.
  for (const bool line : {false, true}) {
    f.lineOnly = line;
    h = l->history(f);
    ASSERT_EQ(h.size(), 1u) << line;
    EXPECT_EQ(h[0].id, r.id);
    EXPECT_EQ(h[0].fleet, "BRIGADE") << line;
  }
  f.fleet = "brigade";
  EXPECT_TRUE(l->history(f).empty()) << "the fleet's name exactly";
  EXPECT_EQ(open()->schemaVersion(), fp::ledger::SchemaVersion) << "opened again: nothing more to do";
}

TEST_P(Ledger, ALedgerOfANewerReleaseOrAnotherUseIsLeftAsItIs) {
  // The ledger returned is dropped at once: this only creates the schema, and the connection is
  // closed before the version is changed.
  open();
  // 9 stands for a version above the one this program knows.
  raw()->run("UPDATE ledger_meta SET value = '9' WHERE key = 'schema'", {});
  try {
    open();
    // FAIL records the failure and returns from the test; it throws nothing, so the catch below
    // does not see it.
    FAIL() << "opened a newer ledger";
  } catch (const fp::ledger::Error& e) {
    EXPECT_NE(std::string(e.what()).find("newer release"), std::string::npos) << e.what();
  }
  // The refused open must not have written its own version back. at() throws if the row is gone,
  // which fails the test too.
  EXPECT_EQ(fp::ledger::AsText(raw()->run("SELECT value FROM ledger_meta", {}).at(0).at(0)), "9");
}

TEST_P(Ledger, ADatabaseOfAnotherUseIsNotTakenOver) {
  // A table with a name the ledger uses, but without ledger_meta and with a column the ledger does
  // not know: the open must be refused instead of building on it.
  raw()->run("CREATE TABLE transfers (x INTEGER)", {});
  EXPECT_THROW(open(), fp::ledger::Error);
  // The query names column x, so it would fail if the table had been dropped or made anew as the
  // ledger's own.
  EXPECT_NO_THROW(raw()->run("SELECT x FROM transfers", {})) << "its table stays as it was";
}

// Concerns a file only, so it is a plain TEST outside the fixture and makes and removes its own
// folder.
TEST(LedgerFile, ADamagedFileIsReportedAndNeverReplaced) {
  char tmpl[] = "/tmp/ledgertest-XXXXXX";
  // mkdtemp writes the name into the array, so it cannot be a string literal. dir is initialised
  // before path, which is built from it.
  const std::string dir = mkdtemp(tmpl), path = dir + "/ledger.sqlite";
  const std::string junk(8192, 'x');
  // The stream is a temporary: it is flushed and closed at the end of the line, so the whole 8192
  // bytes are on disk before the ledger looks.
  std::ofstream(path, std::ios::binary) << junk;
  try {
    fp::ledger::OpenLedger(path);
    // ADD_FAILURE goes on where FAIL would return, so the file is still compared and the folder
    // removed.
    ADD_FAILURE() << "a damaged file opened";
  } catch (const fp::ledger::Error& e) {
    const std::string why = e.what();
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("left as it is"), std::string::npos) << why;
  }
  std::ifstream in(path, std::ios::binary);
  // The whole content is compared, so even a header written over the start of the file would be
  // noticed.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
  std::filesystem::remove_all(dir);
}

// A ledger whose pages are damaged (the header, the schema, a table's page) is told as damaged,
// never as a file of another use: ledger check and restore exit 3, and the file stays as it was.
TEST(LedgerFile, DamagedPagesAreToldAsADamagedDatabase) {
  char tmpl[] = "/tmp/ledgertest-XXXXXX";
  const std::string dir = mkdtemp(tmpl), good = dir + "/good.sqlite";
  {
    auto l = fp::ledger::OpenLedger(good);
    fp::ledger::Record r;
    r.program = "burnunit";
    r.startedMs = 1;
    r.id = l->begin(r, {});
  }
  {
    auto c = fp::ledger::OpenSqlite(good);
    c->run("PRAGMA wal_checkpoint(TRUNCATE)", {});
  }
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  for (const std::size_t at : {std::size_t{100}, std::size_t{3000}, std::size_t{8180}}) {
    std::string damaged = bytes;
    ASSERT_GT(damaged.size(), at + 64);
    for (std::size_t i = at; i < at + 64; ++i) damaged[i] = static_cast<char>(at == 8180 ? 0x00 : 0xAB);
    const std::string path = dir + "/t" + std::to_string(at) + ".sqlite";
    std::ofstream(path, std::ios::binary) << damaged;
    try {
      fp::ledger::OpenLedger(path);
      ADD_FAILURE() << at << ": a damaged ledger opened";
    } catch (const fp::ledger::Error& e) {
      EXPECT_TRUE(e.damaged) << at << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find("holds tables of its own"), std::string::npos) << e.what();
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"ledger", "check"}, {"restore", "1", "-o", "X.OBJ"}}) {
      const rzntest::Result r = rzntest::RunProgram("promtool", dir, args, {"RZN_LEDGER=" + path});
      EXPECT_EQ(r.code, 3) << at << " " << args[0] << ": " << r.err;
      EXPECT_EQ(r.err.find('\xAB'), std::string::npos) << "raw bytes of the damaged schema: " << r.err;
    }
    std::ifstream back(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), damaged) << at << ": left as it is";
  }
  std::filesystem::remove_all(dir);
}

// The variables belong to the whole process and are not put back. The fixture sets RZN_LEDGER anew
// for each of its tests, so those do not depend on what is left here.
TEST(LedgerSetting, DefaultIsTheUsersDataFolderAndOffIsOff) {
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(fp::ledger::DefaultLedgerPath(), "/srv/data/rzn6000/ledger.sqlite");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/service", 1);
  // Without XDG_DATA_HOME the path falls back to .local/share under HOME, so the order of these
  // steps matters.
  EXPECT_EQ(fp::ledger::DefaultLedgerPath(), "/home/service/.local/share/rzn6000/ledger.sqlite");
  ::unsetenv("RZN_LEDGER");
  // RZN_LEDGER must be unset first; a value left by an earlier test would be taken in place of the
  // default.
  EXPECT_EQ(fp::ledger::LedgerSetting(), fp::ledger::DefaultLedgerPath());
  EXPECT_TRUE(fp::ledger::IsOff("off"));
  EXPECT_TRUE(fp::ledger::IsPostgres("postgresql://bench@db.shop/ledger"));
  // The word in a file name does not make a path a server; the setting has to be a URL like the
  // one above.
  EXPECT_FALSE(fp::ledger::IsPostgres("/home/service/postgresql.sqlite"));
}

// Every form in which libpq takes a password is shown masked; the rest of the setting stays.
TEST(LedgerSetting, APasswordIsNeverShownInAnyFormLibpqTakes) {
  struct Case {
    const char* setting;
    const char* shown;
  };
  for (const Case& c : {
           Case{"postgresql://bench:S3cret@db.shop/rzn6000", "postgresql://bench:***@db.shop/rzn6000"},
           Case{"postgres://bench:p@ss/w:rd@db.shop:5433/rzn6000", "postgres://bench:***@db.shop:5433/rzn6000"},
           Case{"postgresql://bench@db.shop/rzn6000?password=S3cret", "postgresql://bench@db.shop/rzn6000?password=***"},
           Case{"postgresql:///rzn6000?host=/run/postgresql&PassWord=S3cret&sslmode=require",
                "postgresql:///rzn6000?host=/run/postgresql&PassWord=***&sslmode=require"},
           Case{"postgresql://db.shop/x?%70assword=S3cret", "postgresql://db.shop/x?%70assword=***"},
           Case{"host=db.shop password=S3cret dbname=rzn6000", "host=db.shop password=*** dbname=rzn6000"},
           Case{"host=db.shop password = 'it\\'s secret' user=bench", "host=db.shop password = *** user=bench"},
           Case{"postgresql://bench@db.shop/rzn6000", "postgresql://bench@db.shop/rzn6000"},
           Case{"/home/service/ledger.sqlite", "/home/service/ledger.sqlite"},
       }) {
    EXPECT_EQ(fp::ledger::ShownSetting(c.setting), c.shown) << c.setting;
  }
  const std::string url = "postgresql://bench:S3cret@db.shop/x?password=Other%21pw";
  EXPECT_EQ(fp::ledger::WithoutSecrets("cannot connect to " + url + ": bad token \"S3cret\" \"Other!pw\"", url),
            "cannot connect to postgresql://bench:***@db.shop/x?password=***: bad token \"***\" \"***\"");
}

// The programs that show a setting: promtool's ledger where, history and restore, and burnunit
// when the ledger cannot record (here a server that is not there).
TEST(LedgerSetting, NoProgramShowsThePassword) {
  char tmpl[] = "/tmp/ledgertest-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string url = "postgresql://bench:S3cretPw@127.0.0.1:1/rzn6000?password=0therPw&connect_timeout=2";
  const std::vector<std::string> env{"RZN_LEDGER=" + url};
  for (const std::vector<std::string>& args : {std::vector<std::string>{"ledger", "where"}, {"history"},
                                               {"restore", "1", "-o", "X.OBJ"}, {"ledger", "check"}}) {
    const rzntest::Result r = rzntest::RunProgram("promtool", dir, args, env);
    for (const char* secret : {"S3cretPw", "0therPw"}) {
      EXPECT_EQ(r.out.find(secret), std::string::npos) << args[0] << ": " << r.out;
      EXPECT_EQ(r.err.find(secret), std::string::npos) << args[0] << ": " << r.err;
    }
    EXPECT_NE((r.out + r.err).find("bench:***@127.0.0.1:1"), std::string::npos) << args[0] << ": " << r.out << r.err;
  }
  std::ofstream(dir + "/IMAGE.OBJ", std::ios::binary) << std::string(2048, '\0');
  const rzntest::Result b = rzntest::RunProgram("burnunit", dir, {"IMAGE.OBJ"},
                                                {"RZN_LEDGER=" + url, "RZN_HEADLESS=1", "RZN_SERIAL=unix:" + dir + "/none"});
  EXPECT_EQ(b.err.find("S3cretPw"), std::string::npos) << b.err;
  EXPECT_EQ(b.err.find("0therPw"), std::string::npos) << b.err;
  std::filesystem::remove_all(dir);
}

// A kept end goes into its record once, with the image read; an end kept for a record ended
// meanwhile changes nothing; a file that is no kept end (damaged, cut short) is left alone.
// A kept end whose file holds an image line with no bytes (cut by the disk, written by hand):
// that line is no image, and the end goes in all the same.
TEST_P(Ledger, AKeptEndWithAnEmptyImageLineGoesInWithoutIt) {
  auto l = open();
  const Bytes img = Image(5);
  Record r = Begun(Kind::Write, 2'000'000, &img);
  r.id = l->begin(r, std::vector<Bytes>{img});
  r.endedMs = 2'050'000;
  r.outcome = Outcome::Verified;
  std::string why;
  const std::string kept = fp::ledger::KeepPending(setting, r, {}, why);
  ASSERT_FALSE(kept.empty()) << why;
  std::ofstream(kept, std::ios::app) << "image \r\n";
  EXPECT_EQ(fp::ledger::CompletePending(*l, setting), 1);
  EXPECT_EQ(l->history({}).at(0).outcome, Outcome::Verified);
  EXPECT_FALSE(std::filesystem::exists(kept));
}

// A kept end goes into its record once, with the image read; an end kept for a record ended
// meanwhile changes nothing; a file that is no kept end (damaged, cut short) is left alone.
TEST_P(Ledger, AKeptEndIsTakenAtTheNextStartOnceAndOnlyIntoARecordNotEnded) {
  auto l = open();
  const Bytes img = Image(5), read = Image(9);
  Record r = Begun(Kind::Backup, 2'000'000, &img);
  r.id = l->begin(r, std::vector<Bytes>{img});
  // From here the end exists only in r: complete is not called, so the ledger still holds the
  // record as begun, as after a program that could not reach its ledger at the end.
  r.endedMs = 2'050'000;
  r.durationMs = 50'000;
  r.outcome = Outcome::Verified;
  // The line break is deliberate: the reason must come back from the kept file unchanged, though
  // that file is itself made of lines.
  r.reason = "All 257 blocks written and verified:\nthe image is in the radio.";
  r.lastBlock = "block C7F8H (257 blocks verified)";
  r.readDigest = fp::ledger::Sha256Hex(read);
  const Record done = Recorded(*l, Kind::Read, 3'000'000, nullptr, &read, Outcome::Done);
  // Same id as the finished read but with another outcome, so if this end were taken it would show
  // as Failed in the history.
  Record late = done;
  late.outcome = Outcome::Failed;
  std::string why;
  // Gives the path of the file it wrote, or an empty string with the cause in why. The image read
  // goes along, since the ledger has not seen it yet.
  const std::string kept = fp::ledger::KeepPending(setting, r, std::vector<Bytes>{read}, why);
  ASSERT_FALSE(kept.empty()) << why;
  ASSERT_FALSE(fp::ledger::KeepPending(setting, late, {}, why).empty()) << why;
  // Replaces what follows the last '-' of the kept name with 99, so the file lies in the same
  // folder under a name of the same pattern and is considered, not skipped for its name.
  const std::string damaged = kept.substr(0, kept.rfind('-') + 1).append("99");
  // Breaks off in the middle of a line, like a file whose writing was cut short.
  std::ofstream(damaged) << "rzn6000 ledger record end 1\r\nid 99\r\nout";

  // Three files are waiting but one end is counted: the late one meets a record already ended, and
  // the damaged one cannot be read as an end.
  EXPECT_EQ(fp::ledger::CompletePending(*l, setting), 1);
  fp::ledger::Filter oldestFirst;
  oldestFirst.oldestFirst = true;
  const auto h = l->history(oldestFirst);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].outcome, Outcome::Verified);
  EXPECT_EQ(h[0].reason, r.reason);
  EXPECT_EQ(h[0].lastBlock, r.lastBlock);
  EXPECT_EQ(h[0].endedMs, r.endedMs);
  EXPECT_EQ(l->image(h[0].readDigest), read);
  EXPECT_EQ(h[1].outcome, Outcome::Done) << "ended already: its own end stays";
  // The file goes once its end is in the ledger, while the damaged one stays for someone to look
  // at. The second call therefore finds nothing to take.
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(damaged));
  EXPECT_EQ(fp::ledger::CompletePending(*l, setting), 0);
}

// A listing line reads only what it shows, and the same as the whole record holds.
TEST_P(Ledger, ALineOfTheListingHoldsWhatTheWholeRecordHolds) {
  auto l = open();
  const Bytes img = Image(3), read = Image(4, "F77");
  Recorded(*l, Kind::Read, 1'000'000, nullptr, &read, Outcome::Done);
  // Filled in by hand because Recorded sets neither a reason nor a last block, and the listing
  // line has to show both.
  Record failed = Begun(Kind::Write, 2'000'000, &img);
  failed.id = l->begin(failed, std::vector<Bytes>{img});
  failed.endedMs = 2'001'000;
  failed.outcome = Outcome::Interrupted;
  failed.reason = "No answer.";
  failed.lastBlock = "block C0F0H (31 blocks verified)";
  l->complete(failed, {});
  Recorded(*l, Kind::Write, 3'000'000, &img, nullptr, Outcome::Verified);
  fp::ledger::Filter f;
  const auto whole = l->history(f);
  // The same filter but for this flag, so the two results must hold the same records in the same
  // order and can be compared by index.
  f.lineOnly = true;
  std::vector<Record> lines;
  // each hands over one record at a time; they are copied into a list, as the comparison needs
  // them after the call.
  l->each(f, [&](const Record& r) { lines.push_back(r); });
  ASSERT_EQ(lines.size(), whole.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Record &a = lines[i], &b = whole[i];
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.startedMs, b.startedMs);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.radioType, b.radioType);
    EXPECT_EQ(a.fnr, b.fnr);
    // A line shows one file: the one read into for a read, the image file for the other kinds. The
    // other name is not compared, as a line need not hold it.
    EXPECT_EQ(a.kind == Kind::Read ? a.readFile : a.imageFile, b.kind == Kind::Read ? b.readFile : b.imageFile);
    // Reason and last block are only read for a transfer that failed or was interrupted. For the
    // rest the line has them empty, whatever the whole record holds.
    const bool notWell = b.outcome == Outcome::Failed || b.outcome == Outcome::Interrupted;
    EXPECT_EQ(a.reason, notWell ? b.reason : "");
    EXPECT_EQ(a.lastBlock, notWell ? b.lastBlock : "");
  }
  // Newest first puts the interrupted write of 2,000,000 in the middle. This makes sure that at
  // least one last block compared above was not empty.
  EXPECT_EQ(lines[1].lastBlock, failed.lastBlock);
}

// Runs each TEST_P of the suite once per backend, with Name giving the ending SQLite or PostgreSQL
// to the test's name. The plain TESTs above run once.
INSTANTIATE_TEST_SUITE_P(Both, Ledger, testing::Values(Backend::Sqlite, Backend::Postgres), Name);

}  // namespace
}  // namespace ledgertest
