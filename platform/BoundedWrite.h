// Writing everything to a descriptor that may stall (a file, a printer, a pipe, a device, the
// serial line): one that takes nothing for a given time ends the write, so that no wait lasts
// for ever.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The calls a bounded write is made with, behind a small interface so that a write can be run
// against a fake device in tests. Each call behaves as its POSIX namesake: -1 with errno set.
class WriteCalls {
 public:
  virtual ~WriteCalls() = default;
  // Milliseconds on a monotonic clock; the bound of a write is measured with it.
  virtual std::uint64_t nowMs() = 0;
  virtual int poll(pollfd* fds, nfds_t n, int timeoutMs) = 0;
  virtual ssize_t write(int fd, const void* buf, std::size_t n) = 0;
};

// The real system calls.
WriteCalls& SystemWriteCalls();

// How the bound of a write counts: the whole write within it (a serial line, whose wire time is
// known), or from the last bytes the other side took (a printer or a pipe that may be slow but
// keeps taking).
enum class WriteBound { Total, Stall };

// Writes all n bytes to the descriptor fd (non-blocking, or blocking), waiting for room (poll)
// within timeoutMs as `bound` counts it. 0 when every byte was written; otherwise the errno of
// the failure, EAGAIN when the other side took nothing within the bound.
int WriteAllWithin(WriteCalls& io, int fd, const void* data, std::size_t n, int timeoutMs,
                   WriteBound bound = WriteBound::Total);

enum class Written { All, Failed, Stalled };

// Writes all of data to an open file: a regular file, a printer, a pipe, a device, a trace
// (non-blocking or blocking). A file that takes nothing for limitMs (counted as `bound` says)
// is Stalled. Failed leaves errno as the write set it (EPIPE when nothing reads the pipe any more).
// Every file write of the programs goes through here.
Written WriteToFile(int fd, std::string_view data, int limitMs, WriteBound bound = WriteBound::Stall);

// Why a write failed, for a message: a pipe whose reader has gone is named as such.
std::string WriteErrorText(int err);
// Why an open for writing failed: a pipe without a reader, or a device node without a device
// behind it, is named as such.
std::string OpenErrorText(int err);

// "30 s" or "250 ms", for messages about a stall.
std::string Duration(int ms);

}  // namespace plat
