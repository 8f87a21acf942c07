// What promtool's ledger commands (history, restore, ledger check) share.
#pragma once

#include <memory>
#include <string>

#include "ledger/Ledger.h"

namespace promtool {

// Opens the ledger a setting names; says why on standard error and gives null when it
// cannot (`damaged`, where given, then tells a damaged database). A ledger that does not exist
// yet is not made: it is said to be empty.
std::unique_ptr<fp::ledger::Ledger> OpenForReading(const std::string& setting, const std::string& command,
                                                   bool* damaged = nullptr);

std::string HistoryLine(const fp::ledger::Record& r);
std::string HistoryHeadings();  // the line of column headings above HistoryLine's
std::string HistoryJson(const fp::ledger::Record& r);

// history RADIO: one radio's life, each write with its changes against the image before it.
int RadioLife(fp::ledger::Ledger& ledger, const std::string& fnr, bool json);

}  // namespace promtool
