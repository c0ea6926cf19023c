/*
 * Keeps the live objects of a store and the list of those changed since the last save. Inserting,
 * changing or deleting an object puts it in pending_, and pendingChanges turns that list into
 * store changes from each object's state and marks. Fetch and count apply these changes
 * temporarily around their query, while save commits them and then resets the objects. pending_
 * owns its objects, so unsaved work survives when callers let go; registered_ holds weak
 * references and only serves to find an object that is still alive.
 */
#include "Platform/store/ObjectContext.hpp"

#include "Platform/base/RunLoop.hpp"

namespace store {

std::shared_ptr<ObjectContext> ObjectContext::create(std::shared_ptr<PersistentStore> store) {
  if (!store) { return nullptr; }
  return std::shared_ptr<ObjectContext>(new ObjectContext(std::move(store)));
}

std::shared_ptr<ManagedObject> ObjectContext::insertObject(std::string_view entityName) {
  base::assertMainThread();
  const Entity* entity = store_->model().entity(entityName);
  if (!entity) { return nullptr; }
  auto id = store_->allocateId(*entity);
  if (!id.ok()) { return nullptr; }
  std::vector<base::Value> values;
  values.reserve(entity->attributes.size());
  for (const auto& attribute : entity->attributes) {
    // Deep copies keep an object's values separate from the defaults in the model, which every
    // later insert reads again.
    values.push_back(attribute.defaultValue.isNil() ? base::Value::null() : attribute.defaultValue.deepCopy());
  }
  std::shared_ptr<ManagedObject> object(new ManagedObject(store_->sharedModel(), entity, id.value(), std::move(values),
                                                          ManagedObject::State::Inserted, weak_from_this()));
  // Registered before any save, because a fetch already returns the unsaved row and must find this
  // object by its key instead of building a second one.
  registered_[{entity, id.value()}] = object;
  objectChanged(*object);
  return object;
}

base::Result<std::vector<std::shared_ptr<ManagedObject>>> ObjectContext::fetch(const FetchRequest& request) {
  base::assertMainThread();
  std::vector<PersistentStore::Row> rows;
  // The unsaved changes are written inside a savepoint for the query and taken back,
  // so SQLite alone decides what matches and in which order.
  auto status = store_->withChangesApplied(pendingChanges(), [&]() -> base::Status {
    auto selected = store_->select(request);
    if (!selected.ok()) { return selected.error(); }
    rows = std::move(selected.value());
    return base::Ok{};
  });
  if (!status.ok()) { return status.error(); }

  // Not null here: select fails for an unknown entity, and that error has already been returned.
  const Entity* entity = store_->model().entity(request.entityName);
  // Entries of released objects are dropped on each fetch, which keeps the map from growing with
  // every row ever read.
  std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
  std::vector<std::shared_ptr<ManagedObject>> objects;
  objects.reserve(rows.size());
  for (auto& row : rows) {
    Key key{entity, row.id};
    auto found = registered_.find(key);
    if (found != registered_.end()) {
      // A live object wins over the row just read, so callers keep the same instance along with
      // its state and marks.
      if (auto object = found->second.lock()) {
        objects.push_back(std::move(object));
        continue;
      }
    }
    std::shared_ptr<ManagedObject> object(new ManagedObject(
        store_->sharedModel(), entity, row.id, std::move(row.values), ManagedObject::State::Saved, weak_from_this()));
    registered_[key] = object;
    objects.push_back(std::move(object));
  }
  return objects;
}

base::Result<std::uint64_t> ObjectContext::count(const FetchRequest& request) {
  base::assertMainThread();
  std::uint64_t result = 0;
  auto status = store_->withChangesApplied(pendingChanges(), [&]() -> base::Status {
    auto counted = store_->count(request);
    if (!counted.ok()) { return counted.error(); }
    result = counted.value();
    return base::Ok{};
  });
  if (!status.ok()) { return status.error(); }
  return result;
}

void ObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
  base::assertMainThread();
  // The owner check comes down to comparing pointers; an object whose context is gone yields null
  // and is ignored as well.
  if (!object || object->context_.lock().get() != this || object->isDeleted()) { return; }
  if (object->state_ == ManagedObject::State::Inserted) {
    // Never written, so nothing to remove from the store either.
    object->state_ = ManagedObject::State::Removed;
    registered_.erase({object->entity_, object->id_});
  } else {
    // The object stays registered until save succeeds, since its row is still in the store.
    object->state_ = ManagedObject::State::Deleted;
  }
  objectChanged(*object);
}

bool ObjectContext::hasChanges() const {
  // Testing pending_ alone would be wrong: an object inserted and then deleted before a save is
  // still listed there but yields no change.
  return !pendingChanges().empty();
}

base::Status ObjectContext::save() {
  base::assertMainThread();
  auto status = store_->commit(pendingChanges());
  // Returning before any object is touched keeps states, marks and pending_ intact, so the next
  // save builds the same changes again.
  if (!status.ok()) { return status; }
  for (auto& object : pending_) {
    switch (object->state_) {
      case ManagedObject::State::Inserted:
        object->state_ = ManagedObject::State::Saved;
        break;
      case ManagedObject::State::Deleted:
        object->state_ = ManagedObject::State::Removed;
        registered_.erase({object->entity_, object->id_});
        break;
      case ManagedObject::State::Saved:
      case ManagedObject::State::Removed:
        break;
    }
    // Inserted objects need this too: their marks were set by setValue and would make them look
    // updated now that they are Saved.
    object->changed_.assign(object->changed_.size(), false);
    object->pending_ = false;
  }
  pending_.clear();
  return base::Ok{};
}

// The flag keeps each object in the list once, at the place of its first change. shared_from_this
// needs an existing owner, so insertObject calls this only after the shared pointer is made.
void ObjectContext::objectChanged(ManagedObject& object) {
  if (object.pending_) { return; }
  object.pending_ = true;
  pending_.push_back(object.shared_from_this());
}

std::vector<PersistentStore::Change> ObjectContext::pendingChanges() const {
  std::vector<PersistentStore::Change> changes;
  for (const auto& object : pending_) {
    PersistentStore::Change change;
    change.entity = object->entity_;
    change.id = object->id_;
    switch (object->state_) {
      case ManagedObject::State::Inserted:
        change.kind = PersistentStore::Change::Kind::Insert;
        for (size_t i = 0; i < object->values_.size(); ++i) { change.values.emplace_back(i, object->values_[i]); }
        break;
      case ManagedObject::State::Saved:
        change.kind = PersistentStore::Change::Kind::Update;
        // Only marked attributes are written: with marks false, true, false the change holds the
        // single pair of index 1 and its value.
        for (size_t i = 0; i < object->values_.size(); ++i) {
          if (object->changed_[i]) { change.values.emplace_back(i, object->values_[i]); }
        }
        if (change.values.empty()) { continue; }
        break;
      case ManagedObject::State::Deleted:
        change.kind = PersistentStore::Change::Kind::Delete;
        break;
      case ManagedObject::State::Removed:
        continue;
    }
    changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace store
