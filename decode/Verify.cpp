// The decoder's check of itself: the order found is written as an order file, read back as
// fieldprg reads it and computed with the setup found; every run of bytes that differs from
// the image, within one section, is a finding.
#include "orderdata/OrderFile.h"
#include "promcalc/PromCalculation.h"
#include "decode/DecodeWork.h"

namespace fp::dec {

namespace {

// Keeps the calculation's messages and answers the self-quieting question as the image did.
class Recorder : public Reporter {
 public:
  Recorder(char crystal, std::vector<std::string>& messages) : crystal_(crystal), messages_(messages) {}
  void clearScreen() override {}
  void write(std::string_view) override {}
  void line(std::string_view) override {}
  void status(std::string_view) override {}
  char ask(std::string_view message) override {
    messages_.emplace_back(message);
    return ' ';
  }
  Crystal askCrystal(std::string_view, const Place&) override {
    return crystal_ == 'A' ? Crystal::Alternative : Crystal::Standard;
  }
  void valuErr() override { messages_.emplace_back("ValuErr: a number of the order does not convert"); }

 private:
  char crystal_;
  std::vector<std::string>& messages_;
};

// The last offset of the section `offset` lies in.
std::size_t SectionEnd(std::size_t offset) {
  const img::Section* s = img::SectionOf(offset);
  return s ? s->last : PromSize - 1;
}

}  // namespace

void VerifyDecoded(DecodeWork& w) {
  OrderRecord again;
  LoadDefaults(again, w.out.setup.prod);
  ReadOrderText(OrderFileText(w.order, "DECODED"), again);
  PromImage computed;
  Recorder out(w.out.setup.crystal, w.out.messages);
  PromCalculation(again, w.out.setup.prod, computed, out);

  bool differs = false;
  const auto same = [&](std::size_t i) {
    if (w.out.source == ImageSource::Radio)
      for (std::uint16_t own : RadioOwnBytes)
        if (i == own) return true;
    return computed.bytes[i] == w.image.bytes[i];
  };
  for (std::size_t i = 0; i < PromSize;) {
    if (same(i)) {
      ++i;
      continue;
    }
    const std::size_t first = i, last = SectionEnd(i);
    while (i <= last && !same(i)) ++i;
    std::string what = first + 1 == i
        ? "the decoded order computes " + HexText(computed.bytes[first]) + " here, the image holds " + HexText(w.image.bytes[first])
        : "the decoded order computes " + Whole(static_cast<long>(i - first)) + " other bytes here";
    w.Finding(first, i - 1, what);
    differs = true;
  }
  // Every byte came back: what the decoding steps doubted was no loss.
  if (!differs) w.out.findings.clear();
}

}  // namespace fp::dec

namespace fp {

DecodedImage DecodeImage(const PromImage& image, ImageSource source) {
  DecodedImage out;
  out.source = source;
  LoadDefaults(out.order, ProductionData{});
  dec::DecodeWork w(image, out);
  dec::DecodeManufacture(w);
  dec::DecodeGeneral(w);
  dec::DecodeChannels(w);
  dec::DecodeChannelGuard(w);
  dec::DecodeTelegrams(w);
  dec::VerifyDecoded(w);
  std::stable_sort(out.findings.begin(), out.findings.end(),
                   [](const DecodeFinding& a, const DecodeFinding& b) { return a.first < b.first; });
  return out;
}

}  // namespace fp
