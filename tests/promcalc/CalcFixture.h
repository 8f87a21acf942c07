// Small helpers for the calculation tests: orders with channels, byte runs of an image.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"
#include "image/PromImage.h"
#include "promcalc/Reporter.h"
#include "promcalc/Steps.h"

namespace fp::test {

using ByteRun = std::vector<std::uint8_t>;

inline ByteRun At(const PromImage& image, std::size_t offset, std::size_t count) {
  return ByteRun(image.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 image.bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// Puts channel slot `no` into use with the frequencies as typed (stored with the 0.1 Hz).
inline ChannelSlot& SetChannel(OrderRecord& o, int no, std::string_view chf, double rxEntered,
                               double txEntered) {
  ChannelSlot& c = o.Channel(no);
  c.CHF = chf;
  c.RXF = rxEntered + FrequencyOffset;
  c.TXF = txEntered + FrequencyOffset;
  return c;
}

// An order of the given type ("RZN6114S25CxL") with one channel on rx/tx (MHz, as typed).
inline OrderRecord OneChannelOrder(std::string_view typ, double rx, double tx) {
  OrderRecord o;
  o.TYP = typ;
  SetChannel(o, 1, "1", rx, tx);
  return o;
}

// Runs only the channel step on an image cleared to FFH, as the calculation would.
struct ChannelRun {
  explicit ChannelRun(OrderRecord o, std::string_view answers = "")
      : order(std::move(o)), out(answers), ctx(order, prod, image, out) {
    CalcChannels(ctx);
  }
  OrderRecord order;
  ProductionData prod;
  PromImage image;
  RecordingReporter out;
  CalcContext ctx;

  ByteRun synth(int t) const { return At(image, img::synth::Entry(t), img::synth::EntrySize); }
  ByteRun entry(int c) const { return At(image, img::chan::Entry(c), img::chan::EntrySize); }
};

}  // namespace fp::test
