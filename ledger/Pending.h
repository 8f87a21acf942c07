// The end of a record that the ledger could not take when the transfer ended (the server gone,
// the disk full, the file locked too long): kept in a small file of its own, written whole or
// not at all, and put into the ledger by the next program that opens it.
//
// Such a file lies beside an SQLite ledger ("ledger.sqlite-pending-17"), or, for a server's
// ledger (and where that folder takes no file), in $XDG_STATE_HOME/rzn6000 (~/.local/state/...),
// named by a digest of the setting, never by the setting itself: a URL may hold a password.
#pragma once

#include <span>
#include <string>

#include "ledger/Ledger.h"

namespace fp::ledger {

// Keeps the end of record `r` with the images it names; the file's path, or "" with the
// reason in `why`.
std::string KeepPending(const std::string& setting, const Record& r, std::span<const Bytes> images,
                        std::string& why);

// The ledger holds record `r` as its program began it: the same id, process and start time
// (another record of that id, in a file made anew, is not it).
bool HoldsRecord(Ledger& l, const Record& r);

// Puts every end kept for this ledger into it, each file removed once its end is taken (or the
// record was ended already). How many records it completed. A file it cannot read is left.
int CompletePending(Ledger& l, const std::string& setting);

}  // namespace fp::ledger
