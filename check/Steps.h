// The steps of the bench check, each a function of the walk so far.
#pragma once

#include <string>

#include "check/BenchCheck.h"

namespace fp::check {

constexpr int PortStepNo = 1, PermissionStepNo = 2, InUseStepNo = 3, SettingsStepNo = 4, ModemStepNo = 5,
              LoopbackStepNo = 6, AnswerStepNo = 7;

// What the walk knows so far; the steps fill it in as they go.
struct Walk {
  const Protocol& protocol;
  const Options& options;
  System& system;
  std::string port;        // the device path, or the socket path of a virtual line
  bool virtualLine = false;
  int openErrno = 0;       // the trial open of step 1 (0: it opened)
  std::unique_ptr<plat::SerialLine> line;  // opened through the programs' backend in step 3
  std::uint64_t nowMs();
};

StepResult PortStep(Walk& w);
StepResult PermissionStep(Walk& w);
StepResult InUseStep(Walk& w);
StepResult SettingsStep(Walk& w);
StepResult ModemStep(Walk& w);
StepResult LoopbackStep(Walk& w);
StepResult AnswerStep(Walk& w, const std::function<void(const std::string&)>& note);

// "crw-rw---- root dialout" of a device, from its stat and the names in etc/passwd and
// etc/group under the system's etc folder.
struct Owner {
  unsigned mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string user, group;
};
bool OwnerOf(Walk& w, const std::string& path, Owner& out);
std::string UserName(const System& s, uid_t uid);
std::string GroupName(const System& s, gid_t gid);
// The members /etc/group lists for the group.
std::vector<std::string> GroupMembers(const System& s, gid_t gid);
// The primary group of the user in /etc/passwd (-1 when not listed).
long PrimaryGroup(const System& s, uid_t uid);

// The names of the processes (from proc/PID/comm) other than this one that have `path` open.
std::vector<std::string> Holders(const Walk& w, const std::string& path);
// True when a process of that name runs.
bool Running(const System& s, const std::string& comm);

// "9600 8E1".
std::string SettingText(std::uint8_t params);

}  // namespace fp::check
