// Writing everything to a descriptor that may stall (a printer, a pipe, a device): a device
// that takes nothing for a given time ends the write, so that no wait lasts for ever.
#pragma once

#include <string>
#include <string_view>

namespace plat {

enum class Written { All, Failed, Stalled };

// Writes all of data to a non-blocking descriptor (a blocking one works too). Failed leaves
// errno as the write set it (EPIPE when nothing reads the pipe any more).
Written WriteAll(int fd, std::string_view data, int stallMs);

// Why a write failed, for a message: a pipe whose reader has gone is named as such.
std::string WriteErrorText(int err);
// Why an open for writing failed: a pipe without a reader, or a device node without a device
// behind it, is named as such.
std::string OpenErrorText(int err);

// "30 s" or "250 ms", for messages about a stall.
std::string Duration(int ms);

}  // namespace plat
