// Who a radio is, as its PROM (or an image meant for it) tells: the bytes a transfer program
// reads before it overwrites a radio, and the verdict that decides whether it asks first.
//
// 0000H        PROM type byte (the radio's own; an image holds the option byte there)
// 0003H-0004H  codeplug number, big-endian
// 07CCH-07D7H  serial number (Fnr), 12 characters
// 07DEH        series digit (high nibble), transmit band digit (low nibble)
// 07DFH        receive band digit (high nibble), channel spacing digit (low nibble)
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/PromImage.h"

namespace fp::xfer {

// The image ranges that hold the identity, for programs that read only these.
struct IdentityRange {
  std::uint16_t first;  // image offset
  std::uint16_t size;   // bytes
};
inline constexpr IdentityRange IdentityRanges[] = {
    {img::gen::Option, 5},                                                 // 0000H-0004H
    {img::mfg::SerialNo, img::mfg::Type2 - img::mfg::SerialNo + 1},        // 07CCH-07DFH
};

struct RadioIdentity {
  std::uint8_t typeByte = 0xFF;   // 0000H
  std::uint16_t codeplug = 0xFFFF;
  std::string serial;             // the 12 bytes of 07CCH-07D7H as stored (may hold any byte)
  std::uint8_t type1 = 0xFF;      // 07DEH
  std::uint8_t type2 = 0xFF;      // 07DFH
  bool blank = true;              // every identity byte but the type byte is FFH: never programmed
  std::uint16_t serialKnown = 0x0FFF;  // bit i: character i of the serial number was read

  int series() const { return type1 >> 4; }
  int transmitBand() const { return type1 & 0x0F; }
  int receiveBand() const { return type2 >> 4; }
  int spacing() const { return type2 & 0x0F; }
};

// The identity held by a whole PROM or image (at least 2048 bytes; shorter ones read FFH
// where they end).
RadioIdentity IdentityOf(std::span<const std::uint8_t> prom);
// The identity of a radio of which only the ranges `read` are known (the rest of `prom` is not
// looked at): serial characters outside them are unknown, shown as "?" and not compared.
RadioIdentity IdentityOf(std::span<const std::uint8_t> prom, std::span<const IdentityRange> read);

// One line for a screen or a log: "type 66 64, F-Nr F9116M000001, codeplug 0001" (bytes that
// are not printable shown as <1BH>), or "blank (never programmed)".
std::string DescribeIdentity(const RadioIdentity& id);

enum class IdentityMatch {
  Blank,        // the radio holds no identity: written without asking
  Same,         // same series, bands and serial number
  OtherSeries,  // another series digit
  OtherBand,    // same series, other band or spacing digits
  OtherSerial,  // same type, another serial number
};

// How the radio's identity stands to the image's (serial numbers compared where both are
// known). The type byte and the codeplug number are shown but decide nothing: the type byte is the radio's own, a codeplug may be renumbered.
IdentityMatch MatchIdentity(const RadioIdentity& radio, const RadioIdentity& image);

// The reason a match asks before writing, in words ("another band: the radio is 33 34, the
// image 66 64"); empty for Blank and Same.
std::string MismatchReason(IdentityMatch match, const RadioIdentity& radio, const RadioIdentity& image);

}  // namespace fp::xfer
