// Fuzz target of the image decoder: any image (a damaged one, a hand-made one, bytes of a
// radio) decodes without a fault, within bounds, and when the decoder calls its order exact,
// that order's file computes the image byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "decode/Decoder.h"
#include "image/ImageFile.h"
#include "orderdata/OrderFile.h"
#include "promcalc/PromCalculation.h"

using namespace fp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = std::make_unique<PromImage>();
  LoadImageFileBytes(std::span<const std::uint8_t>(data, size), *image);
  auto decoded = std::make_unique<DecodedImage>(DecodeImage(*image));
  for (const auto& f : decoded->findings)
    if (f.first > f.last || f.last >= PromSize) std::abort();
  if (!decoded->exact()) return 0;

  auto again = std::make_unique<OrderRecord>();
  LoadDefaults(*again, decoded->setup.prod);
  ReadOrderText(OrderFileText(decoded->order, "FUZZ"), *again);
  auto computed = std::make_unique<PromImage>();
  QuietReporter out(decoded->setup.crystal);
  PromCalculation(*again, decoded->setup.prod, *computed, out);
  if (!(*computed == *image)) {
    std::fprintf(stderr, "decoder: an order called exact computes another image\n");
    std::abort();
  }
  return 0;
}
