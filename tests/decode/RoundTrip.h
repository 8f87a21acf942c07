// The round trip of the decoder: an order computed, its image decoded, the decoded order
// written as an order file, read back and computed again with the setup the image gave.
#pragma once

#include <string>

#include "decode/Decoder.h"
#include "orderdata/OrderFile.h"
#include "promcalc/PromCalculation.h"

namespace fp::test {

struct RoundTripResult {
  PromImage image;     // computed from the order
  PromImage again;     // computed from the decoded order
  DecodedImage decoded;
  int messages = 0;    // messages of the first calculation (the crystal question aside)
};

inline RoundTripResult RoundTrip(OrderRecord order, const ProductionData& prod, char crystal) {
  RoundTripResult r;
  QuietReporter first(crystal);
  PromCalculation(order, prod, r.image, first);
  r.messages = first.messages;
  r.decoded = DecodeImage(r.image);
  OrderRecord back;
  LoadDefaults(back, r.decoded.setup.prod);
  ReadOrderText(OrderFileText(r.decoded.order, "DECODED"), back);
  QuietReporter second(r.decoded.setup.crystal);
  PromCalculation(back, r.decoded.setup.prod, r.again, second);
  return r;
}

}  // namespace fp::test
