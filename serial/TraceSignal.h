// The last line of a trace when the program is ended by a signal: "HH:MM:SS.mmm close by
// SIGTERM". While a trace file is registered here, SIGTERM, SIGHUP, SIGINT and SIGQUIT write
// that line to it and then take their earlier course (the handler that was there before, or
// the default: the program ends by the signal). A signal the program ignores stays ignored.
#pragma once

namespace plat {

// Registers the descriptor of an open trace file; false when all slots are taken (the trace
// then goes without its signal line).
bool WatchTraceForSignals(int fd);
void UnwatchTraceForSignals(int fd);

}  // namespace plat
