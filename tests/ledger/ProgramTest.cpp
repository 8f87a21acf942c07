// burnunit as a program over the simulated radio, with the ledger on both backends: killed at
// random instants, two benches at once, and the database going away during a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "ledger/Process.h"
#include "testkit/SimProcess.h"
#include "testkit/PontoProcess.h"
#include "tests/ledger/Backends.h"

namespace ledgertest {
namespace {

using fp::ledger::Bytes;
using fp::ledger::Outcome;

// burnunit started headless on the simulator's socket; its pid.
pid_t Start(const std::string& program, const std::string& keys, const std::string& socket,
            const std::vector<std::string>& args_, const std::string& log) {
  std::vector<std::string> args{rzntest::BinDir() + "/" + program};
  args.insert(args.end(), args_.begin(), args_.end());
  std::vector<std::string> env{"RZN_HEADLESS=1", "RZN_KEYS=" + keys, "RZN_SERIAL=unix:" + socket};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

pid_t StartBurnunit(const std::string& socket, const std::string& image, const std::string& log) {
  return Start("burnunit", "SPACE", socket, {image}, log);
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class Programs : public LedgerTest {
 protected:
  std::string image() {
    const std::string path = dir + "/ORDER.OBJ";
    std::string bytes(64, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 5 + 1);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The next start: a verified write of `img` on a simulator of its own; then every record,
  // oldest first.
  std::vector<fp::ledger::Record> afterNextStart(const std::string& img) {
    burntest::SimProcess next({"--power-on-ms", "0"});
    EXPECT_TRUE(next.started());
    EXPECT_EQ(Wait(StartBurnunit(next.socket, img, dir + "/next.log")), 0) << Slurp(dir + "/next.log");
    fp::ledger::Filter oldestFirst;
    oldestFirst.oldestFirst = true;
    return open()->history(oldestFirst);
  }
};

TEST_P(Programs, KilledAtAnyInstantEachRecordIsWholeOrAbsentAndTheLedgerReadable) {
  const std::string img = image();
  std::mt19937 random(20261225);
  const int runs = 6;
  for (int i = 0; i < runs; ++i) {
    burntest::SimProcess sim({"--power-on-ms", "0"});
    ASSERT_TRUE(sim.started());
    const pid_t pid = StartBurnunit(sim.socket, img, dir + "/run.log");
    ASSERT_GT(pid, 0);
    // A run takes about two seconds: instants from its very start to after its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2400)(random)));
    ::kill(pid, SIGKILL);
    Wait(pid);
  }
  auto l = open();
  EXPECT_EQ(l->integrity(), "ok");
  const auto all = l->history({});
  EXPECT_LE(all.size(), static_cast<std::size_t>(runs));
  for (const fp::ledger::Record& r : all) {
    EXPECT_EQ(r.program, "burnunit");
    EXPECT_FALSE(r.writtenDigest.empty()) << "a record is written whole, with its image";
    EXPECT_TRUE(l->image(r.writtenDigest).has_value());
    if (r.endedMs == 0) {
      // Killed before its end: begun, or marked interrupted by the next run's start.
      EXPECT_TRUE(r.outcome == Outcome::Begun || r.outcome == Outcome::Interrupted) << OutcomeText(r.outcome);
    } else {
      EXPECT_NE(r.outcome, Outcome::Begun);
      EXPECT_FALSE(r.reason.empty()) << "completed whole, with the program's words";
    }
  }
  for (const auto& c : l->checkImages()) EXPECT_TRUE(c.ok);
  // The next start marks what the killed programs left begun.
  l->markInterrupted(fp::ledger::HostName(), fp::ledger::NowMs());
  for (const fp::ledger::Record& r : l->history({})) EXPECT_NE(r.outcome, Outcome::Begun) << r.id;
}

TEST_P(Programs, TwoBenchesWritingAtOnceLoseNothing) {
  const std::string img = image();
  open();  // made once, as a bench in use has it
  burntest::SimProcess a({"--power-on-ms", "0"}), b({"--power-on-ms", "0"});
  ASSERT_TRUE(a.started() && b.started());
  const pid_t pa = StartBurnunit(a.socket, img, dir + "/a.log"), pb = StartBurnunit(b.socket, img, dir + "/b.log");
  EXPECT_EQ(Wait(pa), 0) << Slurp(dir + "/a.log");
  EXPECT_EQ(Wait(pb), 0) << Slurp(dir + "/b.log");
  const auto all = open()->history({});
  ASSERT_EQ(all.size(), 2u);
  for (const fp::ledger::Record& r : all) EXPECT_EQ(r.outcome, Outcome::Verified);
  EXPECT_NE(all[0].id, all[1].id);
  EXPECT_EQ(open()->checkImages().size(), 1u) << "one image, stored once";
}

TEST_P(Programs, ALedgerGoneDuringTheRunCostsTheTransferNothingAndSaysSo) {
  const std::string img = image();
  open();
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  const pid_t pid = StartBurnunit(sim.socket, img, dir + "/run.log");
  // Once the record is begun, the database goes away: the server refuses this database and
  // drops its connections; an SQLite file stays locked past the busy timeout.
  for (int i = 0; i < 200 && open()->history({}).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::unique_ptr<fp::ledger::Connection> holder;
  if (postgres()) {
    auto admin = fp::ledger::OpenPostgres(server);
    admin->run("ALTER DATABASE " + db + " WITH ALLOW_CONNECTIONS false", {});
    admin->run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + db + "'", {});
  } else {
    holder = raw();
    holder->beginWrite();
    holder->run("INSERT INTO ledger_meta (key, value) VALUES ('held', 'x')", {});
  }
  EXPECT_EQ(Wait(pid), 0) << "the transfer itself went well";
  const std::string log = Slurp(dir + "/run.log");
  EXPECT_NE(log.find("blocks written and verified"), std::string::npos) << log;
  EXPECT_NE(log.find("could not complete record"), std::string::npos) << log;
  EXPECT_NE(log.find("goes into the ledger at the next start"), std::string::npos) << log;
  if (postgres()) fp::ledger::OpenPostgres(server)->run("ALTER DATABASE " + db + " WITH ALLOW_CONNECTIONS true", {});
  else holder->rollback();
  holder.reset();
  ASSERT_EQ(open()->history({}).at(0).outcome, Outcome::Begun) << "the end is not in the ledger yet";
  // The next start, the ledger back, puts the kept end into the record.
  const auto all = afterNextStart(img);
  ASSERT_EQ(all.size(), 2u);
  const fp::ledger::Record& first = all[0];
  EXPECT_EQ(first.outcome, Outcome::Verified) << first.reason;
  EXPECT_GT(first.endedMs, first.startedMs);
  EXPECT_NE(first.reason.find("blocks written and verified"), std::string::npos) << first.reason;
  EXPECT_TRUE(open()->image(first.readDigest).has_value() || first.readDigest.empty());
  EXPECT_EQ(all[1].outcome, Outcome::Verified);
  for (const std::string& folder : {dir, dir + "/state/rzn6000"})
    for (std::error_code ec; const auto& e : std::filesystem::directory_iterator(folder, ec))
      EXPECT_EQ(e.path().filename().string().find("pending"), std::string::npos) << e.path() << " taken and removed";
}

// The SQLite file removed during the run (a technician "cleaning up"): the transfer says that the
// ledger no longer holds its record and keeps the whole record, which the next start puts into
// the ledger at that name, with the image written.
TEST_P(Programs, ALedgerFileRemovedDuringTheRunKeepsTheRecordAndSaysSo) {
  if (postgres()) GTEST_SKIP() << "a file of its own: SQLite only";
  const std::string img = image();
  open();
  burntest::SimProcess sim({"--power-on-ms", "0"});
  ASSERT_TRUE(sim.started());
  const pid_t pid = StartBurnunit(sim.socket, img, dir + "/run.log");
  for (int i = 0; i < 200 && open()->history({}).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (const char* part : {"", "-wal", "-shm"}) std::filesystem::remove(setting + part);
  EXPECT_EQ(Wait(pid), 0) << "the transfer itself went well";
  const std::string log = Slurp(dir + "/run.log");
  EXPECT_NE(log.find("no longer holds it: the file was removed or replaced during the run"), std::string::npos) << log;
  EXPECT_NE(log.find("The record is kept in"), std::string::npos) << log;
  const auto all = afterNextStart(img);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].outcome, Outcome::Verified) << all[0].reason;
  EXPECT_EQ(all[0].program, "burnunit");
  EXPECT_LT(all[0].startedMs, all[1].startedMs) << "the first run's own times";
  EXPECT_TRUE(open()->image(all[0].writtenDigest).has_value()) << "with the image written";
  for (std::error_code ec; const auto& e : std::filesystem::directory_iterator(dir, ec))
    EXPECT_EQ(e.path().filename().string().find("pending"), std::string::npos) << e.path() << " taken and removed";
}

// The record of a write killed under way says how far it got: the blocks the simulated radio
// holds, at most a few blocks (one update interval) ahead of what the record says.
TEST_P(Programs, KilledMidWriteTheRecordSaysHowFarTheWriteGot) {
  const std::string path = dir + "/LONG.OBJ";
  std::string bytes(256, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  std::ofstream(path, std::ios::binary) << bytes;
  std::mt19937 random(27);
  std::optional<burntest::SimProcess> sim;
  sim.emplace(std::vector<std::string>{"--power-on-ms", "0"});
  ASSERT_TRUE(sim->started());
  const std::string dump = sim->dir + "/prom.bin";
  const pid_t pid = StartBurnunit(sim->socket, path, dir + "/run.log");
  // Killed once the record says a few blocks are in, at an instant between two updates.
  const auto verified = [](const std::string& lastBlock) {
    const std::size_t open = lastBlock.find('(');
    return open == std::string::npos ? -1 : std::atoi(lastBlock.c_str() + open + 1);
  };
  std::string said;
  for (int i = 0; i < 1000 && verified(said) < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto h = open()->history({});
    said = h.empty() ? "" : h[0].lastBlock;
  }
  ASSERT_GE(verified(said), 6) << "the record follows the write: " << said;
  ASSERT_LT(verified(said), 20) << said;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 600)(random)));
  ::kill(pid, SIGKILL);
  Wait(pid);
  sim->wait();  // it ends when the line closes, its PROM written
  std::ifstream held(dump, std::ios::binary);
  const std::string radio((std::istreambuf_iterator<char>(held)), {});
  ASSERT_GE(radio.size(), bytes.size()) << "the simulator's PROM at its end";
  sim.reset();
  // The blocks the radio holds: 0001H, 0003H-000AH, then one for each 8 bytes from 0008H on.
  int holds = 2;
  while (holds - 1 < 32 && radio.compare(8 * (holds - 1), 8, bytes, 8 * (holds - 1), 8) == 0) ++holds;
  auto l = open();
  l->markInterrupted(fp::ledger::HostName(), fp::ledger::NowMs());
  const auto all = l->history({});
  ASSERT_EQ(all.size(), 1u);
  const fp::ledger::Record& r = all[0];
  EXPECT_EQ(r.outcome, Outcome::Interrupted);
  const int recorded = verified(r.lastBlock);
  EXPECT_LE(recorded, holds) << r.lastBlock << ": never ahead of the radio";
  EXPECT_GE(recorded, holds - 4) << r.lastBlock << " while the radio holds " << holds << " blocks";
}

TEST_P(Programs, LoadlinkRecordsItsReadAndItsWriteWithTheBoxModel) {
  const std::string img = image();
  {
    linktest::PontoProcess box({});
    ASSERT_TRUE(box.started());
    const pid_t pid = Start("loadlink", "y n", box.socket, {"--other-radio", img}, dir + "/write.log");
    ASSERT_EQ(Wait(pid), 0) << Slurp(dir + "/write.log");
  }
  {
    linktest::PontoProcess box({});
    const pid_t pid = Start("loadlink", "y n", box.socket, {"--read", dir + "/RADIO.OBJ"}, dir + "/read.log");
    ASSERT_EQ(Wait(pid), 0) << Slurp(dir + "/read.log");
  }
  auto l = open();
  const auto all = l->history({});
  ASSERT_EQ(all.size(), 2u);
  const fp::ledger::Record &read = all[0], &write = all[1];
  EXPECT_EQ(write.program, "loadlink");
  EXPECT_EQ(write.kind, fp::ledger::Kind::Write);
  EXPECT_EQ(write.outcome, Outcome::Done) << write.reason;  // taken by the box, not read back
  EXPECT_EQ(write.device, "PONTO II");
  EXPECT_EQ(write.imageFile, img);
  const auto sent = l->image(write.writtenDigest);
  ASSERT_TRUE(sent);
  std::ifstream written(img, std::ios::binary);
  Bytes want((std::istreambuf_iterator<char>(written)), {});
  want.resize(2048, 0x00);
  EXPECT_EQ(*sent, want) << "the image as its file holds it (the radio's own bytes too), 00H after its 64 bytes";
  EXPECT_EQ(read.kind, fp::ledger::Kind::Read);
  EXPECT_EQ(read.outcome, Outcome::Done) << read.reason;
  std::ifstream f(dir + "/RADIO.OBJ", std::ios::binary);
  EXPECT_EQ(l->image(read.readDigest), Bytes((std::istreambuf_iterator<char>(f)), {}));
}

// A look-alike radio: the serial number differs only in its first character, which lies below
// the read of 07D0H. Refused without --other-radio; written with it, and recorded under the
// radio's serial number with the image's beside it.
TEST_P(Programs, LoadlinkComparesTheWholeSerialAndRecordsTheRadioWritten) {
  auto identity = [](char first) {
    Bytes b(2048, 0x00);
    const std::string fnr = std::string(1, first) + "89116M0001  ";
    std::copy(fnr.begin(), fnr.end(), b.begin() + 0x7CC);
    b[0x7DE] = 0x66;
    b[0x7DF] = 0x64;
    return b;
  };
  const std::string img = dir + "/F8911.OBJ", radio = dir + "/G8911.BIN";
  for (const auto& [path, bytes] : {std::pair{img, identity('F')}, std::pair{radio, identity('G')}})
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 2048);
  {
    linktest::PontoProcess box({"--prom", radio});
    ASSERT_TRUE(box.started());
    const pid_t pid = Start("loadlink", "y n", box.socket, {img}, dir + "/refused.log");
    EXPECT_EQ(Wait(pid), 4) << Slurp(dir + "/refused.log");
    EXPECT_NE(Slurp(dir + "/refused.log").find("another serial number"), std::string::npos) << Slurp(dir + "/refused.log");
  }
  {
    linktest::PontoProcess box({"--prom", radio});
    const pid_t pid = Start("loadlink", "y n", box.socket, {img, "--other-radio"}, dir + "/write.log");
    ASSERT_EQ(Wait(pid), 0) << Slurp(dir + "/write.log");
  }
  const auto all = open()->history({});
  ASSERT_EQ(all.size(), 2u);
  for (const fp::ledger::Record& r : all) {
    EXPECT_EQ(r.fnr, "G89116M0001") << r.reason;
    EXPECT_EQ(r.radioType, "66 64");
    EXPECT_EQ(r.imageFnr, "F89116M0001");
    EXPECT_EQ(r.imageType, "66 64");
  }
  EXPECT_EQ(all[1].outcome, Outcome::Failed);
}

INSTANTIATE_TEST_SUITE_P(Both, Programs, testing::Values(Backend::Sqlite, Backend::Postgres), Name);

}  // namespace
}  // namespace ledgertest
