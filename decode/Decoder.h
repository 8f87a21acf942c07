// From a personality-PROM image back to an order: the decoder inverts the PROM calculation
// section by section and checks itself by computing the image again from what it found.
//
// The order it gives is the plainest one that computes to the same bytes: no telegram
// references, frequencies on their raster, "S" wherever the standard gives the same byte.
// What the image holds beside the order (production year and week, the PROM text line, the
// answer to the self-quieting question) comes back as the setup of the calculation. Byte
// ranges that do not decode, or that the recomputed image does not reproduce, are findings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/PromImage.h"
#include "orderdata/OrderRecord.h"
#include "orderdata/Production.h"

namespace fp {

// The SETUP values and the self-quieting answer an image was computed with.
struct ImageSetup {
  ProductionData prod;  // ProdYear, ProdWeek, PromTextLine from the manufacture section
  char crystal = 'S';   // the answer to "Always Selfquieting!": 'S' standard, 'A' alternative
};

// A byte range of the image (offsets first..last, inclusive) and what is wrong with it.
struct DecodeFinding {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::string what;
};

// Where an image comes from: computed by this package (an image file), or read out of a
// radio, whose bytes 0000H (its PROM type), 0002H and 0005H are the radio's own and hold no
// order field.
enum class ImageSource { Calculation, Radio };

// The radio's own bytes of a read, which the decoder of a radio's read neither decodes nor
// checks.
constexpr std::array<std::uint16_t, 3> RadioOwnBytes = {img::gen::Option, img::gen::Checksum, img::gen::RadioOwn};

struct DecodedImage {
  ImageSource source = ImageSource::Calculation;
  OrderRecord order;                     // LoadDefaults, then every field the image holds
  ImageSetup setup;
  std::vector<DecodeFinding> findings;   // ranges that do not decode or do not reproduce
  std::vector<std::string> notInImage;   // order fields the image keeps no trace of
  std::vector<std::string> messages;     // messages of the calculation run on the order
  bool exact() const { return findings.empty(); }
};

// The setup values alone (promtool calc --setup-from).
ImageSetup SetupFromImage(const PromImage& image);

// Decodes the image and verifies the order found: its order file, read back and computed
// with the setup found, must give the image byte for byte; every range that differs is a
// finding, named by the section it lies in.
// With ImageSource::Radio the radio's own bytes are left out: option H keeps its default (and
// notInImage says so), and the check passes over them.
DecodedImage DecodeImage(const PromImage& image, ImageSource source = ImageSource::Calculation);

}  // namespace fp
