// Fuzz target of the PROM calculation behind the order file reader: any order file computes
// without a fault and without a write outside the image (the image lives alone on the heap,
// so a byte written past its end meets the sanitizer), to an image whose 8-bit sum is zero;
// the same file computes to the same image a second time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "orderdata/OrderFile.h"
#include "promcalc/PromCalculation.h"

namespace {

using namespace fp;

// Goes on at every message; the crystal question is answered with `key`.
class Answering : public Reporter {
 public:
  explicit Answering(char key) : key_(key) {}
  void clearScreen() override {}
  void write(std::string_view) override {}
  void line(std::string_view) override {}
  void status(std::string_view) override {}
  char ask(std::string_view) override { return key_; }

 private:
  char key_;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "PROM calculation: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static OrderRecord order, again;  // 47 kB each: kept off the stack
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ProductionData prod;
  // Odd-sized inputs take the alternative crystal when the radio would quiet itself.
  Answering out(size % 2 ? 'A' : 'S');

  order = OrderRecord{};
  ReadOrderText(bytes, order);
  auto image = std::make_unique<PromImage>();
  PromCalculation(order, prod, *image, out);
  if (image->sum() != 0) Fail("the image does not sum to zero");

  again = OrderRecord{};
  ReadOrderText(bytes, again);
  auto second = std::make_unique<PromImage>();
  second->bytes.fill(0x00);  // nothing of an earlier image may survive a calculation
  PromCalculation(again, prod, *second, out);
  if (!(*image == *second)) Fail("the same order file computes to another image");
  return 0;
}
