// The ledger in a PostgreSQL database, for a service organisation whose benches share one
// history. Through libpq's C API: it is the interface the server's own tools use, ships with
// every PostgreSQL, and the ledger needs only a connection and parameterised statements.
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ledger/Connection.h"

namespace fp::ledger {
namespace {

constexpr unsigned ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23;

Bytes FromHex(const char* s, std::size_t n) {
  Bytes b;
  if (n < 2 || s[0] != '\\' || s[1] != 'x') return b;
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (std::size_t i = 2; i + 1 < n; i += 2) b.push_back(static_cast<std::uint8_t>(nib(s[i]) << 4 | nib(s[i + 1])));
  return b;
}

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(const std::string& url) : where_(ShownSetting(url)) {
    // No wait without a bound: 5 s to connect, a server that stops answering found by TCP
    // keepalives within about 10 s, a statement that the server does not finish ended after 10 s.
    const char* keys[] = {"dbname", "connect_timeout", "application_name", "keepalives_idle", "keepalives_interval",
                          "keepalives_count", "options", nullptr};
    const char* values[] = {url.c_str(), "5", "rzn6000", "5", "2", "3", "-c statement_timeout=10000", nullptr};
    pg_ = PQconnectdbParams(keys, values, 1);
    if (!pg_ || PQstatus(pg_) != CONNECTION_OK) {
      const std::string why = WithoutSecrets(pg_ ? Trimmed(PQerrorMessage(pg_)) : "out of memory", url);
      PQfinish(pg_);
      pg_ = nullptr;
      throw Error(where_ + ": cannot connect: " + why);
    }
    // A lock held by another bench is waited for as long as SQLite's busy timeout.
    run("SET lock_timeout = '5s'", {});
    run("SET client_min_messages = warning", {});
  }
  ~PostgresConnection() override { PQfinish(pg_); }

  Dialect dialect() const override { return Dialect::Postgres; }
  std::string where() const override { return where_; }

  void each(std::string_view sql, const std::vector<Value>& params,
            const std::function<void(const Cursor&)>& row) override {
    struct At final : Cursor {
      PGresult* res = nullptr;
      int r = 0;
      std::int64_t integer(int c) const override { return std::strtoll(PQgetvalue(res, r, c), nullptr, 10); }
      std::string_view text(int c) const override {
        return {PQgetvalue(res, r, c), static_cast<std::size_t>(PQgetlength(res, r, c))};
      }
    };
    Result result;
    execute(result, sql, params);
    At at;
    at.res = result.r;
    for (const int n = PQntuples(at.res); at.r < n; ++at.r) row(at);
  }

  std::vector<Row> run(std::string_view sql, const std::vector<Value>& params) override {
    Result result;
    execute(result, sql, params);
    PGresult* const res = result.r;
    std::vector<Row> rows;
    const int nrows = PQntuples(res), ncols = PQnfields(res);
    for (int r = 0; r < nrows; ++r) {
      Row row;
      for (int c = 0; c < ncols; ++c) {
        if (PQgetisnull(res, r, c)) {
          row.emplace_back(std::monostate{});
          continue;
        }
        const char* s = PQgetvalue(res, r, c);
        const std::size_t n = static_cast<std::size_t>(PQgetlength(res, r, c));
        switch (PQftype(res, c)) {
          case Int8Oid: case Int4Oid: case Int2Oid: row.emplace_back(static_cast<std::int64_t>(std::strtoll(s, nullptr, 10))); break;
          case ByteaOid: row.emplace_back(FromHex(s, n)); break;
          default: row.emplace_back(std::string(s, n)); break;
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void beginWrite() override { run("BEGIN", {}); }
  void commit() override { run("COMMIT", {}); }
  void rollback() noexcept override {
    if (PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) != PQTRANS_IDLE) PQclear(PQexec(pg_, "ROLLBACK"));
  }
  // The server keeps its own pages whole; what the ledger can check is that it answers.
  std::string integrity() override {
    run("SELECT 1", {});
    return "ok";
  }

 private:
  struct Result {
    PGresult* r = nullptr;
    Result() = default;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(r); }
  };

  // Runs the statement with its parameters $1, $2 ...; throws Error when the server refused it.
  void execute(Result& result, std::string_view sql, const std::vector<Value>& params) {
    std::vector<std::string> text(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      if (const auto* n = std::get_if<std::int64_t>(&v)) {
        text[i] = std::to_string(*n);
        values[i] = text[i].c_str();
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        values[i] = s->c_str();
      } else if (const auto* b = std::get_if<Bytes>(&v)) {
        values[i] = reinterpret_cast<const char*>(b->data());
        lengths[i] = static_cast<int>(b->size());
        formats[i] = 1;
      } else {
        values[i] = nullptr;
      }
    }
    const std::string stmt(sql);
    result.r = PQexecParams(pg_, stmt.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                            lengths.data(), formats.data(), 0);
    PGresult* const res = result.r;
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      std::string why = Trimmed(res ? PQresultErrorMessage(res) : PQerrorMessage(pg_));
      if (PQstatus(pg_) != CONNECTION_OK) why = "the server is gone: " + why;
      throw Error(where_ + ": " + why);
    }
  }

  // libpq's message on one line: its line breaks and the tabs that indent its hints as one blank.
  static std::string Trimmed(const std::string& s) {
    std::string out;
    for (const char c : s) {
      const bool blank = c == '\n' || c == '\t' || c == ' ';
      if (!blank) out.push_back(c);
      else if (!out.empty() && out.back() != ' ') out.push_back(' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  std::string where_;
  PGconn* pg_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& url) { return std::make_unique<PostgresConnection>(url); }

}  // namespace fp::ledger
