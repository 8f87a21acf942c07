// The PROM listing: the blocks of the image map's section table, each dumped as rows of 16 bytes.
#include <algorithm>
#include <string>

#include "listing/Listing.h"
#include "text/Convert.h"

namespace fp {
namespace {

constexpr std::size_t BytesPerRow = 16;
constexpr std::uint8_t NotWritten = 0xFF;  // a page that starts with FFH holds nothing

void DumpBlock(ListingWriter& out, const PromImage& image, const img::ListingBlock& block,
               const RowNotes& notes) {
  out.line(block.title);
  std::string row;
  std::size_t rowStart = block.start;
  auto endRow = [&](std::size_t next) {
    out.line(row);
    if (notes)
      for (const std::string& n : notes(rowStart, next - rowStart)) out.line(n);
    row.clear();
    rowStart = next;
  };
  const std::size_t end = std::min<std::size_t>(block.start + block.length, PromSize);
  for (std::size_t a = block.start; a < end; ++a) {
    if (a != block.start && a % BytesPerRow == 0) endRow(a);
    row += HexByte(image.bytes[a]) + " ";
  }
  if (!row.empty()) endRow(end);
  out.line("");
  out.line("");
}

}  // namespace

Listing PromListing(const PromImage& image) { return PromListing(image, nullptr); }

Listing PromListing(const PromImage& image, const RowNotes& notes) {
  ListingWriter out;
  out.line("*** Promdata ***");
  out.line("");
  for (const auto& block : img::PromListingBlocks()) {
    if (block.onlyWhenUsed && image.get8(block.start) == NotWritten) continue;
    DumpBlock(out, image, block, notes);
    if (block.pause) out.pause();
  }
  return out.take();
}

}  // namespace fp
