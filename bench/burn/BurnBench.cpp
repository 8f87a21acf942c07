// Whole runs of burnunit against radiosim, which paces every byte to 9600 bit/s (11 bit
// times: about 1.146 ms) and sends what the bus promises and nothing more, each reported as a
// ratio to the floor of its protocol. The floor is the run's prescribed pauses, each counted
// once: 100 ms before the first key, 500 ms after the first frame, 50 ms before each of the
// two reads of C000H, 50 ms after raising DTR for every frame the program sends (from what the
// radio received); a write adds 100 ms before the writing, 30 ms before every pass of the block
// loop and 50 ms between writing a block and reading it back. The bytes on the wire add
// nothing: the longest exchange of a frame (a PROM read: the grant, the 9 bytes of the command,
// the acknowledgement, the 14 bytes of the answer and its acknowledgement, 26 bytes, about
// 30 ms) is over within the 50 ms that follow the raising of DTR.
// The radio is on and the service-mode question is answered Y. The runs:
//   BM_Burn2048At9600       the write of a 2048-byte image (--other-radio: the radio holds another)
//   BM_Read2048At9600       --read of the whole PROM
//   BM_ChangedOneChannel    --changed of an image that differs from the radio in one block
//
//   bin/bench_burn            (from the build folder; RZN_BIN_DIR picks another bin folder)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "testkit/SimProcess.h"

namespace {

enum class Shape { Write, Read, Changed };

// From what the radio received (its report) and the run's shape, in seconds.
double ProtocolFloor(const std::string& report, Shape shape) {
  int pcFrames = 0, writes = 0;
  static const std::regex frame("\\{\"type\": (\\d+), \"data\": \"([0-9A-F]*)\"\\}");
  for (std::sregex_iterator it(report.begin(), report.end(), frame), end; it != end; ++it) {
    ++pcFrames;
    if (std::string((*it)[2]).rfind("08", 0) == 0) ++writes;
  }
  const int typeReads = 2;  // the two reads of C000H
  double ms = 100 + 500 + 50.0 * typeReads + 50.0 * pcFrames;
  if (shape != Shape::Read && writes > 0) {
    // C001H and C003H go in one pass of the block loop when C001H is written.
    const int passes = shape == Shape::Write ? writes - 1 : writes;
    ms += 100 + 30.0 * passes + 50.0 * writes;
  }
  return ms / 1000.0;
}

std::string Pattern(std::size_t n, unsigned mul, unsigned shift) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * mul) >> shift);
  return s;
}

// One paced run of burnunit with the arguments against a radio holding `prom`, the image in
// TEMP.OBJ; the counters against the floor of its shape.
void PacedRun(benchmark::State& state, Shape shape, const std::vector<std::string>& args, const std::string& prom,
              const std::string& image) {
  char tmpl[] = "/tmp/bench-burn-XXXXXX";
  const std::string promDir = mkdtemp(tmpl);  // the radio's PROM file
  std::ofstream(promDir + "/radio.bin", std::ios::binary) << prom;
  burntest::SimProcess sim({"--power-on-ms", "0", "--pace", "--prom", promDir + "/radio.bin"});
  std::filesystem::remove_all(promDir);  // radiosim has read it
  if (!sim.started()) {
    state.SkipWithError("radiosim did not start");
    return;
  }
  std::ofstream(sim.dir + "/TEMP.OBJ", std::ios::binary) << image;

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
  const double floor = ProtocolFloor(sim.file("report.json"), shape);
  state.SetIterationTime(wall);
  state.counters["wall_s"] = wall;
  state.counters["floor_s"] = floor;
  state.counters["wall_over_floor"] = wall / floor;
  state.counters["cpu_s"] = r.cpuSeconds;
  state.counters["cpu_pct"] = 100.0 * r.cpuSeconds / wall;
}

std::string RadioProm() {
  std::string prom = Pattern(2048, 2654435761u, 11);
  prom[0] = 0;
  return prom;
}

void BM_Burn2048At9600(benchmark::State& state) {
  for (auto _ : state) PacedRun(state, Shape::Write, {"TEMP.OBJ", "--other-radio"}, RadioProm(), Pattern(2048, 13, 0));
}
void BM_Read2048At9600(benchmark::State& state) {
  for (auto _ : state) PacedRun(state, Shape::Read, {"--read", "RADIO.OBJ"}, RadioProm(), "");
}
void BM_ChangedOneChannel(benchmark::State& state) {
  std::string image = RadioProm();
  image[0x0131] = static_cast<char>(image[0x0131] ^ 0x01);  // one block of the channels
  for (auto _ : state) PacedRun(state, Shape::Changed, {"--changed", "TEMP.OBJ"}, RadioProm(), image);
}
BENCHMARK(BM_Burn2048At9600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Read2048At9600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ChangedOneChannel)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
