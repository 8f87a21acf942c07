// The fleet: promtool fleet make of 1000 rows (the whole program: table, orders, the parallel
// calculation, digests and fleet.json), and the station's own work per radio beside the
// transfer: finding the row, reading and checking the image by its digest, the differences
// in the order's terms, the table on the screen; and at a start, every row's state from a
// ledger of 1000 transfers.
//   BM_FleetMake1000      promtool fleet make, 1000 rows, into a fresh folder each time
//   BM_StationDecide      one radio's decision against a 1000-row fleet (its image's fields compared)
//   BM_StationTable       the 80 x 25 table of a 1000-row fleet
//   BM_StatesFromLedger   the states of 1000 rows from a ledger holding a write of each
//
//   bin/bench_fleet            (from the build folder; RZN_BIN_DIR picks another bin folder)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "fleet/Station.h"
#include "ledger/Sha256.h"
#include "testkit/FleetKit.h"

namespace {

constexpr int Rows = 1000;

struct Made {
  fleettest::Scratch scratch;
  fp::fleet::Fleet fleet;
  Made() {
    const rzntest::Result r = fleettest::MakeFleet(scratch.dir, "BIG", fleettest::Table(Rows));
    if (r.code != 0) throw std::runtime_error("fleet make failed: " + r.err);
    std::string why;
    fleet = *fp::fleet::LoadFleet(scratch.dir + "/BIG", why);
  }
};

Made& Fleet() {
  static Made m;
  return m;
}

void BM_FleetMake1000(benchmark::State& state) {
  fleettest::Scratch s;
  fleettest::Put(s.dir + "/BRIGADE.DTA", fleettest::Slurp(RZN_FLEET_TEMPLATE));
  fleettest::Put(s.dir + "/F.csv", fleettest::Table(Rows));
  int n = 0;
  for (auto _ : state) {
    const std::string out = "F" + std::to_string(n++);
    const rzntest::Result r = rzntest::RunProgram("promtool", s.dir, {"fleet", "make", "BRIGADE.DTA", "F.csv", "-o", out}, {});
    if (r.code != 0) state.SkipWithError(r.err.c_str());
    state.PauseTiming();
    std::filesystem::remove_all(s.dir + "/" + out);
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FleetMake1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StationDecide(benchmark::State& state) {
  Made& m = Fleet();
  fp::fleet::Station st(m.fleet, std::vector<fp::fleet::RowState>(m.fleet.rows.size()));
  // The radio: last year's image of row 500, another call telegram.
  const std::string path = m.scratch.dir + "/BIG/" + fleettest::Fnr(500).substr(4) + ".OBJ";
  std::string bytes = fleettest::Slurp(path);
  bytes[0x0300] = static_cast<char>(bytes[0x0300] ^ 0x11);
  std::vector<std::uint8_t> radio(bytes.begin(), bytes.end());
  const fp::fleet::StationQuestions ask{};
  for (auto _ : state) {
    const fp::fleet::Decision d = st.decide(radio, ask);
    if (!d.write) state.SkipWithError(d.reason.c_str());
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_StationDecide)->Unit(benchmark::kMicrosecond);

void BM_StationTable(benchmark::State& state) {
  Made& m = Fleet();
  std::vector<fp::fleet::RowState> states(m.fleet.rows.size());
  for (std::size_t i = 0; i < states.size() / 2; ++i) states[i] = {fp::fleet::State::Done, "", 14000, 0};
  for (auto _ : state) benchmark::DoNotOptimize(fp::fleet::StatusTable(m.fleet, states, 80, 25));
}
BENCHMARK(BM_StationTable)->Unit(benchmark::kMicrosecond);

void BM_StatesFromLedger(benchmark::State& state) {
  Made& m = Fleet();
  const std::string file = m.scratch.dir + "/ledger.sqlite";
  auto ledger = fp::ledger::OpenLedger(file);
  if (ledger->history({}).empty()) {
    for (const fp::fleet::FleetRow& row : m.fleet.rows) {
      const std::string s = fleettest::Slurp(m.fleet.dir + "/" + row.image);
      const fp::ledger::Bytes img(s.begin(), s.end());
      fp::ledger::Record r;
      r.program = "burnunit";
      r.imageFile = m.fleet.dir + "/" + row.image;
      fp::ledger::TakeIdentity(r, img);
      r.startedMs = fp::ledger::NowMs();
      r.writtenDigest = fp::ledger::Sha256Hex(img);
      r.id = ledger->begin(r, std::span<const fp::ledger::Bytes>(&img, 1));
      r.outcome = fp::ledger::Outcome::Verified;
      r.endedMs = r.startedMs + 14000;
      r.durationMs = 14000;
      ledger->complete(r, {});
    }
  }
  std::size_t done = 0;
  for (auto _ : state) {
    const auto states = fp::fleet::StatesOf(m.fleet, ledger.get());
    done = fp::fleet::CountStates(m.fleet, states).done;
  }
  if (done != m.fleet.rows.size()) state.SkipWithError("not every row done");
}
BENCHMARK(BM_StatesFromLedger)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
