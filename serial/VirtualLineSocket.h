// Socket plumbing shared by both ends of the virtual serial line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace plat::vline {

// How long a write may wait for room in the socket before the peer counts as stuck.
constexpr int WriteTimeoutMs = 2000;

// Writes all n bytes to a non-blocking socket, waiting for room at most WriteTimeoutMs in
// total. False (with errno's text in error) when the peer is gone or stuck.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n, std::string& error);

// Appends what the socket has to `in`, waiting at most timeoutMs (-1: no limit) for the
// first byte. Returns false when nothing came; sets eof when the peer closed the connection
// or the socket failed.
bool ReadSome(int fd, std::deque<std::uint8_t>& in, int timeoutMs, bool& eof);

// The text of an errno value.
std::string ErrnoText(int err);

}  // namespace plat::vline
