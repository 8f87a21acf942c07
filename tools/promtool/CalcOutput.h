// How promtool calc reports an order: its messages on standard error, each after the order
// file and its place ("F123.DTA: channel 2 (CHF 12), transmit: ERROR:  ..."), one summary line
// (--quiet), or one JSON object on standard output (--json).
#pragma once

#include <string>

#include "CalcOrder.h"

namespace promtool {

enum class CalcStyle { Messages, Verbose, Quiet, Json };

// The exit code of one order: 0 no message, 2 a message, 1 a file not read or written.
int OrderExitCode(const OrderOutcome& out);

// The report of one order: the text for standard error (Messages, Verbose, Quiet) or the JSON
// line for standard output (Json), each ending with a line end.
std::string OrderReport(const CalcJob& job, const OrderOutcome& out, CalcStyle style);

}  // namespace promtool
