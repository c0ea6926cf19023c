#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/store/Model.hpp"

#include <memory>
#include <string>
#include <vector>

namespace store {

/// A filter over one entity's attributes: comparisons joined by and, or, not. A value
/// is compared as the attribute's type keeps it (the integer attribute against "5"
/// compares with 5). Null takes part as in the object graph, not as in SQL: "equal
/// null" matches null attributes, "not equal 5" matches null ones too.
class Predicate {
 public:
  enum class Op {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Contains,    // the attribute's text contains the value's text
    BeginsWith,  // the attribute's text starts with the value's text
    In,          // the value is an array; the attribute equals one of its items
  };

  static Predicate compare(std::string key, Op op, base::Value value);
  static Predicate equal(std::string key, base::Value value) {
    return compare(std::move(key), Op::Equal, std::move(value));
  }
  // All of / any of the parts; all of nothing is true, any of nothing is false.
  static Predicate all(std::vector<Predicate> parts);
  static Predicate any(std::vector<Predicate> parts);
  static Predicate negate(Predicate part);

  friend Predicate operator&&(Predicate a, Predicate b) { return all({std::move(a), std::move(b)}); }
  friend Predicate operator||(Predicate a, Predicate b) { return any({std::move(a), std::move(b)}); }
  friend Predicate operator!(Predicate a) { return negate(std::move(a)); }

  /// A WHERE clause with "?" for every value, and the values to bind in order.
  struct Sql {
    std::string clause;
    std::vector<std::pair<base::Value, bool>> bindings;  // value, bind as a blob
  };
  // Used by the store. An error names a key the entity does not have, or an In
  // whose value is no array.
  base::Result<Sql> toSql(const Entity& entity) const;

 private:
  struct Node;
  explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  static base::Status appendSql(const Node& node, const Entity& entity, Sql& out);
  std::shared_ptr<const Node> node_;
};

}  // namespace store
