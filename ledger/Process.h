// Who began a record: the machine's boot, the process id and the process's start time, so that
// a later program can tell a transfer still under way from one whose program is gone (a
// process id alone may be taken again by another program).
#pragma once

#include <string>
#include <string_view>

namespace fp::ledger {

// "BOOTID PID STARTTIME" of the calling process.
std::string ProcessToken();
// Whether the process a token names runs still, on this machine.
bool ProcessAlive(const std::string& token);

inline constexpr std::string_view InterruptedReason =
    "the program ended without recording how the transfer ended (a power cut, kill -9 or a crash); "
    "a write may have left a partial image in the radio";

std::string UserName();
std::string HostName();

}  // namespace fp::ledger
