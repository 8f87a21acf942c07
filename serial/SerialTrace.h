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
//   10:51:02.200 out   all down refused: /dev/ttyUSB0: the serial line is gone (...)
//   10:51:02.200 lost  /dev/ttyUSB0: the serial line is gone (...)
//   10:51:02.250 close
//
// A set-up or modem-line change the device refused stands there with "refused" and the reason.
// The trace never stops the run: a file that cannot be written is noted in traceFailure() of
// the line and tracing ends; the run goes on. See TraceFile.h for what a trace may be written to.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "serial/SerialLine.h"

namespace plat {

// Gives the time stamp of a trace line ("10:51:02.123"); the default is the local time.
using TraceStamp = std::function<std::string(bool withDate)>;

// Wraps `line` so that everything on it is appended to the file at tracePath. Null (with
// error set) when the file cannot take a trace.
std::unique_ptr<SerialLine> TraceSerialLine(std::unique_ptr<SerialLine> line, const std::string& tracePath,
                                            const std::string& portName, std::string& error,
                                            TraceStamp stamp = {});

// For the programs, before they start their run: why the file RZN_TRACE names cannot take a
// trace ("the trace file /tmp/x (RZN_TRACE) is a folder: name a file in it"), or empty when
// it can or RZN_TRACE is not set.
std::string TraceSettingProblem();

}  // namespace plat
