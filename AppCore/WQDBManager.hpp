#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/store/FetchRequest.hpp"
#include "Platform/store/ManagedObject.hpp"
#include "Platform/store/Model.hpp"
#include "Platform/store/ObjectContext.hpp"
#include "Platform/store/PersistentStore.hpp"
#include "Platform/store/Predicate.hpp"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

/// The app's object store: the "VazuZI" model in "Documents/VazuZI.sqlite", opened on
/// first use (older files migrated by adding what is new), with generic operations by
/// entity name. Changes stay in the context until saved. Main-thread only.
///
/// A store that cannot be opened is reported on stderr and by lastError(); the
/// operations then find nothing, count kNotFound and change nothing, and the next
/// operation tries to open it again.
class WQDBManager {
 public:
  using Objects = std::vector<std::shared_ptr<store::ManagedObject>>;
  using Filter = std::optional<store::Predicate>;
  using Sort = std::vector<store::SortDescriptor>;

  static constexpr std::string_view kModelName = "VazuZI";
  // What a count answers when it cannot count.
  static constexpr std::uint64_t kNotFound = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The error code of an update without a dictionary and of a model set too late; the
  // other failures carry the store's codes (store::kErrorCannotOpen, ...).
  static constexpr int kErrorInvalidArgument = 100;

  static WQDBManager& shareInstance();

  // The model the store opens with: "VazuZI" version 1 without entities unless the app
  // sets its own. An error once the model is in use (from the first operation on).
  static base::Status setModel(store::Model model);

  // Opens the store now rather than on first use.
  void loadDB();
  const std::shared_ptr<const store::Model>& managedObjectModel();
  // Null while the store cannot be opened.
  std::shared_ptr<store::PersistentStore> persistentStoreCoordinator();
  // Null while the store cannot be opened.
  std::shared_ptr<store::ObjectContext> managedObjectContext();
  static std::filesystem::path applicationDocumentsDirectory();
  // The failure of the latest operation that failed (opening, fetch, count, update,
  // save); kept until another failure replaces it.
  const std::optional<base::Error>& lastError() const { return lastError_; }

  // Writes the context's changes when it has any. On an error the changes stay for the
  // next save.
  base::Status saveContext();

  // A new unsaved object; null for an unknown entity or no store.
  std::shared_ptr<store::ManagedObject> createObjectWithEntityName(std::string_view name);

  // The matching objects. Empty for an empty name (the store is not opened), an unknown
  // entity or attribute, or no store. pageCount > 0 with index >= 0 returns at most
  // pageCount objects after skipping `index` objects (objects, not pages); otherwise all.
  Objects fetchObjectsWithEntityName(std::string_view name);
  Objects fetchObjectsWithEntityName(std::string_view name, const Filter& filter);
  Objects fetchObjectsWithEntityName(std::string_view name, const Sort& sort);
  Objects fetchObjectsWithEntityName(std::string_view name, const Filter& filter, const Sort& sort);
  Objects fetchObjectsWithEntityName(std::string_view name, const Filter& filter, const Sort& sort,
                                     std::int32_t pageCount, std::int32_t index);

  // The number of matching objects, unsaved changes included; kNotFound when it cannot
  // count (unknown entity or attribute, no store).
  std::uint64_t getRecordCountWithEntityName(std::string_view name, const Filter& filter);

  // Sets each attribute named in `infor` (a dictionary) on every matching object,
  // without saving. A name the entity does not have changes nothing at all and is an
  // error, as is an `infor` that is no dictionary.
  base::Status updateObjectsWithEntityName(std::string_view name, const base::Value& infor, const Filter& filter);
  // Deletes the matching objects and saves the context (with any other change in it).
  // Nothing is saved when the objects cannot be fetched.
  base::Status deleteObjectsWithEntityName(std::string_view name, const Filter& filter);
  // Deletes the matching objects without saving; the caller saves later.
  base::Status batchDeleteObjectsWithEntityName(std::string_view name, const Filter& filter);

  // Drops the instance (unsaved changes included) and the model set, as a relaunch does.
  static void resetForTesting();

 private:
  WQDBManager() = default;
  // The fetch, or its error.
  base::Result<Objects> fetch(const store::FetchRequest& request);
  // One line on stderr, kept as lastError(); answers the error.
  base::Error report(base::Error error);

  std::shared_ptr<const store::Model> model_;
  std::shared_ptr<store::PersistentStore> store_;
  std::shared_ptr<store::ObjectContext> context_;
  std::optional<base::Error> lastError_;
  bool openFailed_ = false;  // the latest opening failed
};
