// Images per second of the decoder (the decoding and its check by computing the image again),
// by the number of channels and personalities, and for damaged images (random bytes).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "testkit/OrderMix.h"
#include "decode/Decoder.h"
#include "promcalc/PromCalculation.h"

namespace {

// Images of the mix, computed once before the timing.
std::vector<fp::PromImage> MixImages(int channels, int personalities) {
  std::vector<fp::PromImage> images(100);
  fp::QuietReporter out;
  for (unsigned i = 0; i < images.size(); ++i) {
    fp::OrderRecord order = bench::MakeOrder(channels, personalities, i);
    fp::PromCalculation(order, fp::ProductionData{}, images[i], out);
  }
  return images;
}

void BM_DecodeImage(benchmark::State& state) {
  const auto images = MixImages(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t i = 0;
  for (auto _ : state) {
    auto decoded = fp::DecodeImage(images[i++ % images.size()]);
    benchmark::DoNotOptimize(decoded.findings.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeImage)->ArgNames({"channels", "personalities"})->ArgsProduct({{1, 10, 50, 99}, {1, 4}});

void BM_DecodeRandomBytes(benchmark::State& state) {
  std::mt19937 rng(21);
  std::vector<fp::PromImage> images(20);
  for (auto& image : images)
    for (auto& b : image.bytes) b = static_cast<std::uint8_t>(rng());
  std::size_t i = 0;
  for (auto _ : state) {
    auto decoded = fp::DecodeImage(images[i++ % images.size()]);
    benchmark::DoNotOptimize(decoded.findings.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeRandomBytes);

}  // namespace

BENCHMARK_MAIN();
