// The little the ledger asks of a database: run one statement with parameters $1, $2 ... and
// give back its rows. SQLite and PostgreSQL each implement it; the ledger's schema and queries
// are written once above it (SqlLedger.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ledger/Ledger.h"

namespace fp::ledger {

using Value = std::variant<std::monostate, std::int64_t, std::string, Bytes>;
using Row = std::vector<Value>;

enum class Dialect : std::uint8_t { Sqlite, Postgres };

// The row a statement that reads is at; what it gives is valid until the next row.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual std::int64_t integer(int column) const = 0;    // NULL reads 0
  virtual std::string_view text(int column) const = 0;  // NULL reads ""
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Dialect dialect() const = 0;
  virtual std::string where() const = 0;
  // Throws Error with where() and the database's words.
  virtual std::vector<Row> run(std::string_view sql, const std::vector<Value>& params = {}) = 0;
  // Runs a statement that reads and hands each row to `row` as it comes, none of them kept:
  // a long history costs no more memory than one row.
  virtual void each(std::string_view sql, const std::vector<Value>& params,
                    const std::function<void(const Cursor&)>& row) = 0;
  // A transaction that writes: taken at once (SQLite: BEGIN IMMEDIATE, so that two writers
  // wait for each other instead of failing), committed durably.
  virtual void beginWrite() = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  virtual std::string integrity() = 0;
};

std::unique_ptr<Connection> OpenSqlite(const std::string& path);
std::unique_ptr<Connection> OpenPostgres(const std::string& url);
std::unique_ptr<Ledger> LedgerOver(std::unique_ptr<Connection> c);

// Values of a row, read leniently (a NULL reads 0 or "").
std::int64_t AsInt(const Value& v);
std::string AsText(const Value& v);
Bytes AsBytes(const Value& v);

}  // namespace fp::ledger
