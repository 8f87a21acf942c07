// What the decoding steps share: the image, the result they fill in, and the helpers for
// findings and for turning numbers into the texts of the order.
#pragma once

#include <string>
#include <string_view>

#include "decode/Decoder.h"

namespace fp::dec {

struct DecodeWork {
  DecodeWork(const PromImage& i, DecodedImage& r) : image(i), out(r), order(r.order) {}

  const PromImage& image;
  DecodedImage& out;
  OrderRecord& order;

  std::uint8_t at(std::size_t offset) const { return image.get8(offset); }

  // A byte range that does not decode to order fields.
  void Finding(std::size_t first, std::size_t last, std::string what) {
    out.findings.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last),
                            std::move(what)});
  }
  void NotInImage(std::string what) { out.notInImage.push_back(std::move(what)); }
};

// A whole number as the order writes it.
inline std::string Whole(long v) { return std::to_string(v); }
// A byte in two hex digits with "H", for messages.
std::string HexText(unsigned v);
// The hexadecimal digit of a value 0..15.
inline char HexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0x0F]; }

// The steps, in the order DecodeImage runs them.
void DecodeManufacture(DecodeWork& w);   // type, serial number, setup values
void DecodeGeneral(DecodeWork& w);       // general definitions, environment, audio
void DecodeChannels(DecodeWork& w);      // channel table, synthesizer dividers
void DecodeChannelGuard(DecodeWork& w);  // tone lists and the channels' tones
void DecodeTelegrams(DecodeWork& w);     // telegram page, lists, action table
// Recomputes the image from the order found and names every range that differs.
void VerifyDecoded(DecodeWork& w);

}  // namespace fp::dec
