// burnunit's calls into the service ledger: before the run touches the radio, after each block
// verified (a number published, nothing more), and when it ends (before the last key is waited for).
#pragma once

#include <string>
#include <vector>

#include "burn/BurnUnit.h"
#include "burn/RunConsole.h"

namespace burn {

// false: the ledger cannot record the run and the user (or the missing --no-ledger-ok) said
// not to go on; the reason is the end text.
bool BeginLedger(BurnUnit& u, RunConsole& con);
// After each block verified: how far the write got, for the ledger's own thread to write into
// the record (an atomic store, nothing more).
void AdvanceLedger(BurnUnit& u);
void EndLedger(BurnUnit& u, RunEnd end, const std::vector<std::string>& paragraphs);

}  // namespace burn
