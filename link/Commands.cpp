// What the program sends to the box: the read command and the write records.
#include <numeric>

#include "link/BoxProtocol.h"

namespace loadlink {

std::string Hex2(std::uint8_t b) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  return {Digits[b >> 4], Digits[b & 0x0F]};
}

std::string Hex4(std::uint16_t v) { return Hex2(static_cast<std::uint8_t>(v >> 8)) + Hex2(static_cast<std::uint8_t>(v)); }

int HexDigit(std::uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::string ReadCommand(std::uint16_t address, std::uint16_t count) {
  return std::string{static_cast<char>(box::ESC), static_cast<char>(box::ReadCmd)} + Hex4(address) + "\r" +
         Hex4(count) + "\r";
}

RecordSpan RecordOf(int k) {
  if (k == 0) return {box::FirstSent, box::RecordBytes - box::FirstSent};
  // The last record, k = 127, starts at 127 * 16 = 07F0H and ends at 07FFH. The range of k is not
  // tested, so the caller must keep to 0 .. 127.
  return {static_cast<std::size_t>(k) * box::RecordBytes, box::RecordBytes};
}

std::string WriteRecord(std::size_t offset, std::span<const std::uint8_t> bytes) {
  const auto address = fp::xfer::RadioAddress(offset);
  const auto count = static_cast<std::uint16_t>(bytes.size());
  std::string fields;
  std::uint8_t sum = 0;
  // Each field passes through here, so the check covers the byte values and not their hexadecimal
  // characters; ESC, "2", ":" and CR stay outside it.
  auto put = [&](std::uint8_t b) {
    fields += Hex2(b);
    sum = static_cast<std::uint8_t>(sum + b);
  };
  // LL is a single byte, so a record can hold at most 251 image bytes.
  put(static_cast<std::uint8_t>(count + 4));
  for (std::uint8_t b : box::RecordKind) put(b);
  put(static_cast<std::uint8_t>(address & 0xFF));
  put(static_cast<std::uint8_t>(address >> 8));
  put(static_cast<std::uint8_t>(count & 0xFF));
  put(static_cast<std::uint8_t>(count >> 8));
  for (std::uint8_t b : bytes) put(b);
  // Sixteen zero bytes for C010H sum to 14H + A0H + 10H + C0H + 10H = 94H modulo 100H, which gives
  // the check 6CH. For a sum of 0 the cast turns 100H into 00H.
  fields += Hex2(static_cast<std::uint8_t>(0x100 - sum));
  return std::string{static_cast<char>(box::ESC), static_cast<char>(box::WriteCmd), ':'} + fields + '\r';
}

std::string WriteRecord(const std::array<std::uint8_t, fp::xfer::LinkBufferSize>& image, int k) {
  const RecordSpan r = RecordOf(k);
  return WriteRecord(r.offset, std::span<const std::uint8_t>(image).subspan(r.offset, r.count));
}

}  // namespace loadlink
