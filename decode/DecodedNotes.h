// The decoded meaning of an image's bytes as short notes, each at the offset where its bytes
// begin, for a listing beside the bytes (promtool list image --decoded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/Decoder.h"

namespace fp {

struct DecodedNote {
  std::uint16_t at;
  std::string text;  // at most 76 characters
};

// The notes of an image and of what DecodeImage made of it, in offset order: general fields,
// tones, channels and their frequencies, the dividers' frequencies, telegram digits and lists,
// the personality blocks, the manufacture data, and every finding.
std::vector<DecodedNote> DecodedNotes(const PromImage& image, const DecodedImage& decoded);

}  // namespace fp
