// Step 9 of the calculation: the BAK table (06C0H-06DFH), the manufacture section
// (07C0H-07FFH). The checksum at 0002H, the last write of the calculation, follows right
// after this step (PromCalculation).
#include <array>
#include <cstddef>
#include <string_view>

#include "codec/General.h"
#include "promcalc/Steps.h"

namespace fp {

namespace {

constexpr std::array<std::uint8_t, img::bak::Size> BakTable = {
    0x38, 0x9F, 0x9F, 0x38, 0x3B, 0x38, 0xB3, 0x38, 0x38, 0xB9, 0x38, 0x38, 0x38, 0x38, 0x38, 0xBA,
    0x38, 0xAF, 0xAF, 0x38, 0x3B, 0x38, 0xB3, 0x38, 0x38, 0xB9, 0x38, 0x38, 0x38, 0x38, 0x38, 0xBA};

constexpr std::string_view ManufactureCode = "19K300827---";

// A text of the order in a field of `size` characters; a shorter text is filled with blanks.
template <std::size_t N>
void PutText(PromImage& image, std::size_t at, std::size_t size, const LString<N>& text) {
  for (std::size_t i = 0; i < size; ++i) image.set8(at + i, static_cast<std::uint8_t>(text[i]));
}

}  // namespace

void CalcBakIdMfg(CalcContext& ctx) {
  PromImage& image = ctx.prom;
  ctx.out.line("- BAK/ID/MFG-QC-SERVICE");
  image.copy(img::bak::Table, BakTable);

  for (std::size_t i = 0; i < img::mfg::CodeSize; ++i)
    image.set8(img::mfg::Code + i, static_cast<std::uint8_t>(ManufactureCode[i]));
  PutText(image, img::mfg::SerialNo, img::mfg::SerialNoSize, ctx.order.Fnr);
  image.set8(img::mfg::Year, EncodeBcdPair(ctx.prod.ProdYear[0], ctx.prod.ProdYear[1]));
  image.set8(img::mfg::Week, EncodeBcdPair(ctx.prod.ProdWeek[0], ctx.prod.ProdWeek[1]));
  const auto type = EncodeTypeDigits(ctx.order.TYP.view());
  image.set8(img::mfg::Type1, type[0]);
  image.set8(img::mfg::Type2, type[1]);
  PutText(image, img::mfg::TextLine, img::mfg::TextLineSize, ctx.prod.PromTextLine);

}

}  // namespace fp
