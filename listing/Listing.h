// The listings of the order and of the PROM image as lines of text, exactly as they are printed
// or shown. Where the listing stops on the screen ("Continue?   (Yes/Menu)") a line says so;
// asking, the printer and the screen belong to the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/PromImage.h"
#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"

namespace fp {

// A listing line holds at most 80 characters, the width of the screen and of the printer.
constexpr std::size_t ListingWidth = 80;

struct ListingLine {
  std::string text;    // code page 437
  bool pause = false;  // the listing stops after this line on the screen; on the printer it runs on
};
using Listing = std::vector<ListingLine>;

// The order listing differs between the two: the printer gets the date, the screen stops more
// often (every 18 channels, after a personality's head) and ends with one more empty line.
enum class ListingMedium { Printer, Screen };

Listing OrderListing(const OrderRecord& order, const ProductionData& prod, ListingMedium medium);
// The PROM listing, the same on the printer and the screen: the blocks of the image map's
// section table, each a title and rows of 16 bytes in hex.
Listing PromListing(const PromImage& image);
// The same with lines of notes after each row: `notes` gives them for the row's offsets
// [first, first + count) (promtool list image --decoded: the decoded meaning of the bytes).
using RowNotes = std::function<std::vector<std::string>(std::size_t first, std::size_t count)>;
Listing PromListing(const PromImage& image, const RowNotes& notes);

// Collects the lines of a listing, each cut to the listing width.
class ListingWriter {
 public:
  void line(std::string_view text);
  // A blank line where the screen stops.
  void pause();
  Listing take() { return std::move(lines_); }

 private:
  Listing lines_;
};

}  // namespace fp
