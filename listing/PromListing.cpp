// The PROM listing: the blocks of the image map's section table, each dumped as rows of 16 bytes.
#include <algorithm>
#include <string>

#include "listing/Listing.h"
#include "text/Convert.h"

namespace fp {
namespace {

constexpr std::size_t BytesPerRow = 16;
constexpr std::uint8_t NotWritten = 0xFF;  // a page that starts with FFH holds nothing

void DumpBlock(ListingWriter& out, const PromImage& image, const img::ListingBlock& block) {
  out.line(block.title);
  std::string row;
  const std::size_t end = std::min<std::size_t>(block.start + block.length, PromSize);
  for (std::size_t a = block.start; a < end; ++a) {
    if (a != block.start && a % BytesPerRow == 0) {
      out.line(row);
      row.clear();
    }
    row += HexByte(image.bytes[a]) + " ";
  }
  if (!row.empty()) out.line(row);
  out.line("");
  out.line("");
}

}  // namespace

Listing PromListing(const PromImage& image) {
  ListingWriter out;
  out.line("*** Promdata ***");
  out.line("");
  for (const auto& block : img::PromListingBlocks()) {
    if (block.onlyWhenUsed && image.get8(block.start) == NotWritten) continue;
    DumpBlock(out, image, block);
    if (block.pause) out.pause();
  }
  return out.take();
}

}  // namespace fp
