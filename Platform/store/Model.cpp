/*
 * Checks and builds the description of what a store can hold, and fits values to attribute types.
 * Model::create refuses bad names before a model exists and passes each default through coerce,
 * which ManagedObject::setValue also uses for writes. The name check matters beyond this code:
 * PersistentStore puts accepted names into SQL between plain double quotes.
 */
#include "Platform/store/Model.hpp"

#include <fmt/format.h>

#include <set>

namespace store {

namespace {

bool isValidName(std::string_view name) {
  if (name.empty() || name.starts_with("Z_")) { return false; }
  if (name.front() >= '0' && name.front() <= '9') { return false; }
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) { return false; }
  }
  return true;
}

// SQLite compares identifiers without regard to ASCII case, so duplicates are too.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') { c = static_cast<char>(c - 'A' + 'a'); }
  }
  return out;
}

}  // namespace

int Entity::indexOf(std::string_view attribute) const {
  for (size_t i = 0; i < attributes.size(); ++i) {
    if (attributes[i].name == attribute) { return static_cast<int>(i); }
  }
  return -1;
}

base::Value coerce(AttributeType type, const base::Value& value) {
  if (value.isNil()) { return base::Value::null(); }
  bool scalar = value.isNumber() || value.isText();
  switch (type) {
    case AttributeType::Integer:
      return scalar ? base::Value(static_cast<long long>(value.integerValue())) : base::Value::null();
    case AttributeType::Real:
      return scalar ? base::Value(value.doubleValue()) : base::Value::null();
    case AttributeType::Boolean:
      return scalar ? base::Value(value.boolValue()) : base::Value::null();
    case AttributeType::Text:
      // Text keeps more than the other types do: a number is stored as its description and other
      // kinds as JSON, where Integer, Real and Boolean would give null.
      if (value.isText()) { return value; }
      return base::Value(scalar ? value.description() : value.toJson());
    case AttributeType::Binary:
      return value.isText() ? value : base::Value::null();
  }
  return base::Value::null();
}

Model::Model(std::string name, int version, std::vector<Entity> entities)
    : name_(std::move(name)), version_(version), entities_(std::move(entities)) {}

base::Result<Model> Model::create(std::string name, int version, std::vector<Entity> entities) {
  std::set<std::string> entityNames;
  for (const auto& entity : entities) {
    // The set holds folded names: "Item" and "ITEM" both become "item", so the second insert
    // reports false and the model is refused.
    if (!isValidName(entity.name) || !entityNames.insert(folded(entity.name)).second) {
      return base::Error{kErrorInvalidModel, fmt::format("invalid or repeated entity name \"{}\"", entity.name)};
    }
    std::set<std::string> attributeNames;
    for (const auto& attribute : entity.attributes) {
      if (!isValidName(attribute.name) || !attributeNames.insert(folded(attribute.name)).second) {
        return base::Error{kErrorInvalidModel,
                           fmt::format("invalid or repeated attribute name \"{}.{}\"", entity.name, attribute.name)};
      }
    }
  }
  // Runs only after all names have passed. Converting defaults once here lets insertObject and
  // migrate use them without calling coerce again.
  for (auto& entity : entities) {
    for (auto& attribute : entity.attributes) {
      attribute.defaultValue = coerce(attribute.type, attribute.defaultValue);
    }
  }
  return Model(std::move(name), version, std::move(entities));
}

// The pointer leads into entities_, so it is valid only while this model lives; holders must keep
// the model too.
const Entity* Model::entity(std::string_view name) const {
  for (const auto& entity : entities_) {
    if (entity.name == name) { return &entity; }
  }
  return nullptr;
}

}  // namespace store
