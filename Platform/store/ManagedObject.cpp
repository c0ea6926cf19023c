/*
 * Reads and writes one object's attribute values by name, marking each changed attribute and
 * telling the context so that it can later build the change to store.
 */
#include "Platform/store/ManagedObject.hpp"

#include "Platform/store/ObjectContext.hpp"

namespace store {

ManagedObject::ManagedObject(std::shared_ptr<const Model> model, const Entity* entity, std::int64_t id,
                             std::vector<base::Value> values, State state, std::weak_ptr<ObjectContext> context)
    : model_(std::move(model)),
      entity_(entity),
      id_(id),
      values_(std::move(values)),
      changed_(entity->attributes.size(), false),
      state_(state),
      context_(std::move(context)) {}

base::Value ManagedObject::value(std::string_view key) const {
  int index = entity_->indexOf(key);
  if (index < 0) { return {}; }
  return values_[static_cast<size_t>(index)];
}

bool ManagedObject::setValue(std::string_view key, const base::Value& value) {
  int index = entity_->indexOf(key);
  if (index < 0 || isDeleted()) { return false; }
  auto i = static_cast<size_t>(index);
  base::Value kept = coerce(entity_->attributes[i].type, value);
  // The type is compared too, so an equal value of another type is still stored. An unchanged
  // value counts as success but marks nothing.
  if (kept == values_[i] && kept.type() == values_[i].type()) { return true; }
  values_[i] = std::move(kept);
  changed_[i] = true;
  // Once the context is gone the object still takes the value, but there is nobody left to save
  // it.
  if (auto context = context_.lock()) { context->objectChanged(*this); }
  return true;
}

base::Value ManagedObject::dictionary() const {
  auto out = base::Value::dictionary();
  for (size_t i = 0; i < values_.size(); ++i) { out.set(entity_->attributes[i].name, values_[i]); }
  return out;
}

// Setting an attribute to a new value and back still counts as updated, because only a save clears
// the marks.
bool ManagedObject::isUpdated() const {
  if (state_ != State::Saved) { return false; }
  for (bool changed : changed_) {
    if (changed) { return true; }
  }
  return false;
}

}  // namespace store
