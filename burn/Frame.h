// The frame of the radio's service bus and its control bytes.
//
//   byte 0        61H, the lead byte of every frame
//   byte 1        header: N * 16 + T (N data bytes, 0..15; frame type T, 0..15)
//   bytes 2..N+1  the data bytes
//   byte N+2      check: NOT (XOR of bytes 0 .. N+1, the lead byte included)
//
// Example: T = 0 with the data 01H 01H is 61H 20H 01H 01H BEH on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace burn {

namespace wire {
constexpr std::uint8_t Lead = 0x61;       // a frame follows
constexpr std::uint8_t Ack = 0x21;        // positive acknowledgement; "nothing to send" on a grant
constexpr std::uint8_t Nak = 0xA1;        // followed by NakResend or NakPoll
constexpr std::uint8_t NakResend = 0x00;  // the frame just received had a wrong check
constexpr std::uint8_t NakPoll = 0x01;    // the radio asks for a 21H
constexpr std::uint8_t Grant = 0xE1;      // the radio gives the bus to the program
constexpr int MaxData = 15;               // N is four bits
}  // namespace wire

// Header byte of a frame of n data bytes and type t.
constexpr std::uint8_t FrameHeader(int n, int t) { return static_cast<std::uint8_t>(((n & 0x0F) << 4) | (t & 0x0F)); }
constexpr int HeaderCount(std::uint8_t header) { return header >> 4; }
constexpr int HeaderType(std::uint8_t header) { return header & 0x0F; }

// The check byte over the header and data (the lead byte is included by the function).
std::uint8_t FrameCheck(std::uint8_t header, std::span<const std::uint8_t> data);

// The whole frame as it goes on the wire; data beyond 15 bytes is not sent.
std::vector<std::uint8_t> BuildFrame(int type, std::span<const std::uint8_t> data);

}  // namespace burn
