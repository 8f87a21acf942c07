/*
 * Collects listing lines cut to ListingWidth; a pause is a blank line with its flag set.
 */
#include "listing/Listing.h"

#include <algorithm>

namespace fp {

void ListingWriter::line(std::string_view text) {
  lines_.push_back({std::string(text.substr(0, std::min(text.size(), ListingWidth))), false});
}

void ListingWriter::pause() {
  line(" ");
  lines_.back().pause = true;
}

}  // namespace fp
