#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/store/Model.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace store {

class ObjectContext;

/// One object of an entity as its context holds it: the attribute values, changed in
/// place and written when the context saves. A context hands out one object per stored
/// row, so a change made through it is seen by every holder and every later fetch.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
 public:
  const Entity& entity() const { return *entity_; }
  const std::string& entityName() const { return entity_->name; }
  // Unique within the entity for the life of the store file.
  std::int64_t objectId() const { return id_; }

  // Missing for a key the entity lacks; null for an attribute never set (without default).
  base::Value value(std::string_view key) const;
  // Kept as the attribute's type keeps it (see coerce). False, changing nothing, for a
  // key the entity lacks or a deleted object.
  bool setValue(std::string_view key, const base::Value& value);
  // Every attribute by name, in a new dictionary; null attributes included.
  base::Value dictionary() const;

  bool isInserted() const { return state_ == State::Inserted; }  // new, not saved yet
  bool isUpdated() const;                                        // saved before, changed since
  bool isDeleted() const { return state_ == State::Deleted || state_ == State::Removed; }

 private:
  friend class ObjectContext;
  enum class State { Saved, Inserted, Deleted, Removed };
  ManagedObject(std::shared_ptr<const Model> model, const Entity* entity, std::int64_t id,
                std::vector<base::Value> values, State state, std::weak_ptr<ObjectContext> context);

  std::shared_ptr<const Model> model_;  // keeps entity_ valid
  const Entity* entity_;
  std::int64_t id_;
  std::vector<base::Value> values_;
  std::vector<bool> changed_;  // per attribute, since the last save
  State state_;
  bool pending_ = false;  // the context holds it until its next save
  std::weak_ptr<ObjectContext> context_;
};

}  // namespace store
