#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/store/FetchRequest.hpp"
#include "Platform/store/ManagedObject.hpp"
#include "Platform/store/PersistentStore.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

/// A scratch pad over a store: objects are inserted, changed and deleted here, every
/// fetch and count already sees those changes, and save() writes them in one
/// transaction. Nothing is written before save(); dropping the context drops what was
/// not saved. Main-thread only.
class ObjectContext : public std::enable_shared_from_this<ObjectContext> {
 public:
  static std::shared_ptr<ObjectContext> create(std::shared_ptr<PersistentStore> store);

  const std::shared_ptr<PersistentStore>& store() const { return store_; }

  // A new object with the attributes' defaults, not saved. nullptr for an unknown entity
  // or when the store cannot be read.
  std::shared_ptr<ManagedObject> insertObject(std::string_view entityName);
  // An error for an unknown entity or attribute, or a store that cannot be read.
  base::Result<std::vector<std::shared_ptr<ManagedObject>>> fetch(const FetchRequest& request);
  // The number of objects matching the request's entity and predicate.
  base::Result<std::uint64_t> count(const FetchRequest& request);
  // Gone from fetches at once, from the store at the next save. Objects of another
  // context and objects already deleted are ignored.
  void deleteObject(const std::shared_ptr<ManagedObject>& object);

  bool hasChanges() const;
  // Writes every change, all or nothing. On an error the changes stay in the context,
  // so a later save can try again.
  base::Status save();

 private:
  friend class ManagedObject;
  explicit ObjectContext(std::shared_ptr<PersistentStore> store) : store_(std::move(store)) {}
  void objectChanged(ManagedObject& object);
  std::vector<PersistentStore::Change> pendingChanges() const;
  using Key = std::pair<const Entity*, std::int64_t>;

  std::shared_ptr<PersistentStore> store_;
  std::vector<std::shared_ptr<ManagedObject>> pending_;  // changed objects, in order of first change
  std::map<Key, std::weak_ptr<ManagedObject>> registered_;
};

}  // namespace store
