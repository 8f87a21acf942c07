// How the transfer programs (burnunit, loadlink) see an image.
//
// Image offset i is radio address C000H + i. The first bytes are treated apart: 0000H (the
// radio's PROM type byte) and 0002H (the image's check byte) are never written into the radio;
// 0001H is written by burnunit on its own before the rest, and not by loadlink, whose records
// start at 0003H; 0005H holds the radio's own value, which both programs read from the radio
// and write in place of the image's byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/PromImage.h"

namespace fp::xfer {

constexpr std::uint16_t RadioBase = 0xC000;  // radio address of image offset 0000H

constexpr std::uint16_t RadioAddress(std::size_t offset) {
  return static_cast<std::uint16_t>(RadioBase + offset);
}

constexpr std::uint16_t PromTypeByte = img::gen::Option;    // 0000H, read from the radio, never written
constexpr std::uint16_t RevisionByte = img::gen::Revision;  // 0001H, written first and alone
constexpr std::uint16_t CheckByte = img::gen::Checksum;     // 0002H
constexpr std::uint16_t RadioOwnByte = img::gen::RadioOwn;  // 0005H, the radio's own value

// What each program takes in from an image file: burnunit's buffer holds a whole 8 KB PROM,
// loadlink's the 2048-byte image.
constexpr std::size_t BurnBufferSize = 8192;
constexpr std::size_t LinkBufferSize = PromSize;

struct FileRead {
  bool opened = false;     // the file exists and was opened for reading and writing
  std::size_t bytes = 0;   // bytes read into the start of the buffer
  std::string path;        // the file found (its name in the case it has on disk)
  std::string error;       // when not opened: why (missing, write-protected, not a file ...)
};

// Reads an image file the way the transfer programs take it in: the name trimmed of blanks, an
// existing file found whatever the case of its name, opened for reading and writing (a
// write-protected file is refused, also for a user whom the system would let write it), one
// read of up to buffer.size() bytes into the start of the buffer; the rest of the buffer keeps
// what it held.
FileRead ReadImageFile(std::string_view name, std::span<std::uint8_t> buffer);

// What the 8-bit sum of a PROM read from a radio says, for the outcome of a read: "image
// checksum right", or why it may not add up. A radio that burnunit or loadlink programmed keeps
// its own bytes where they write none, so its sum is zero only when those match the image's.
std::string_view ReadChecksumVerdict(std::span<const std::uint8_t> prom);

}  // namespace fp::xfer
