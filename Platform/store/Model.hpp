#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace store {

enum class AttributeType { Integer, Real, Boolean, Text, Binary };

/// One attribute of an entity. A missing default reads as null.
struct Attribute {
  std::string name;
  AttributeType type = AttributeType::Text;
  base::Value defaultValue;
};

/// A kind of stored object: a name and its attributes, in column order.
struct Entity {
  std::string name;
  std::vector<Attribute> attributes;

  // -1 when the entity has no attribute of that name.
  int indexOf(std::string_view attribute) const;
};

// The value as an attribute of that type keeps it: numbers and texts are read by the
// app's reading rules ("35%" as an integer is 35), texts keep their bytes, anything
// missing or unreadable becomes null.
base::Value coerce(AttributeType type, const base::Value& value);

/// The entities of a store and the version of that set. A newer version may add
/// entities and attributes; the store migrates older files to it when it opens them.
class Model {
 public:
  // Names are letters, digits and underscores, not starting with a digit; names
  // starting with "Z_" are the store's own. No duplicates. An error says which name.
  static base::Result<Model> create(std::string name, int version, std::vector<Entity> entities);

  const std::string& name() const { return name_; }
  int version() const { return version_; }
  const std::vector<Entity>& entities() const { return entities_; }
  const Entity* entity(std::string_view name) const;  // nullptr when unknown

 private:
  Model(std::string name, int version, std::vector<Entity> entities);
  std::string name_;
  int version_ = 0;
  std::vector<Entity> entities_;
};

// The store's error codes (base::Error::code).
inline constexpr int kErrorInvalidModel = 1;
inline constexpr int kErrorCannotOpen = 2;
inline constexpr int kErrorNewerModel = 3;    // the file was written by a later model version
inline constexpr int kErrorIncompatible = 4;  // an attribute changed type; no additive mapping
inline constexpr int kErrorUnknownName = 5;   // entity or attribute not in the model
inline constexpr int kErrorDatabase = 6;      // SQLite failed (text has its message)

}  // namespace store
