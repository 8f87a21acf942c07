// The line trace: every byte in both directions, every change of the modem lines and every
// line set-up, one line of text each with a millisecond time stamp, appended to a file.
// Service staff send this file when a radio will not program. A change of the input lines
// is written when the program sees it (at its next look at the line).
//
//   --- 2026-12-22 10:51:02.120 /dev/ttyUSB0 opened
//   10:51:02.121 set   A7 2400 8N2
//   10:51:02.121 out   DTR RTS
//   10:51:02.130 in    CTS DSR
//   10:51:02.131 tx    18
//   10:51:02.190 rx    3F
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/SerialLine.h"

namespace plat {

// Gives the time stamp of a trace line ("10:51:02.123"); the default is the local time.
using TraceStamp = std::function<std::string(bool withDate)>;

// Wraps `line` so that everything on it is appended to the file at tracePath. Null (with
// error set) when the file cannot be opened for appending.
std::unique_ptr<SerialLine> TraceSerialLine(std::unique_ptr<SerialLine> line, const std::string& tracePath,
                                            const std::string& portName, std::string& error,
                                            TraceStamp stamp = {});

}  // namespace plat
