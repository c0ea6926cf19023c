/*
 * Wraps one SQLite connection so that callers pass SQL with typed parameters and get back plain
 * rows of variants. Opening yields an owning pointer or an error, and the destructor closes the
 * connection. Parameterised work goes through query, which prepares, binds, steps and copies out
 * each row; exec is the same path with the rows dropped, while script hands a whole text to
 * SQLite. The static converters then read a cell as the type the caller wants, whatever type
 * SQLite stored.
 */
#include "tools/sandbox/Database.hpp"

#include <fmt/format.h>

namespace sandbox {

namespace {

// Lets unique_ptr finalize the statement on each way out of query, including the early error
// return while stepping.
struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

}  // namespace

base::Result<std::unique_ptr<Database>> Database::open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails: its message must be copied
    // before the close that frees it.
    std::string text = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return base::Error{1, fmt::format("cannot open {}: {}", path, text)};
  }
  return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() {
  sqlite3_close(db_);
}

base::Result<std::vector<Database::Row>> Database::query(std::string_view sql, const std::vector<Param>& params) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    return base::Error{1, sqlite3_errmsg(db_)};
  }
  std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] binds to the first "?".
    int index = static_cast<int>(i) + 1;
    const Param& p = params[i];
    if (auto* n = std::get_if<std::int64_t>(&p)) {
      sqlite3_bind_int64(raw, index, *n);
    } else if (auto* d = std::get_if<double>(&p)) {
      sqlite3_bind_double(raw, index, *d);
    } else if (auto* s = std::get_if<std::string>(&p)) {
      // SQLITE_TRANSIENT makes SQLite take its own copy; the explicit size keeps text with
      // embedded zero bytes whole.
      sqlite3_bind_text(raw, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(raw, index);
    }
  }
  std::vector<Row> rows;
  for (;;) {
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) { break; }
    // Rows gathered before a failing step are dropped: the caller gets all of them or an error.
    if (rc != SQLITE_ROW) { return base::Error{1, sqlite3_errmsg(db_)}; }
    Row row;
    for (int c = 0, n = sqlite3_column_count(raw); c < n; ++c) {
      switch (sqlite3_column_type(raw, c)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(raw, c)));
          break;
        case SQLITE_FLOAT:
          row.emplace_back(sqlite3_column_double(raw, c));
          break;
        case SQLITE_NULL:
          row.emplace_back(nullptr);
          break;
        default: {
          // Text and blobs both end up as strings. The pointer is fetched before the size because
          // column_text may convert the value, which can change its byte count; an empty blob
          // gives null, hence the "".
          auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
          row.emplace_back(std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(raw, c))));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

base::Status Database::exec(std::string_view sql, const std::vector<Param>& params) {
  auto rows = query(sql, params);
  if (!rows.ok()) { return rows.error(); }
  return base::Ok{};
}

base::Status Database::script(const std::string& sql) {
  char* message = nullptr;
  // Stops at the first failing statement; those before it stay applied unless the script opened a
  // transaction.
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "failed";
    sqlite3_free(message);
    return base::Error{1, text};
  }
  return base::Ok{};
}

std::string Database::text(const Param& p) {
  if (auto* s = std::get_if<std::string>(&p)) { return *s; }
  if (auto* n = std::get_if<std::int64_t>(&p)) { return std::to_string(*n); }
  if (auto* d = std::get_if<double>(&p)) { return fmt::format("{}", *d); }
  return {};
}

// Never fails: 2.9 becomes 2, "12abc" becomes 12, and null or text without a leading number
// becomes 0.
std::int64_t Database::integer(const Param& p) {
  if (auto* n = std::get_if<std::int64_t>(&p)) { return *n; }
  if (auto* d = std::get_if<double>(&p)) { return static_cast<std::int64_t>(*d); }
  if (auto* s = std::get_if<std::string>(&p)) { return std::atoll(s->c_str()); }
  return 0;
}

double Database::real(const Param& p) {
  if (auto* d = std::get_if<double>(&p)) { return *d; }
  if (auto* n = std::get_if<std::int64_t>(&p)) { return static_cast<double>(*n); }
  if (auto* s = std::get_if<std::string>(&p)) { return std::atof(s->c_str()); }
  return 0;
}

}  // namespace sandbox
