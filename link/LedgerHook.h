// loadlink's two calls into the service ledger: before the port is opened, and when the run
// ends (before the last key is waited for).
#pragma once

#include "console/Console.h"
#include "link/LoadLink.h"

namespace loadlink {

// false: the ledger cannot record the run and the user (or the missing --no-ledger-ok) said
// not to go on; the reason is the end text.
bool BeginLedger(LoadLink& ll, con::Console& c);
// Once; a second call does nothing.
void EndLedger(LoadLink& ll);

}  // namespace loadlink
