// Child programs: find a program in a directory, start it with an argument vector (never
// through a shell) and wait for its end.
//
// The child inherits the environment, the current directory and the terminal unchanged. While
// it runs, the parent ignores the terminal's interrupt and quit signals (Ctrl-C, Ctrl-\), so
// that breaking off the child does not also end the parent and lose what it holds in memory;
// the child gets the signal handling the parent had before (and a broken pipe ends it, as
// programs expect).
//
// SIGTERM or SIGHUP to the parent while the child runs is passed on to the child, which is
// waited for (ChildStopLimitMs at most, then it is killed); then the signal takes effect in the
// parent as it would have without a child. The terminal is restored by the child as it ends;
// only a child that had to be killed leaves that to the parent, which sets the terminal's
// settings back to those it handed over.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

// The path of an executable regular file in `dir` whose name is one of `names` (tried in
// that order), found whatever the case of the name; nullopt when there is none. An empty
// `dir` finds nothing: the search path is never used.
std::optional<std::string> FindProgram(const std::string& dir, const std::vector<std::string>& names);

struct ChildResult {
  bool started = false;  // false: the program could not be started (see error)
  int exitCode = -1;     // the child's exit code; -1 when it ended by a signal
  std::string error;     // why it could not be started
};

// Starts the program at `path` with the argument vector `argv` (argv[0] included) and waits
// for its end. `started` is false only when the program could not be executed at all (no such
// file, not executable, not a program, no memory); the child's own failures are its exit code.
// How long a child asked to end by SIGTERM or SIGHUP has before it is killed.
inline constexpr int ChildStopLimitMs = 5000;

// With `said`, the child's standard error is kept as well: it goes to this program's standard
// error once the child ended (never lost, also when an end signal then ends this program) and
// into `said` (its first 64 KB), for a screen that the terminal's own lines would not reach.
ChildResult RunProgram(const std::string& path, const std::vector<std::string>& argv,
                       int stopLimitMs = ChildStopLimitMs, std::string* said = nullptr);

}  // namespace plat
