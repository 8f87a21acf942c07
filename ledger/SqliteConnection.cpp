// The ledger in an SQLite file: WAL, so that readers never wait for a writer; synchronous=FULL,
// so that a committed record is on the disk before the transfer goes on; a busy timeout, so that
// two benches writing at once wait for each other. The file is never made anew over a damaged one.
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <functional>
#include <filesystem>

#include "ledger/Connection.h"
#include "text/TerminalText.h"

namespace fp::ledger {
namespace {

constexpr int BusyTimeoutMs = 5000;

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(std::string path) : path_(std::move(path)) {
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw Error(path_ + ": " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Closing leaves the write-ahead log to the next checkpoint instead of syncing the whole file
    // at the end of every run: each commit is on the disk already.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    try {
      // Reading the header first tells a file that is no database from one that is.
      setUp("PRAGMA schema_version");
      setUp("PRAGMA journal_mode=WAL");
      setUp("PRAGMA synchronous=FULL");
      setUp("PRAGMA foreign_keys=ON");
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }
  ~SqliteConnection() override { sqlite3_close(db_); }

  Dialect dialect() const override { return Dialect::Sqlite; }
  std::string where() const override { return path_; }

  std::vector<Row> run(std::string_view sql, const std::vector<Value>& params) override {
    Statement guard;
    prepare(guard, sql, params);
    sqlite3_stmt* const st = guard.s;
    std::vector<Row> rows;
    for (;;) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) fail();
      Row row;
      const int n = sqlite3_column_count(st);
      for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st, c))); break;
          case SQLITE_TEXT:
            row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
            break;
          case SQLITE_BLOB: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, c));
            row.emplace_back(Bytes(p, p + sqlite3_column_bytes(st, c)));
            break;
          }
          default: row.emplace_back(std::monostate{}); break;
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void each(std::string_view sql, const std::vector<Value>& params,
            const std::function<void(const Cursor&)>& row) override {
    struct At final : Cursor {
      sqlite3_stmt* st = nullptr;
      std::int64_t integer(int c) const override { return sqlite3_column_int64(st, c); }
      std::string_view text(int c) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, c))) : std::string_view();
      }
    };
    Statement guard;
    prepare(guard, sql, params);
    At at;
    at.st = guard.s;
    for (;;) {
      const int rc = sqlite3_step(at.st);
      if (rc == SQLITE_DONE) return;
      if (rc != SQLITE_ROW) fail();
      row(at);
    }
  }

  void beginWrite() override { run("BEGIN IMMEDIATE", {}); }
  void commit() override { run("COMMIT", {}); }
  void rollback() noexcept override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  std::string integrity() override {
    std::string all;
    for (const Row& r : run("PRAGMA integrity_check", {})) all += (all.empty() ? "" : "; ") + AsText(r.at(0));
    return all;
  }

 private:
  // A statement of the opening. Turning a new file to WAL while another program creates the
  // ledger is refused at once, without the busy timeout's wait (SQLite would deadlock else):
  // it is tried again until the busy timeout has passed.
  void setUp(std::string_view sql) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
      try {
        run(sql, {});
        return;
      } catch (const Error&) {
        const int code = sqlite3_extended_errcode(db_) & 0xFF;
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= until) throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s); }
  };

  // The statement compiled, its parameters $1, $2 ... bound.
  void prepare(Statement& guard, std::string_view sql, const std::vector<Value>& params) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &guard.s, nullptr) != SQLITE_OK) fail();
    sqlite3_stmt* const st = guard.s;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string name = std::string(1, '$').append(std::to_string(i + 1));
      const int at = sqlite3_bind_parameter_index(st, name.c_str());
      if (at == 0) continue;
      const Value& v = params[i];
      int rc = SQLITE_OK;
      if (const auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(st, at, *n);
      else if (const auto* s = std::get_if<std::string>(&v))
        rc = sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else if (const auto* b = std::get_if<Bytes>(&v))
        rc = sqlite3_bind_blob(st, at, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
      else rc = sqlite3_bind_null(st, at);
      if (rc != SQLITE_OK) fail();
    }
  }

  [[noreturn]] void fail() {
    const int code = sqlite3_extended_errcode(db_);
    std::string why = ForTerminal(sqlite3_errmsg(db_));  // a damaged schema's text may be any bytes
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
      why += " (another program held it for more than " + std::to_string(BusyTimeoutMs / 1000) + " s)";
    const bool damaged = (code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT;
    if (damaged)
      why += "; the file was left as it is: move it aside to start a new ledger";
    else if ((code & 0xFF) == SQLITE_FULL)
      why += " (the disk is full)";
    else if ((code & 0xFF) == SQLITE_READONLY || (code & 0xFF) == SQLITE_CANTOPEN || (code & 0xFF) == SQLITE_IOERR)
      if (const int e = sqlite3_system_errno(db_); e != 0) why += std::string(" (") + std::strerror(e) + ")";
    throw Error(path_ + ": " + why, damaged);
  }

  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& path) {
  const std::filesystem::path p(path);
  if (p.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) throw Error(path + ": its folder cannot be made: " + ec.message());
  }
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) throw Error(path + ": is a folder, not a ledger file");
  return std::make_unique<SqliteConnection>(path);
}

}  // namespace fp::ledger
