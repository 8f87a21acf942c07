// bench_ledger [--benchmark_filter=...]: what the ledger costs a transfer, and what history
// costs over a large ledger. The SQLite file lies in ./bench-ledger (the build folder's disk).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "ledger/Connection.h"
#include "ledger/Ledger.h"
#include "ledger/Process.h"
#include "ledger/Recorder.h"
#include "ledger/Sha256.h"

namespace {

using fp::ledger::Bytes;

constexpr int HistoryRecords = 100'000;

std::string Setting(bool postgres, const std::string& name) {
  if (postgres) {
    const char* url = std::getenv("RZN_BENCH_PG");
    return url ? url : "";
  }
  std::filesystem::create_directories("bench-ledger");
  return "bench-ledger/" + name + ".sqlite";
}

Bytes Image(std::uint32_t n) {
  Bytes b(2048);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 31 + n * 7 + (n >> 8)) & 0xFF);
  b[0x7CC] = static_cast<std::uint8_t>('A' + n % 26);
  b[0x7DE] = 0x66;
  b[0x7DF] = 0x64;
  return b;
}

// One write as burnunit records it: the record begun with its image (a new one each time),
// then completed with the image read back, each in its own synced transaction.
void RecordOneTransfer(benchmark::State& state, bool postgres) {
  const std::string setting = Setting(postgres, "record");
  if (setting.empty()) {
    state.SkipWithError("RZN_BENCH_PG is not set");
    return;
  }
  if (!postgres) std::filesystem::remove(setting);
  auto ledger = fp::ledger::OpenLedger(setting);
  std::uint32_t n = 0;
  for (auto _ : state) {
    const Bytes written = Image(++n), read = Image(n + 1'000'000);
    fp::ledger::Record r;
    r.kind = fp::ledger::Kind::Backup;
    r.startedMs = fp::ledger::NowMs();
    r.program = "burnunit";
    r.host = fp::ledger::HostName();
    r.process = fp::ledger::ProcessToken();
    r.writtenDigest = fp::ledger::Sha256Hex(written);
    fp::ledger::TakeIdentity(r, written);
    std::vector<Bytes> w{written};
    r.id = ledger->begin(r, w);
    r.endedMs = fp::ledger::NowMs();
    r.outcome = fp::ledger::Outcome::Verified;
    r.readDigest = fp::ledger::Sha256Hex(read);
    std::vector<Bytes> rd{read};
    ledger->complete(r, rd);
  }
}

// The whole Recorder, as a transfer program calls it: open, mark, begin; complete.
void RecorderBeginAndEnd(benchmark::State& state) {
  const std::string setting = Setting(false, "recorder");
  std::filesystem::remove(setting);
  ::setenv("RZN_LEDGER", setting.c_str(), 1);
  std::uint32_t n = 0;
  for (auto _ : state) {
    const Bytes written = Image(++n);
    fp::ledger::Recorder rec;
    fp::ledger::Start s;
    s.program = "burnunit";
    s.image = written;
    rec.begin(s, {});
    fp::ledger::End e;
    e.outcome = fp::ledger::Outcome::Verified;
    rec.end(e);
    if (!rec.recording()) state.SkipWithError("not recorded");
  }
}

// A ledger of 100 000 transfers (made once in one transaction, kept between runs).
std::unique_ptr<fp::ledger::Ledger> Large(bool postgres) {
  const std::string setting = Setting(postgres, "large");
  if (setting.empty()) return nullptr;
  auto ledger = fp::ledger::OpenLedger(setting);
  if (ledger->history({}).size() >= HistoryRecords) return ledger;
  auto c = postgres ? fp::ledger::OpenPostgres(setting) : fp::ledger::OpenSqlite(setting);
  const Bytes img = Image(1);
  const std::string digest = fp::ledger::Sha256Hex(img);
  c->beginWrite();
  c->run("INSERT INTO images (digest, size, bytes) VALUES ($1, $2, $3) ON CONFLICT (digest) DO NOTHING",
         {digest, std::int64_t{2048}, img});
  for (int i = 0; i < HistoryRecords; ++i) {
    const std::int64_t start = 1'700'000'000'000 + std::int64_t{i} * 60'000;
    c->run("INSERT INTO transfers (kind, started_ms, ended_ms, program, version, port, device, user_name, host,"
           " process, order_file, image_file, read_file, written_digest, radio_type, fnr, prod_year, prod_week,"
           " outcome, reason, last_block, duration_ms) VALUES ('write', $1, $2, $3, 'R8.0', '/dev/ttyUSB0',"
           " 'control box', 'service', $4, '- 1 1', '', $5, '', $6, '66 64', $7, 93, 7, $8, '', '', 47000)",
           {start, start + 47'000, std::string(i % 2 ? "burnunit" : "loadlink"), "bench-" + std::to_string(i % 12),
            "/data/F" + std::to_string(i) + ".OBJ", digest, "F" + std::to_string(i % 5000),
            std::string(i % 50 ? "verified" : "interrupted")});
  }
  c->commit();
  // As a ledger in use has it: its write-ahead log taken into the file (SQLite does so on its
  // own once the log passes 1000 pages; one transaction of 100 000 records leaves it whole).
  if (!postgres) c->run("PRAGMA wal_checkpoint(TRUNCATE)", {});
  return ledger;
}

void HistoryAll(benchmark::State& state, bool postgres) {
  auto ledger = Large(postgres);
  if (!ledger) {
    state.SkipWithError("RZN_BENCH_PG is not set");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ledger->history({}));
  state.counters["records"] = static_cast<double>(ledger->history({}).size());
}

// The same records handed one at a time, whole (as --json reads them) or only what a listing
// line shows (as promtool history --all reads them).
void HistoryAllOneAtATime(benchmark::State& state, bool postgres, bool lineOnly) {
  auto ledger = Large(postgres);
  if (!ledger) {
    state.SkipWithError("RZN_BENCH_PG is not set");
    return;
  }
  fp::ledger::Filter f;
  f.lineOnly = lineOnly;
  std::size_t n = 0;
  for (auto _ : state) {
    n = 0;
    ledger->each(f, [&](const fp::ledger::Record& r) { n += r.fnr.size() > 0; });
    benchmark::DoNotOptimize(n);
  }
  state.counters["records"] = static_cast<double>(n);
}

void HistoryOfOneRadio(benchmark::State& state, bool postgres) {
  auto ledger = Large(postgres);
  if (!ledger) {
    state.SkipWithError("RZN_BENCH_PG is not set");
    return;
  }
  fp::ledger::Filter f;
  f.fnr = "F1234";
  f.oldestFirst = true;
  for (auto _ : state) benchmark::DoNotOptimize(ledger->history(f));
}

BENCHMARK_CAPTURE(RecordOneTransfer, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordOneTransfer, postgresql, true)->Unit(benchmark::kMillisecond);
BENCHMARK(RecorderBeginAndEnd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAll, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAll, postgresql, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAllOneAtATime, sqlite, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAllOneAtATime, postgresql, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAllOneAtATime, sqlite_lines, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAllOneAtATime, postgresql_lines, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryOfOneRadio, sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryOfOneRadio, postgresql, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
