/*
 * Wraps SQLite's C calls for compiling, binding, stepping and reading a statement, and turns
 * failure codes into errors. A statement is prepared, bound, then stepped; columns may be read
 * only while the last step returned true. To run it again, reset it before binding, because SQLite
 * refuses new values on a statement in mid-run. The connection is borrowed, so it must outlive its
 * statements, while the compiled statement is owned and finalized on destruction.
 */
#include "Platform/store/Statement.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace store {

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);  // its code repeats the last step's, already reported
}

// SQLite keeps only the latest message per connection, so call this straight after the failed
// call. Without a connection the text comes from the code alone. A result reads like: prepare:
// near "FORM": syntax error (1).
base::Error databaseError(sqlite3* db, int rc, std::string_view what) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return base::Error{kErrorDatabase, fmt::format("{}: {} ({})", what, message ? message : "unknown", rc)};
}

base::Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return databaseError(db, rc, "prepare");
  }
  // SQLite reports success but hands back no statement when the text is empty or only a comment.
  if (!stmt) { return base::Error{kErrorDatabase, "prepare: empty statement"}; }
  return Statement(db, stmt);
}

base::Status Statement::bind(const std::vector<Binding>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1. More values than
    // parameters ends in a range error; parameters left without a value read as null.
    int index = static_cast<int>(i) + 1;
    const auto& [value, blob] = values[i];
    int rc = SQLITE_OK;
    if (value.isInteger() || value.isBool()) {
      rc = sqlite3_bind_int64(stmt_.get(), index, value.integerValue());
    } else if (value.isReal()) {
      rc = sqlite3_bind_double(stmt_.get(), index, value.doubleValue());
    } else if (value.isText() && blob) {
      const std::string& bytes = value.text();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so the values may be destroyed before the
      // first step. An empty string still has a non-null data(), so it is stored as an empty blob
      // and not as null.
      rc = sqlite3_bind_blob64(stmt_.get(), index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    } else if (value.isText()) {
      const std::string& text = value.text();
      rc = sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(stmt_.get(), index);
    }
    if (rc != SQLITE_OK) { return databaseError(db_, rc, "bind"); }
  }
  return base::Ok{};
}

base::Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) { return true; }
  if (rc == SQLITE_DONE) { return false; }
  return databaseError(db_, rc, "step");
}

base::Status Statement::run() {
  for (;;) {
    auto row = step();
    if (!row.ok()) { return row.error(); }
    if (!row.value()) { return base::Ok{}; }
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_.get());  // its code repeats the last step's, already reported
  sqlite3_clear_bindings(stmt_.get());
}

std::int64_t Statement::integerAt(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

std::string Statement::textAt(int column) const {
  // The text must be fetched before its size: the first call may convert the column to UTF-8,
  // which changes the byte count. Null comes back as an empty string.
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  int size = sqlite3_column_bytes(stmt_.get(), column);
  if (!text || size <= 0) { return {}; }
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

bool Statement::isNullAt(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

base::Value Statement::valueAt(int column, AttributeType type) const {
  // Checked before any read, since the typed reads would turn null into 0 or an empty string, and
  // a conversion would make the column's reported type unreliable.
  if (isNullAt(column)) { return base::Value::null(); }
  switch (type) {
    case AttributeType::Integer:
      return base::Value(static_cast<long long>(integerAt(column)));
    case AttributeType::Real:
      return base::Value(sqlite3_column_double(stmt_.get(), column));
    case AttributeType::Boolean:
      return base::Value(integerAt(column) != 0);
    case AttributeType::Text:
      return base::Value(textAt(column));
    case AttributeType::Binary: {
      const void* bytes = sqlite3_column_blob(stmt_.get(), column);
      int size = sqlite3_column_bytes(stmt_.get(), column);
      // SQLite returns a null pointer for a zero-length blob; the column is known not to be null
      // here, so the value is empty.
      if (!bytes || size <= 0) { return base::Value(std::string()); }
      return base::Value(std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
    }
  }
  return base::Value::null();
}

base::Status execute(sqlite3* db, std::string_view sql, const std::vector<Statement::Binding>& values) {
  auto statement = Statement::prepare(db, sql);
  if (!statement.ok()) { return statement.error(); }
  auto bound = statement.value().bind(values);
  if (!bound.ok()) { return bound; }
  return statement.value().run();
}

}  // namespace store
