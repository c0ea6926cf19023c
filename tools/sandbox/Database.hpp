#pragma once

#include "Platform/base/Result.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sandbox {

/// One SQLite file, prepared statements only. Main (server) thread at a time: the server
/// serialises calls into it.
class Database {
 public:
  using Param = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
  using Row = std::vector<Param>;

  static base::Result<std::unique_ptr<Database>> open(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement with its parameters bound in order; answers every row.
  base::Result<std::vector<Row>> query(std::string_view sql, const std::vector<Param>& params = {});
  base::Status exec(std::string_view sql, const std::vector<Param>& params = {});
  // Several statements without parameters (the schema).
  base::Status script(const std::string& sql);

  static std::string text(const Param& p);
  static std::int64_t integer(const Param& p);
  static double real(const Param& p);

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace sandbox
