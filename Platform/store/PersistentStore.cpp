/*
 * Keeps a model's objects in a SQLite file, with one table per entity and one row per object,
 * keyed by Z_PK. open creates or migrates the tables before it hands out a store, so the other
 * methods can count on the columns of the model being there. Reads go through selectSql, which
 * builds the text and its bindings together; writes go through apply, which does not open a
 * transaction itself. Its two callers supply one: commit makes the changes last, and
 * withChangesApplied undoes them after running a query over them.
 */
#include "Platform/store/PersistentStore.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/store/Statement.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace store {

namespace {

constexpr const char* kMetadataTable = "Z_METADATA";
// Both keys name rows in existing files. With another version key, migrate would find no version
// there and could not refuse a file from a newer model.
constexpr const char* kVersionKey = "modelVersion";
constexpr const char* kNameKey = "modelName";

// These words end up in the table definitions and migrate compares them with the model, so
// changing one makes existing files with such a column fail as incompatible.
const char* declaredType(AttributeType type) {
  switch (type) {
    case AttributeType::Integer:
      return "INTEGER";
    case AttributeType::Real:
      return "REAL";
    case AttributeType::Boolean:
      return "BOOLEAN";
    case AttributeType::Text:
      return "TEXT";
    case AttributeType::Binary:
      return "BLOB";
  }
  return "TEXT";
}

// Folds ASCII letters only and accepts no synonyms: "integer" matches "INTEGER", but "INT" does
// not.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) { return false; }
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) { return false; }
  }
  return true;
}

// Names come from a checked model, so double quotes are all they need.
std::string quoteName(std::string_view name) {
  return fmt::format("\"{}\"", name);
}

// Binary values are held as text, so the value alone cannot tell them from Text; the flag carries
// that difference to the binding.
Statement::Binding bindingFor(const Attribute& attribute, const base::Value& value) {
  return {value, attribute.type == AttributeType::Binary};
}

// Replaces the code and keeps the text, so a caller sees which operation failed while SQLite's
// message survives.
base::Error withCode(base::Error error, int code) {
  error.code = code;
  return error;
}

}  // namespace

void PersistentStore::Closer::operator()(sqlite3* db) const {
  // Every statement is finalized by then; close_v2 would defer the close otherwise.
  sqlite3_close_v2(db);
}

PersistentStore::PersistentStore(std::filesystem::path path, std::shared_ptr<const Model> model, sqlite3* db)
    : path_(std::move(path)), model_(std::move(model)), db_(db) {}

PersistentStore::~PersistentStore() = default;

base::Result<std::shared_ptr<PersistentStore>> PersistentStore::open(const std::filesystem::path& path, Model model) {
  base::assertMainThread();
  // A bare file name has no parent path, so there is no directory to create.
  if (path.has_parent_path()) {
    auto made = base::Files::createDirectories(path.parent_path());
    if (!made.ok()) { return withCode(made.error(), kErrorCannotOpen); }
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The handle exists even when opening failed; the store owns it from here on.
  std::shared_ptr<PersistentStore> store(
      new PersistentStore(path, std::make_shared<const Model>(std::move(model)), raw));
  // The error is built from the handle before the local store is destroyed, which closes that
  // handle.
  if (rc != SQLITE_OK) { return withCode(databaseError(raw, rc, "open"), kErrorCannotOpen); }
  rc = sqlite3_extended_result_codes(raw, 1);
  if (rc != SQLITE_OK) { return withCode(databaseError(raw, rc, "open"), kErrorCannotOpen); }

  auto migrated = store->migrate();
  if (!migrated.ok()) {
    const auto& error = migrated.error();
    // Only plain database errors are recoded. A newer or incompatible model keeps its own code, so
    // the caller can tell it from a file that will not open.
    return error.code == kErrorDatabase ? withCode(error, kErrorCannotOpen) : error;
  }
  return store;
}

// Brings the file up to the model in one transaction: check the stored version, create missing
// tables, add missing columns, then record version and name. On failure the whole step is rolled
// back, including the metadata table if it was new. Columns the model does not list are left
// alone.
base::Status PersistentStore::migrate() {
  sqlite3* db = db_.get();
  // A file that is no database fails here, at its first read.
  auto begun = execute(db, "BEGIN IMMEDIATE");
  if (!begun.ok()) { return begun; }

  // As a lambda, the work can return early from any step and still reach the single COMMIT or
  // ROLLBACK below; its prepared statements are also out of scope by then.
  auto body = [&]() -> base::Status {
    auto made = execute(db, fmt::format("CREATE TABLE IF NOT EXISTS {} (\"Z_KEY\" TEXT PRIMARY KEY, \"Z_VALUE\")",
                                        quoteName(kMetadataTable)));
    if (!made.ok()) { return made; }

    auto versionQuery = Statement::prepare(
        db, fmt::format("SELECT \"Z_VALUE\" FROM {} WHERE \"Z_KEY\" = ?", quoteName(kMetadataTable)));
    if (!versionQuery.ok()) { return versionQuery.error(); }
    auto& query = versionQuery.value();
    if (auto bound = query.bind({{base::Value(kVersionKey), false}}); !bound.ok()) { return bound; }
    auto row = query.step();
    if (!row.ok()) { return row.error(); }
    // A file at version 3 opened with a version 2 model stops here. With no version row, or with
    // an equal or lower version, the migration goes on.
    if (row.value() && query.integerAt(0) > model_->version()) {
      return base::Error{kErrorNewerModel, fmt::format("the store was written by model version {}, this is {}",
                                                       query.integerAt(0), model_->version())};
    }

    for (const auto& entity : model_->entities()) {
      auto columnsQuery = Statement::prepare(db, "SELECT name, type FROM pragma_table_info(?)");
      if (!columnsQuery.ok()) { return columnsQuery.error(); }
      auto& columns = columnsQuery.value();
      if (auto bound = columns.bind({{base::Value(entity.name), false}}); !bound.ok()) { return bound; }
      std::map<std::string, std::string> existing;  // column name -> declared type
      for (;;) {
        auto next = columns.step();
        if (!next.ok()) { return next.error(); }
        if (!next.value()) { break; }
        existing[columns.textAt(0)] = columns.textAt(1);
      }

      // Every SQLite table has at least one column, so an empty result means the table does not
      // exist. A new table gets all attributes at once and has no rows to fill.
      if (existing.empty()) {
        std::string sql = fmt::format("CREATE TABLE {} (\"Z_PK\" INTEGER PRIMARY KEY", quoteName(entity.name));
        for (const auto& attribute : entity.attributes) {
          sql += fmt::format(", {} {}", quoteName(attribute.name), declaredType(attribute.type));
        }
        sql += ")";
        if (auto created = execute(db, sql); !created.ok()) { return created; }
        continue;
      }
      // Without Z_PK the rows could not be matched to object ids, so a table of the same name made
      // by something else is refused rather than altered.
      if (!existing.contains("Z_PK")) {
        return base::Error{kErrorIncompatible, fmt::format("table {} is not one of the store's", entity.name)};
      }
      for (const auto& attribute : entity.attributes) {
        auto found = existing.find(attribute.name);
        if (found != existing.end()) {
          // An existing column must already have the declared type; no stored values are
          // converted.
          if (!sameIgnoringCase(found->second, declaredType(attribute.type))) {
            return base::Error{kErrorIncompatible,
                               fmt::format("{}.{} is stored as {}, the model says {}", entity.name, attribute.name,
                                           found->second, declaredType(attribute.type))};
          }
          continue;
        }
        auto added = execute(db, fmt::format("ALTER TABLE {} ADD COLUMN {} {}", quoteName(entity.name),
                                             quoteName(attribute.name), declaredType(attribute.type)));
        if (!added.ok()) { return added; }
        // Objects stored before the attribute existed read its default, as new ones do.
        if (!attribute.defaultValue.isNil()) {
          // Needs no WHERE clause: the column was added just above, so every row still holds null
          // there. Columns that existed before never reach this point, so their nulls stay.
          auto filled =
              execute(db, fmt::format("UPDATE {} SET {} = ?", quoteName(entity.name), quoteName(attribute.name)),
                      {bindingFor(attribute, attribute.defaultValue)});
          if (!filled.ok()) { return filled; }
        }
      }
    }

    // Z_KEY is the primary key, so OR REPLACE overwrites the row of an earlier migration instead
    // of failing on the duplicate.
    auto write =
        fmt::format("INSERT OR REPLACE INTO {} (\"Z_KEY\", \"Z_VALUE\") VALUES (?, ?)", quoteName(kMetadataTable));
    if (auto s = execute(db, write, {{base::Value(kVersionKey), false}, {base::Value(model_->version()), false}});
        !s.ok()) {
      return s;
    }
    return execute(db, write, {{base::Value(kNameKey), false}, {base::Value(model_->name()), false}});
  };

  auto status = body();
  if (status.ok()) { status = execute(db, "COMMIT"); }
  // Autocommit is off only while a transaction is open. SQLite ends the transaction itself after
  // some errors, and a ROLLBACK would then fail and add a misleading message.
  if (!status.ok() && !sqlite3_get_autocommit(db)) {
    auto undone = execute(db, "ROLLBACK");
    if (!undone.ok()) { return base::Error{status.error().code, status.error().text + "; " + undone.error().text}; }
  }
  return status;
}

// Returns the SQL and fills bindings in the order of its question marks; entity is set for the
// caller to read the columns by. Attribute names are checked against the entity before they enter
// the text.
base::Result<std::string> PersistentStore::selectSql(const FetchRequest& request, const Entity*& entity,
                                                     std::vector<Statement::Binding>& bindings, bool counting) {
  entity = model_->entity(request.entityName);
  if (!entity) { return base::Error{kErrorUnknownName, fmt::format("no entity \"{}\"", request.entityName)}; }

  std::string sql;
  if (counting) {
    sql = fmt::format("SELECT COUNT(*) FROM {}", quoteName(entity->name));
  } else {
    // This order is what select relies on: the id is column 0 and attribute i is column i + 1.
    sql = "SELECT \"Z_PK\"";
    for (const auto& attribute : entity->attributes) { sql += ", " + quoteName(attribute.name); }
    sql += fmt::format(" FROM {}", quoteName(entity->name));
  }
  if (request.predicate) {
    auto where = request.predicate->toSql(*entity);
    if (!where.ok()) { return where.error(); }
    sql += " WHERE " + where.value().clause;
    // Assigns the whole vector, so it must come before the limit and offset are appended; their
    // marks stand last in the text.
    bindings = std::move(where.value().bindings);
  }
  // A count leaves here, so sort keys are not checked and the request's limit and offset do not
  // reduce the number.
  if (counting) { return sql; }

  sql += " ORDER BY ";
  for (const auto& sort : request.sortDescriptors) {
    if (entity->indexOf(sort.key) < 0) {
      return base::Error{kErrorUnknownName,
                         fmt::format("{} has no attribute \"{}\" to sort by", entity->name, sort.key)};
    }
    // The trailing comma is always followed by Z_PK. A descending sort on "name" gives ORDER BY
    // "name" DESC, "Z_PK" ASC.
    sql += fmt::format("{} {}, ", quoteName(sort.key), sort.ascending ? "ASC" : "DESC");
  }
  // Insertion order breaks ties, so equal keys page the same way every time.
  sql += "\"Z_PK\" ASC LIMIT ? OFFSET ?";
  // SQLite reads a negative limit as no limit, and its OFFSET needs a LIMIT before it. A limit of
  // 20 with offset 40 returns matches 41 to 60.
  long long limit = request.fetchLimit == 0 ? -1 : static_cast<long long>(request.fetchLimit);
  bindings.push_back({base::Value(limit), false});
  bindings.push_back({base::Value(static_cast<long long>(request.fetchOffset)), false});
  return sql;
}

base::Result<std::vector<PersistentStore::Row>> PersistentStore::select(const FetchRequest& request) {
  const Entity* entity = nullptr;
  std::vector<Statement::Binding> bindings;
  auto sql = selectSql(request, entity, bindings, /*counting=*/false);
  if (!sql.ok()) { return sql.error(); }
  auto statement = Statement::prepare(db_.get(), sql.value());
  if (!statement.ok()) { return statement.error(); }
  auto& query = statement.value();
  if (auto bound = query.bind(bindings); !bound.ok()) { return bound.error(); }

  // All rows are collected before returning, because withChangesApplied takes the pending changes
  // back as soon as its body is done.
  std::vector<Row> rows;
  for (;;) {
    auto next = query.step();
    if (!next.ok()) { return next.error(); }
    if (!next.value()) { break; }
    Row row;
    row.id = query.integerAt(0);
    row.values.reserve(entity->attributes.size());
    for (size_t i = 0; i < entity->attributes.size(); ++i) {
      row.values.push_back(query.valueAt(static_cast<int>(i) + 1, entity->attributes[i].type));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

base::Result<std::uint64_t> PersistentStore::count(const FetchRequest& request) {
  const Entity* entity = nullptr;
  std::vector<Statement::Binding> bindings;
  auto sql = selectSql(request, entity, bindings, /*counting=*/true);
  if (!sql.ok()) { return sql.error(); }
  auto statement = Statement::prepare(db_.get(), sql.value());
  if (!statement.ok()) { return statement.error(); }
  auto& query = statement.value();
  if (auto bound = query.bind(bindings); !bound.ok()) { return bound.error(); }
  auto row = query.step();
  if (!row.ok()) { return row.error(); }
  // COUNT(*) gives one row even for an empty table, so a missing row is an error and not a zero.
  if (!row.value()) { return base::Error{kErrorDatabase, "count returned no row"}; }
  return static_cast<std::uint64_t>(query.integerAt(0));
}

// Runs one statement per change, in the order given, and stops at the first failure. Earlier
// changes are then already applied, so the caller must hold a transaction or savepoint to undo
// them.
base::Status PersistentStore::apply(const std::vector<Change>& changes) {
  for (const auto& change : changes) {
    const Entity& entity = *change.entity;
    std::string sql;
    std::vector<Statement::Binding> bindings;
    switch (change.kind) {
      case Change::Kind::Insert: {
        std::string columns = "\"Z_PK\"";
        std::string marks = "?";
        bindings.push_back({base::Value(static_cast<long long>(change.id)), false});
        // Column, mark and binding are added together for each value, so the three lists stay in
        // step. Two values give three marks, the first being for the id.
        for (const auto& [index, value] : change.values) {
          const Attribute& attribute = entity.attributes[index];
          columns += ", " + quoteName(attribute.name);
          marks += ", ?";
          bindings.push_back(bindingFor(attribute, value));
        }
        sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", quoteName(entity.name), columns, marks);
        break;
      }
      case Change::Kind::Update: {
        // An UPDATE with an empty SET list is not valid SQL.
        if (change.values.empty()) { continue; }
        std::string assignments;
        for (const auto& [index, value] : change.values) {
          const Attribute& attribute = entity.attributes[index];
          if (!assignments.empty()) { assignments += ", "; }
          assignments += quoteName(attribute.name) + " = ?";
          bindings.push_back(bindingFor(attribute, value));
        }
        // The id is bound after the values because its mark is in the WHERE clause, behind those
        // of SET.
        bindings.push_back({base::Value(static_cast<long long>(change.id)), false});
        sql = fmt::format("UPDATE {} SET {} WHERE \"Z_PK\" = ?", quoteName(entity.name), assignments);
        break;
      }
      case Change::Kind::Delete:
        bindings.push_back({base::Value(static_cast<long long>(change.id)), false});
        sql = fmt::format("DELETE FROM {} WHERE \"Z_PK\" = ?", quoteName(entity.name));
        break;
    }
    auto status = execute(db_.get(), sql, bindings);
    if (!status.ok()) { return status; }
  }
  return base::Ok{};
}

base::Status PersistentStore::commit(const std::vector<Change>& changes) {
  // No changes means no transaction, so saving an unchanged context does not take the write lock.
  if (changes.empty()) { return base::Ok{}; }
  auto begun = execute(db_.get(), "BEGIN IMMEDIATE");
  if (!begun.ok()) { return begun; }
  auto status = apply(changes);
  if (status.ok()) {
    status = execute(db_.get(), "COMMIT");
    if (status.ok()) { return status; }
  }
  // A failed COMMIT may already have ended the transaction; then there is nothing to undo.
  if (!sqlite3_get_autocommit(db_.get())) {
    auto undone = execute(db_.get(), "ROLLBACK");
    // The first failure keeps its code, and the rollback's message is appended so that neither is
    // lost.
    if (!undone.ok()) { return base::Error{status.error().code, status.error().text + "; " + undone.error().text}; }
  }
  return status;
}

// Lets body query the store as if the changes were saved, then takes them back whatever the
// outcome. If apply fails midway, body is skipped and the part already applied is undone as well.
base::Status PersistentStore::withChangesApplied(const std::vector<Change>& changes,
                                                 const std::function<base::Status()>& body) {
  if (changes.empty()) { return body(); }
  auto begun = execute(db_.get(), "SAVEPOINT \"Z_PENDING\"");
  if (!begun.ok()) { return begun; }
  auto status = apply(changes);
  if (status.ok()) { status = body(); }
  // The order matters: ROLLBACK TO undoes the changes but leaves the savepoint open, and RELEASE
  // then closes it. Releasing an outermost savepoint commits, so doing that first would write the
  // unsaved changes to the file.
  auto undone = execute(db_.get(), "ROLLBACK TO \"Z_PENDING\"");
  auto released = execute(db_.get(), "RELEASE \"Z_PENDING\"");
  // An error from apply or body is reported ahead of one from the cleanup, since it came first.
  if (!status.ok()) { return status; }
  if (!undone.ok()) { return undone; }
  return released;
}

// The table is asked only on the first call for an entity; later ids come from the counter in
// memory. That covers objects not saved yet, whose ids the table does not show. With 41 as the
// highest key, the calls return 42, 43 and so on.
base::Result<std::int64_t> PersistentStore::allocateId(const Entity& entity) {
  auto found = nextId_.find(entity.name);
  if (found == nextId_.end()) {
    auto statement = Statement::prepare(db_.get(), fmt::format("SELECT MAX(\"Z_PK\") FROM {}", quoteName(entity.name)));
    if (!statement.ok()) { return statement.error(); }
    auto row = statement.value().step();
    if (!row.ok()) { return row.error(); }
    std::int64_t highest = row.value() ? statement.value().integerAt(0) : 0;
    found = nextId_.emplace(entity.name, highest + 1).first;
  }
  return found->second++;
}

}  // namespace store
