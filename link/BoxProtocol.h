// The character protocol of the PONTO interface box, as plain functions and small state
// machines that do no I/O: the commands the program sends, the parser of the answer to the
// read command, and the decision on each character received during a wait.
//
// Write record for b image bytes (13 or 16) from image offset a, all digits upper case:
//
//   ESC "2" ":"   start
//   LL            b + 4: the bytes of address, count and data
//   "A00000"      record kind: the bytes A0H 00H 00H
//   AAAA          radio address C000H + a, low byte first (C003H is "03C0")
//   CCCC          b, low byte first (16 is "1000")
//   DD ...        the b image bytes
//   KK            check: 00H minus the 8-bit sum of every byte above from LL on
//   CR
//
// Record 0 carries image offsets 0003H to 000FH (13 bytes); record k = 1 .. 127 carries the
// 16 bytes from offset 16k. Bytes 0000H to 0002H are never sent.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "link/LoadLink.h"

namespace loadlink {

namespace box {
constexpr std::uint8_t CAN = 0x18, ESC = 0x1B, CR = 0x0D, LF = 0x0A, BEL = 0x07;
constexpr std::uint8_t Prompt = '?', Ready = '>', Refused = 'Q';
constexpr std::uint8_t ReadCmd = '3', WriteCmd = '2';
constexpr std::uint8_t RecordKind[] = {0xA0, 0x00, 0x00};
constexpr int Records = 128;
constexpr int RecordBytes = 16;
constexpr std::size_t FirstSent = 0x0003;  // the first image byte the records carry
constexpr int ReadBytes = 16;              // the one count the box is known to answer
constexpr int ReadBlocks = static_cast<int>(fp::xfer::LinkBufferSize) / ReadBytes;  // C000H .. C7F0H
// The reads of the radio's identity beside the header's 0000H-0004H: the serial number's first
// 4 characters (07CCH-07CFH) in the read of 07C0H, its last 8 (07D0H-07D7H) and the type digits
// 07DEH-07DFH in the read of 07D0H.
constexpr std::uint16_t SerialRead = 0x07C0;
constexpr std::uint16_t IdentityRead = 0x07D0;
}  // namespace box

// The read command for `count` PROM bytes from radio address `address`: ESC "3", the address
// and the count as four hexadecimal digits each (high digit first), each followed by CR. The
// header read is ESC "3" "C000" CR "0010" CR.
std::string ReadCommand(std::uint16_t address = fp::xfer::RadioBase, std::uint16_t count = HeaderSize);

// Image offset and byte count of record k (0 .. 127).
struct RecordSpan {
  std::size_t offset = 0;
  std::size_t count = 0;
};
RecordSpan RecordOf(int k);

// The write record for `bytes`, which start at image offset `offset`.
std::string WriteRecord(std::size_t offset, std::span<const std::uint8_t> bytes);
// The write record k of an image.
std::string WriteRecord(const std::array<std::uint8_t, fp::xfer::LinkBufferSize>& image, int k);

// Two (four) upper-case hexadecimal digits; and the value of one such digit (-1 for anything
// else, lower case included).
std::string Hex2(std::uint8_t b);
std::string Hex4(std::uint16_t v);
int HexDigit(std::uint8_t ch);

// The answer to the read command: 16 bytes as pairs of upper-case hexadecimal digits, each
// pair followed by a blank. A digit sets the high, then the low half of the value; a blank
// stores the value as the next byte; any other character (CR, LF, a lower-case digit ...)
// starts the answer again. Feed characters until done().
class HeaderAnswer {
 public:
  // Takes one character; true once the 16 bytes are complete.
  bool feed(std::uint8_t ch);
  bool done() const { return count_ == HeaderSize; }
  const std::array<std::uint8_t, HeaderSize>& bytes() const { return bytes_; }
  int count() const { return count_; }

 private:
  std::array<std::uint8_t, HeaderSize> bytes_{};
  int count_ = 0;
  std::uint8_t value_ = 0;
  bool low_ = false;
};

// The answer to a read of 16 bytes for a copy of the PROM, taken strictly: exactly 16 pairs
// of upper-case hexadecimal digits, each followed by a blank; it is complete with the 16th
// blank (nothing more is awaited). Before the first digit, a line end and ">" are dropped (what
// a box may send after the previous answer). Anything else (a lower-case or missing digit, a
// third digit, a "Q") makes the answer bad, and the read is made again.
class BlockAnswer {
 public:
  enum State : std::uint8_t { Pending, Complete, Bad };
  State feed(std::uint8_t ch);
  State state() const { return state_; }
  const std::array<std::uint8_t, box::ReadBytes>& bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, box::ReadBytes> bytes_{};
  std::size_t count_ = 0;
  int digits_ = 0;  // digits of the pair in hand
  std::uint8_t value_ = 0;
  State state_ = Pending;
};

// What one character means while the program waits for `expected`.
enum class WaitEnd : std::uint8_t {
  None,      // dropped: the wait goes on
  GotIt,     // the expected character
  Failed,    // "Q" or BEL while the wait is strict
  Question,  // "?" while ">" is awaited: the box asks whether the radio is in service mode
};
WaitEnd OnWaitChar(std::uint8_t ch, std::uint8_t expected, bool strict);

}  // namespace loadlink
