// promtool calc over many orders: the orders are independent, so they are computed on several
// threads; the reports come out in the order of the files, the images reach the disk with one
// sync at the end, and an end signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) lets the images being
// written finish, syncs them and then ends the program by that signal: only whole images,
// no temporary files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CalcOrder.h"

namespace promtool {

struct BatchResult {
  int exitCode = 0;   // the worst of the orders' codes (1 over 2 over 0)
  int stoppedBy = 0;  // the end signal that stopped the batch, 0 when it ran to its end
  std::size_t done = 0;  // orders reported
};

// Runs the jobs on `threads` threads; report(i, outcome) is called on the calling thread for
// every order done, in the order of the jobs. After the sync a stopping signal is raised again
// by the caller (EndBySignal).
BatchResult RunBatch(const std::vector<CalcJob>& jobs, const CalcSettings& settings, unsigned threads,
                     const std::function<void(std::size_t, const OrderOutcome&)>& report);

// The SETUP options of a batch (--year, --week, --text, --crystal, --setup-from, --jobs) at
// args[i]: 1 taken (i on its value), 0 not one of them, -1 refused (said on standard error,
// after "promtool COMMAND: ").
int ParseSetupOption(const std::vector<std::string>& args, std::size_t& i, CalcSettings& settings, unsigned& jobs,
                     const std::string& command);

// The threads of a batch without --jobs; the name of a stopping signal ("SIGTERM").
unsigned DefaultJobs();
const char* SignalName(int sig);

// Ends the program by the signal that stopped the batch (its default action).
[[noreturn]] void EndBySignal(int sig);

}  // namespace promtool
