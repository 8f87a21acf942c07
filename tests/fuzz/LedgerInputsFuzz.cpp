// Fuzz target of what the ledger reads that someone else wrote: a record's fields as another
// program (another release, a hand-made row) left them in the database, and the kept end of a
// record (a pending file) as the disk gave it back. Any bytes are listed and taken without a
// fault: history's lines and JSON, a radio's life, and a pending file put into the ledger or
// left.
//
// The input is split at NUL bytes: the first part is a pending file's body (after the two lines
// that name it as this ledger's), the others are a record's columns in order (kind, program,
// port, device, image file, read file, type, Fnr, outcome, reason, last block, fleet, the
// image's Fnr).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/Connection.h"
#include "ledger/Ledger.h"
#include "ledger/Pending.h"
#include "ledger/Process.h"
#include "tools/promtool/LedgerAccess.h"

namespace {

struct Place {
  std::string dir, setting;
  std::unique_ptr<fp::ledger::Ledger> ledger;
  std::string pendingHead;  // the lines that name a pending file as this ledger's
  Place() {
    char tmpl[] = "/tmp/fuzz-ledger-XXXXXX";
    dir = ::mkdtemp(tmpl);
    setting = dir + "/ledger.sqlite";
    ledger = fp::ledger::OpenLedger(setting);
    fp::ledger::Record r;
    r.id = 1;
    r.endedMs = 1;
    std::string why;
    const std::string kept = fp::ledger::KeepPending(setting, r, {}, why);
    std::ifstream in(kept, std::ios::binary);
    std::string line;
    for (int i = 0; i < 2 && std::getline(in, line); ++i) pendingHead += line + "\n";
    std::filesystem::remove(kept);
  }
};

Place& Here() {
  static Place p;
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Place& p = Here();
  std::cout.setstate(std::ios::failbit);  // a radio's life is listed into nothing
  std::cerr.setstate(std::ios::failbit);
  std::vector<std::string> parts{""};
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) parts.emplace_back();
    else parts.back().push_back(static_cast<char>(data[i]));
  }
  // The record as another program left it, written past the ledger's own checks.
  auto c = fp::ledger::OpenSqlite(p.setting);
  c->run("DELETE FROM transfers", {});
  const auto col = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
  c->run("INSERT INTO transfers (kind, started_ms, ended_ms, program, version, port, device, user_name, host, process,"
         " order_file, image_file, read_file, radio_type, fnr, prod_year, prod_week, outcome, reason, last_block,"
         " duration_ms, fleet, image_fnr) VALUES ($1, 1, 2, $2, '', $3, $4, '', '', '', '', $5, $6, $7, $8, -1, -1, $9,"
         " $10, $11, 1, $12, $13)",
         {col(1), col(2), col(3), col(4), col(5), col(6), col(7), col(8), col(9), col(10), col(11), col(12), col(13)});
  for (const fp::ledger::Record& r : p.ledger->history({})) {
    (void)promtool::HistoryLine(r);
    (void)promtool::HistoryJson(r);
    if (!r.fnr.empty()) (void)promtool::RadioLife(*p.ledger, r.fnr, (size & 1) != 0);
  }
  // The kept end of a record, as the disk gave it back.
  const std::string pending = p.dir + "/ledger.sqlite-pending-1";
  std::ofstream(pending, std::ios::binary) << p.pendingHead << parts[0];
  try {
    (void)fp::ledger::CompletePending(*p.ledger, p.setting);
  } catch (const fp::ledger::Error&) {
    // The database refused it, in words: the program that called says so and goes on.
  }
  std::filesystem::remove(pending);
  return 0;
}
