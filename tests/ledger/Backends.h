// The ledger suite runs on both backends: an SQLite file in a fresh folder, and a fresh
// database on the throw-away PostgreSQL server that pg-server.sh starts for the test run.
// Where PostgreSQL is not installed, its half is skipped (and says why), never passed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/Connection.h"
#include "ledger/Ledger.h"

namespace ledgertest {

enum class Backend { Sqlite, Postgres };

inline void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL"); }

inline std::string Name(const testing::TestParamInfo<Backend>& i) {
  return i.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// Line 1: the server's URL (empty without a server), line 2: why there is none.
inline std::pair<std::string, std::string> PgServer() {
  std::ifstream f(RZN_PG_STATE);
  std::string url, why;
  std::getline(f, url);
  std::getline(f, why);
  if (!f && url.empty() && why.empty()) why = "the test server was not started (ctest starts it: " RZN_PG_STATE ")";
  return {url, why};
}

// The URL of another database on the same server.
inline std::string WithDatabase(const std::string& url, const std::string& db) {
  const std::size_t at = url.find("/postgres?");
  return url.substr(0, at) + "/" + db + url.substr(at + 9);
}

class LedgerTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ledgertest-XXXXXX";
    dir = mkdtemp(tmpl);
    if (GetParam() == Backend::Sqlite) {
      setting = dir + "/ledger.sqlite";
    } else {
      const auto [url, why] = PgServer();
      if (url.empty()) GTEST_SKIP() << "PostgreSQL half skipped: " << why;
      server = url;
      static std::atomic<int> n{0};
      db = "t" + std::to_string(::getpid()) + "_" + std::to_string(n++);
      fp::ledger::OpenPostgres(server)->run("CREATE DATABASE " + db, {});
      setting = WithDatabase(server, db);
    }
    ::setenv("RZN_LEDGER", setting.c_str(), 1);
    // Ends that a ledger could not take are kept here, not in the user's own folder.
    ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
  }
  void TearDown() override {
    if (!db.empty()) {
      try {
        auto c = fp::ledger::OpenPostgres(server);
        c->run("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)", {});
      } catch (...) {
      }
    }
    std::filesystem::remove_all(dir);
  }
  bool postgres() const { return GetParam() == Backend::Postgres; }
  std::unique_ptr<fp::ledger::Ledger> open() { return fp::ledger::OpenLedger(setting); }
  // A connection of the test's own, beside the ledger's.
  std::unique_ptr<fp::ledger::Connection> raw() {
    return postgres() ? fp::ledger::OpenPostgres(setting) : fp::ledger::OpenSqlite(setting);
  }
  // A setting whose ledger cannot be opened: a folder in the file's place, a server not there.
  std::string broken() {
    if (!postgres()) {
      std::filesystem::create_directories(dir + "/folder.sqlite");
      return dir + "/folder.sqlite";
    }
    return "postgresql://ledger@/postgres?host=" + dir + "/nowhere";
  }

  std::string dir, setting, server, db;
};

}  // namespace ledgertest
