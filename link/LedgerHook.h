// loadlink's calls into the service ledger: before the port is opened, after each record taken
// (a number published, nothing more), and when the run ends (before the last key is waited for).
#pragma once

#include "console/Console.h"
#include "link/LoadLink.h"

namespace loadlink {

// false: the ledger cannot record the run and the user (or the missing --no-ledger-ok) said
// not to go on; the reason is the end text.
bool BeginLedger(LoadLink& ll, con::Console& c);
// After each record the box took: how far the write got, for the ledger's own thread to write
// into the record (an atomic store, nothing more).
void AdvanceLedger(LoadLink& ll);
// Once; a second call does nothing.
void EndLedger(LoadLink& ll);

}  // namespace loadlink
