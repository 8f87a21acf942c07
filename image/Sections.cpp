// The sections of the image: which one holds an offset, and the blocks of the promdata listing.
#include <algorithm>
#include <cstdio>

#include "image/PromImage.h"

namespace fp::img {

namespace {
constexpr std::uint16_t ListingPage = 0x100;
}

const Section* SectionOf(std::size_t offset) {
  for (const auto& sec : Sections)
    if (offset >= sec.start && offset <= sec.last) return &sec;
  return nullptr;
}

std::string SectionPlace(std::size_t offset) {
  const Section* sec = SectionOf(offset);
  if (!sec) return "?";
  char buf[16];
  std::snprintf(buf, sizeof buf, "+%04XH", static_cast<unsigned>(offset - sec->start) & 0xFFFF);
  return std::string(sec->name) + buf;
}

std::vector<ListingBlock> PromListingBlocks() {
  std::vector<const Section*> listed;
  for (const auto& sec : Sections)
    if (sec.listOrder >= 0) listed.push_back(&sec);
  std::sort(listed.begin(), listed.end(),
            [](const Section* a, const Section* b) { return a->listOrder < b->listOrder; });

  std::vector<ListingBlock> blocks;
  for (const Section* sec : listed) {
    // The end: the start of the next section in address order that has a heading.
    std::size_t end = PromSize;
    for (const auto& next : Sections)
      if (next.start > sec->start && next.listOrder >= 0) {
        end = next.start;
        break;
      }
    std::size_t at = sec->start;
    bool first = true;
    while (at < end) {
      const std::size_t pageEnd = std::min<std::size_t>(end, (at / ListingPage + 1) * ListingPage);
      blocks.push_back({first ? sec->listTitle : std::string_view{}, static_cast<std::uint16_t>(at),
                        static_cast<std::uint16_t>(pageEnd - at), sec->listPause, !first});
      at = pageEnd;
      first = false;
    }
  }
  return blocks;
}

}  // namespace fp::img
