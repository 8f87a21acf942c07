// A whole 2048-byte run of burnunit against radiosim, which paces every byte to 9600 bit/s
// (11 bit times: about 1.146 ms). Reported against the protocol's floor:
//   pauses  the run's prescribed pauses: 100 ms before the first key, 500 ms after the first
//           frame, 50 ms before each of the two reads of C000H, 100 ms before the writing,
//           50 ms after raising DTR for every frame the program sends, 30 ms before every
//           block, 50 ms between writing a block and reading it back
//   wire    the wire time of every byte exchanged: each frame of the program with its grant
//           and acknowledgement (N + 5 bytes), each frame of the radio with the program's
//           acknowledgement (N + 4 bytes)
//   floor   pauses + wire
// The radio is on and the service-mode question is answered Y, so the run is the writing.
//
//   bin/bench_burn            (from the build folder; RZN_BIN_DIR picks another bin folder)
#include <benchmark/benchmark.h>

#include <chrono>
#include <regex>

#include "tests/burn/SimProcess.h"

namespace {

constexpr double CharSeconds = 11.0 / 9600.0;

struct Floor {
  double pauses = 0, wire = 0;
};

// From what the radio received (its report) and the run's shape.
Floor ProtocolFloor(const std::string& report) {
  int pcFrames = 0, pcBytes = 0, writes = 0, reads = 0;
  static const std::regex frame("\\{\"type\": (\\d+), \"data\": \"([0-9A-F]*)\"\\}");
  for (std::sregex_iterator it(report.begin(), report.end(), frame), end; it != end; ++it) {
    const std::string data = (*it)[2];
    const int n = static_cast<int>(data.size() / 2);
    ++pcFrames;
    pcBytes += n + 5;
    if (data.rfind("08", 0) == 0) ++writes;
    if (data.rfind("07", 0) == 0) ++reads;
  }
  const int radioBytes = reads * (11 + 4);
  const int blocks = writes - 1;  // the first pass writes C001H and C003H
  Floor f;
  f.pauses = (100 + 500 + 50 + 50 + 100 + 50.0 * pcFrames + 30.0 * blocks + 50.0 * writes) / 1000.0;
  f.wire = (pcBytes + radioBytes) * CharSeconds;
  return f;
}

void BM_Burn2048At9600(benchmark::State& state) {
  for (auto _ : state) {
    burntest::SimProcess sim({"--power-on-ms", "0", "--pace"});
    if (!sim.started()) {
      state.SkipWithError("radiosim did not start");
      return;
    }
    std::string img(2048, '\0');
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<char>(i * 13 + 1);
    std::ofstream(sim.dir + "/TEMP.OBJ", std::ios::binary) << img;

    const auto start = std::chrono::steady_clock::now();
    const burntest::Result r =
        burntest::RunBurnunit(sim.dir, {}, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sim.wait();
    if (r.code != 0) {
      state.SkipWithError(("the run did not end verified: " + r.err).c_str());
      return;
    }
    const Floor f = ProtocolFloor(sim.file("report.json"));
    state.SetIterationTime(wall);
    state.counters["wall_s"] = wall;
    state.counters["pauses_s"] = f.pauses;
    state.counters["wire_s"] = f.wire;
    state.counters["floor_s"] = f.pauses + f.wire;
    state.counters["wall_over_floor_pct"] = 100.0 * (wall / (f.pauses + f.wire) - 1.0);
    state.counters["wall_over_pauses_pct"] = 100.0 * (wall / f.pauses - 1.0);
    state.counters["cpu_s"] = r.cpuSeconds;
    state.counters["cpu_pct"] = 100.0 * r.cpuSeconds / wall;
  }
}
BENCHMARK(BM_Burn2048At9600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
