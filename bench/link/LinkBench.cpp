// Whole loadlink runs against pontosim pacing every byte at 2400 bit/s, both ways: a write of
// the 128 records, and a read of the whole PROM in 128 reads of 16 bytes (--read), against a
// box that sends exactly the 16 pairs and blanks of an answer (and, for comparison, one that
// adds CR LF ">"). Wall time against the floor, and the CPU time of loadlink's side.
//
// The floor comes from the protocol, not from what crossed the line: every character the
// protocol has sent and answered takes its wire time (11 bits at 2400 bit/s, 4.58 ms), plus the
// pauses that cannot overlap the wire: 25 hundredths before the "2" of the initialisation; for
// the write also 10 hundredths after the header answer and 5 ms after every record. The 3 ms pause after each character sent lies inside that
// character's own wire time.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DRZN_BENCH=ON
//   cmake --build build-bench -j4 --target bench_link pontosim && build-bench/bin/bench_link
//   (RZN_BIN_DIR picks another folder for pontosim; by default the benchmark's own)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "testkit/PontoProcess.h"
#include "testkit/RunFixture.h"

namespace {

// Counts the characters that cross the line.
class CountingLine : public plat::SerialLine {
 public:
  CountingLine(std::unique_ptr<plat::SerialLine> line, long& sent, long& received)
      : line_(std::move(line)), sent_(sent), received_(received) {}
  bool setLine(std::uint8_t p) override { return line_->setLine(p); }
  bool write(const std::uint8_t* d, std::size_t n) override {
    sent_ += static_cast<long>(n);
    return line_->write(d, n);
  }
  int read(int t) override {
    const int b = line_->read(t);
    if (b >= 0) ++received_;
    return b;
  }
  bool dataReady() override { return line_->dataReady(); }
  bool txEmpty() override { return line_->txEmpty(); }
  bool setModemControl(std::uint8_t m) override { return line_->setModemControl(m); }
  std::uint8_t modemStatus() override { return line_->modemStatus(); }
  bool waitEvent(int t) override { return line_->waitEvent(t); }
  bool lost() const override { return line_->lost(); }
  std::string error() const override { return line_->error(); }

 private:
  std::unique_ptr<plat::SerialLine> line_;
  long& sent_;
  long& received_;
};

double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One whole run of loadlink (in this process, its screen in memory) against pontosim pacing
// its bytes at 2400 bit/s on PONTO III's line; the figures as counters of the state.
void WholeRun(benchmark::State& state, const std::vector<std::string>& args, double floor,
              const std::vector<std::string>& box = {}) {
  if (!std::getenv("RZN_BIN_DIR")) ::setenv("RZN_BIN_DIR", plat::ProgramDirectory().c_str(), 1);
  for (auto _ : state) {
    std::vector<std::string> options{"--pace", "--model", "III", "--header", "00FFFFFFFF"};  // a blank radio
    options.insert(options.end(), box.begin(), box.end());
    linktest::PontoProcess ponto(options);
    if (!ponto.started()) {
      state.SkipWithError("pontosim did not start");
      return;
    }
    long sent = 0, received = 0;
    linktest::StagedKeys keys;
    plat::RealClock clock;
    plat::RecordingSpeaker speaker;
    plat::Machine machine{keys, clock, speaker};
    con::Console console{machine};
    con::ComPorts com{console, [&](int port) -> plat::OpenResult {
                        if (port != 0) return {nullptr, "COM2 is not used here"};
                        plat::OpenResult r = plat::OpenSerialLine("unix:" + ponto.socket);
                        if (r.line) r.line = std::make_unique<CountingLine>(std::move(r.line), sent, received);
                        return r;
                      }};
    loadlink::LoadLink ll;
    linktest::TempDir dir;
    std::vector<std::string> argv{"loadlink"};
    for (const std::string& a : args) argv.push_back(a == "IMAGE" ? dir.write("IMAGE.OBJ", linktest::PatternImage())
                                                     : a == "FILE" ? (dir.path / "RADIO.obj").string()
                                                                   : a);
    keys.keys("ny").whenAsked();
    loadlink::LinkRun run(ll, console, com);

    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int code = run.main(argv);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    state.SetIterationTime(wall);
    if (code != 0) {
      state.SkipWithError(("the run failed: " + ll.endText).c_str());
      return;
    }
    state.counters["chars_sent"] = static_cast<double>(sent);
    state.counters["chars_received"] = static_cast<double>(received);
    state.counters["floor_s"] = floor;
    state.counters["wall_s"] = wall;
    state.counters["wall_per_floor"] = wall / floor;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
  }
}

using L = loadlink::LinkRun;
constexpr auto Model = fp::xfer::PontoModel::PontoIII;

// The write's floor: the initialisation, the header read and the identity's two reads (as a
// read of the whole PROM has them, per read), the 128 records each answered by ">", and the pauses.
double WriteFloor() {
  const double charS = static_cast<double>(plat::DecodeLineParams(fp::xfer::LineOf(Model)).charMicros()) / 1e6;
  const double perRead = (loadlink::ReadFloorSeconds(Model) - L::BeforeTwo / 100.0 - 11 * charS) / loadlink::box::ReadBlocks;
  const std::vector<std::uint8_t> img = linktest::PatternImage();
  std::array<std::uint8_t, fp::PromSize> image{};
  std::copy(img.begin(), img.end(), image.begin());
  long recordChars = 0;
  for (int k = 0; k < loadlink::box::Records; ++k) recordChars += static_cast<long>(loadlink::WriteRecord(image, k).size()) + 1;
  const double pauses = L::BeforeTwo / 100.0 + L::AfterHeader / 100.0 + loadlink::box::Records * L::RecordPauseMs / 1000.0;
  return 11 * charS + 3 * perRead + static_cast<double>(recordChars) * charS + pauses;
}

void WholeWriteAt2400(benchmark::State& state) { WholeRun(state, {"IMAGE"}, WriteFloor()); }
void WholeReadAt2400(benchmark::State& state) { WholeRun(state, {"--read", "FILE"}, loadlink::ReadFloorSeconds(Model)); }
void WholeReadAt2400LineEnd(benchmark::State& state) {
  WholeRun(state, {"--read", "FILE"}, loadlink::ReadFloorSeconds(Model), {"--line-end"});
}
BENCHMARK(WholeWriteAt2400)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(WholeReadAt2400)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(WholeReadAt2400LineEnd)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
