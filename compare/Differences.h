// The differences of two orders or two images, field by field in the order's terms.
//
// A field is named as the order file and the listing name it: a general field by its key
// ("Fnr", "Typ", "Opt H", "CNU", "TIO"), a channel field by its slot ("channel 3 TXF"), a
// personality field by the personality ("personality 1 ADI", "personality 1 GRP BDT"), a
// telegram by its key ("personality 1 ENC"). Values stand as the order file writes them. A
// channel, personality or telegram that only one side has is one difference of its own
// ("channel 12", one value empty). Bytes of two images that no field explains (the PROM text
// line, the production date, what does not decode) are differences named "bytes 07F0H-07F3H".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orderdata/OrderRecord.h"

namespace fp::cmp {

struct Difference {
  std::string field;   // the order's terms: "channel 3 TXF", "personality 1 ENC", "Fnr", "bytes 07F0H-07F3H"
  std::string a, b;    // the value in the first and in the second ("" where one has none)
  std::vector<std::pair<std::uint16_t, std::uint16_t>> offsets;  // image ranges first..last, where known

  bool operator==(const Difference&) const = default;
};

// Every field in which the orders differ, in the order of the order file: general fields,
// channel slots 1 to 99, personalities 0 to 3 (each with its fields, then its telegrams). The values the calculation
// derives (technical numbers, channel marks, tone lists) are not compared. No offsets: an
// order alone does not say where its bytes go.
std::vector<Difference> CompareOrders(const OrderRecord& a, const OrderRecord& b);

// Both decoded, then compared field by field; bytes no field explains are listed as bytes.
// The radio's own bytes 0000H, 0002H, 0005H are left out when `radioOwnBytes` is false.
// `a` and `b` are whole images (2048 bytes; a shorter span reads FFH where it ends).
std::vector<Difference> CompareImages(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                      bool radioOwnBytes = true);

// One line, the image ranges included where known (add nothing after it):
// "channel 3 TXF 150.012500 in the radio, 151.025000 in F123.OBJ (bytes 0114H-0117H, 02B7H-02B9H)";
// "channel 12: only in F123.OBJ (CHF=12,TXF=...) (bytes ...)"; "bytes 07F0H-07F3H
// (Manufact+0030H..+0033H): 6D 61 64 65 in the radio, 73 68 6F 70 in F123.OBJ". Texts in code
// page 437, as the order holds them.
std::string Describe(const Difference& d, std::string_view nameA, std::string_view nameB);

// The image ranges as text: "010CH-010FH, 02BCH-02BEH" (empty when none are known).
std::string OffsetsText(const Difference& d);

}  // namespace fp::cmp
