// Whole runs of burnunit against radiosim, which paces every byte to 9600 bit/s (11 bit
// times: about 1.146 ms), each reported against the floor of its protocol:
//   pauses  the run's prescribed pauses: 100 ms before the first key, 500 ms after the first
//           frame, 50 ms before each of the two reads of C000H, 50 ms after raising DTR for
//           every frame the program sends; the write adds 100 ms before the writing, 30 ms
//           before every block and 50 ms between writing a block and reading it back; the
//           read (--read) adds 50 ms before every read of 8 bytes
//   wire    the wire time of every byte exchanged: each frame of the program with its grant
//           and acknowledgement (N + 5 bytes), each frame of the radio with the program's
//           acknowledgement (N + 4 bytes)
//   floor   pauses + wire
// The radio is on and the service-mode question is answered Y, so the run is the writing
// (BM_Burn2048At9600) or the reading of the whole PROM (BM_Read2048At9600).
//
//   bin/bench_burn            (from the build folder; RZN_BIN_DIR picks another bin folder)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "testkit/SimProcess.h"

namespace {

constexpr double CharSeconds = 11.0 / 9600.0;

struct Floor {
  double pauses = 0, wire = 0;
};

enum class Shape { Write, Read };

// From what the radio received (its report) and the run's shape.
Floor ProtocolFloor(const std::string& report, Shape shape) {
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
  const int typeReads = 2;  // the two reads of C000H before the writing or reading
  double ms = 100 + 500 + 50.0 * typeReads + 50.0 * pcFrames;
  if (shape == Shape::Write) {
    const int blocks = writes - 1;  // the first pass writes C001H and C003H
    ms += 100 + 30.0 * blocks + 50.0 * writes;
  } else {
    ms += 50.0 * (reads - typeReads);
  }
  Floor f;
  f.pauses = ms / 1000.0;
  f.wire = (pcBytes + radioBytes) * CharSeconds;
  return f;
}

// One paced run of burnunit with the arguments against a radio holding `prom`; the counters
// against the floor of its shape.
void PacedRun(benchmark::State& state, Shape shape, const std::vector<std::string>& args) {
  char tmpl[] = "/tmp/bench-burn-XXXXXX";
  const std::string promDir = mkdtemp(tmpl);  // the radio's PROM file
  std::string prom(2048, '\0');
  for (std::size_t i = 0; i < prom.size(); ++i) prom[i] = static_cast<char>((i * 2654435761u) >> 11);
  prom[0] = 0;
  std::ofstream(promDir + "/radio.bin", std::ios::binary) << prom;
  burntest::SimProcess sim({"--power-on-ms", "0", "--pace", "--prom", promDir + "/radio.bin"});
  std::filesystem::remove_all(promDir);  // radiosim has read it
  if (!sim.started()) {
    state.SkipWithError("radiosim did not start");
    return;
  }
  std::string img(2048, '\0');
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<char>(i * 13 + 1);
  std::ofstream(sim.dir + "/TEMP.OBJ", std::ios::binary) << img;

  const auto start = std::chrono::steady_clock::now();
  const burntest::Result r = burntest::RunBurnunit(
      sim.dir, args, {"RZN_SERIAL=unix:" + sim.socket, "RZN_HEADLESS=1", "RZN_KEYS=SPACE y CR"});
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sim.wait();
  if (r.code != 0) {
    state.SkipWithError(("the run did not end well: " + r.err).c_str());
    return;
  }
  if (shape == Shape::Read && sim.file("RADIO.OBJ") != prom) {
    state.SkipWithError("the file does not hold the radio's PROM");
    return;
  }
  const Floor f = ProtocolFloor(sim.file("report.json"), shape);
  state.SetIterationTime(wall);
  state.counters["wall_s"] = wall;
  state.counters["pauses_s"] = f.pauses;
  state.counters["wire_s"] = f.wire;
  state.counters["floor_s"] = f.pauses + f.wire;
  state.counters["wall_over_floor"] = wall / (f.pauses + f.wire);
  state.counters["wall_over_pauses_pct"] = 100.0 * (wall / f.pauses - 1.0);
  state.counters["cpu_s"] = r.cpuSeconds;
  state.counters["cpu_pct"] = 100.0 * r.cpuSeconds / wall;
}

void BM_Burn2048At9600(benchmark::State& state) {
  for (auto _ : state) PacedRun(state, Shape::Write, {});
}
void BM_Read2048At9600(benchmark::State& state) {
  for (auto _ : state) PacedRun(state, Shape::Read, {"--read", "RADIO.OBJ"});
}
BENCHMARK(BM_Burn2048At9600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Read2048At9600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
