#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/store/FetchRequest.hpp"
#include "Platform/store/Model.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace store {

/// One SQLite file holding the objects of a model: a table per entity, a column per
/// attribute, and the model's name and version. Opening migrates a file written by an
/// older version of the model by adding what is new. Contexts read and write through
/// it; one store per file. Main-thread only.
class PersistentStore {
 public:
  // Opens the file, creating it and its directory when missing. Errors: the file cannot
  // be opened or is no SQLite database (kErrorCannotOpen), it was written by a later
  // model version (kErrorNewerModel), an attribute changed its type (kErrorIncompatible).
  // A failed open leaves the file as it was.
  static base::Result<std::shared_ptr<PersistentStore>> open(const std::filesystem::path& path, Model model);
  ~PersistentStore();
  PersistentStore(const PersistentStore&) = delete;
  PersistentStore& operator=(const PersistentStore&) = delete;

  const Model& model() const { return *model_; }
  const std::shared_ptr<const Model>& sharedModel() const { return model_; }
  const std::filesystem::path& path() const { return path_; }

  struct Row {
    std::int64_t id = 0;
    std::vector<base::Value> values;  // in the entity's attribute order
  };
  base::Result<std::vector<Row>> select(const FetchRequest& request);
  // Matching objects, whatever the request's sort, limit and offset.
  base::Result<std::uint64_t> count(const FetchRequest& request);

  struct Change {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    const Entity* entity = nullptr;
    std::int64_t id = 0;
    std::vector<std::pair<size_t, base::Value>> values;  // attribute index, value
  };
  // Writes the changes in one transaction: all of them or, on an error, none.
  base::Status commit(const std::vector<Change>& changes);
  // Runs body with the changes visible to select and count, then takes them back.
  base::Status withChangesApplied(const std::vector<Change>& changes, const std::function<base::Status()>& body);

  // A new object id for the entity, never handed out before by this store.
  base::Result<std::int64_t> allocateId(const Entity& entity);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  PersistentStore(std::filesystem::path path, std::shared_ptr<const Model> model, sqlite3* db);
  base::Status migrate();
  base::Status apply(const std::vector<Change>& changes);
  base::Result<std::string> selectSql(const FetchRequest& request, const Entity*& entity,
                                      std::vector<std::pair<base::Value, bool>>& bindings, bool counting);

  std::filesystem::path path_;
  std::shared_ptr<const Model> model_;
  std::unique_ptr<sqlite3, Closer> db_;
  std::map<std::string, std::int64_t, std::less<>> nextId_;
};

}  // namespace store
