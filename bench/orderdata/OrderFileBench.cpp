// Speed of the order file: writing a full order, reading it back, and reading a large file of
// garbage lines (which the reader takes in constant memory).
#include <benchmark/benchmark.h>

#include <string>

#include "orderdata/OrderFile.h"

namespace {

using namespace fp;

// Times the order file's text form in memory, with no disk access. A filled order is built once
// and formatted on every pass, or formatted once before the timing and then parsed on every pass.
// Both reading benchmarks parse into one record that lives across the passes, and report bytes per
// second.
OrderRecord BusyOrder() {
  OrderRecord o;
  // Channels are numbered from 1, so the last one is ChannelCount itself.
  for (int i = 1; i <= ChannelCount; ++i) {
    o.Channel(i).CHF = std::to_string(i);
    o.Channel(i).TXF = o.Channel(i).RXF = 450.125 + FrequencyOffset;
  }
  for (SpsSlot& p : o.Sps) {
    p.SPS = "Y";
    for (Telegram& t : p.Tel) {
      for (auto& d : t.Dig) d = "1E";
      t.Fol1 = "STF";
      t.Fol2 = "TTF";
    }
  }
  return o;
}

void BM_WriteOrder(benchmark::State& state) {
  const OrderRecord o = BusyOrder();
  for (auto _ : state) benchmark::DoNotOptimize(OrderFileText(o, "BENCH"));
}
BENCHMARK(BM_WriteOrder);

void BM_ReadOrder(benchmark::State& state) {
  const std::string text = OrderFileText(BusyOrder(), "BENCH");
  OrderRecord o;
  for (auto _ : state) benchmark::DoNotOptimize(ReadOrderText(text, o));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadOrder);

void BM_ReadLargeFile(benchmark::State& state) {
  std::string big;
  // One piece is 37 + 301 = 338 bytes, so 147929 pieces make 50,000,002 bytes, the first size to
  // reach 50 million.
  const std::string line = "CHF=1,TXF=450.000000,RXF=450.000000\r\n" + std::string(300, 'x') + "\n";
  while (big.size() < 50u * 1000 * 1000) big += line;
  OrderRecord o;
  for (auto _ : state) benchmark::DoNotOptimize(ReadOrderText(big, o));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big.size()));
}
BENCHMARK(BM_ReadLargeFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
