// Orders per second of the PROM calculation, and how the time grows with the number of
// channels and of personalities.
#include <benchmark/benchmark.h>

#include "testkit/OrderMix.h"
#include "promcalc/PromCalculation.h"

namespace {

// Messages are counted, not shown; every question answered with a blank.
struct SilentReporter : fp::Reporter {
  void clearScreen() override {}
  void write(std::string_view) override {}
  void line(std::string_view) override {}
  void status(std::string_view) override {}
  char ask(std::string_view) override { return ' '; }
};

void BM_PromCalculation(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const int personalities = static_cast<int>(state.range(1));
  fp::ProductionData prod;
  SilentReporter out;
  unsigned seed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fp::OrderRecord order = bench::MakeOrder(channels, personalities, seed++ % 1000);
    fp::PromImage image;
    state.ResumeTiming();
    fp::PromCalculation(order, prod, image, out);
    benchmark::DoNotOptimize(image.bytes.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PromCalculation)
    ->ArgNames({"channels", "personalities"})
    ->ArgsProduct({{1, 10, 50, 99}, {1, 4}});

}  // namespace

BENCHMARK_MAIN();
