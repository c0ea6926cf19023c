#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/store/Model.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

/// One prepared SQLite statement. Every value goes in through bind; every return code
/// is checked and comes back as a kErrorDatabase error carrying SQLite's message.
class Statement {
 public:
  using Binding = std::pair<base::Value, bool>;  // value, bind as a blob

  static base::Result<Statement> prepare(sqlite3* db, std::string_view sql);

  // Binds in order from the first parameter: integers, reals, booleans (0/1), texts
  // (or blobs), null for missing and null.
  base::Status bind(const std::vector<Binding>& values);
  // True while a row is ready; false when done.
  base::Result<bool> step();
  // Runs to completion, ignoring rows.
  base::Status run();
  // Back to before the first step, its values unbound: ready to run again (and holding no
  // read open meanwhile).
  void reset();

  std::int64_t integerAt(int column) const;
  std::string textAt(int column) const;
  bool isNullAt(int column) const;
  // The column read as the attribute type keeps it (null stays null).
  base::Value valueAt(int column, AttributeType type) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  sqlite3* db_ = nullptr;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// An error for a failed SQLite call: the operation and SQLite's own message.
base::Error databaseError(sqlite3* db, int rc, std::string_view what);
// Prepares, binds and runs a statement that returns no rows.
base::Status execute(sqlite3* db, std::string_view sql, const std::vector<Statement::Binding>& values = {});

}  // namespace store
