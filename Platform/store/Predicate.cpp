/*
 * Turns a tree of filter conditions into the text of a SQLite WHERE clause plus the values to bind
 * to it. The static factories build immutable nodes that copies of a predicate share, and toSql
 * walks the tree depth first through appendSql. Each "?" is written in the same step that queues
 * its value, so the bindings line up with the placeholders from left to right. Values reach SQL
 * only as bindings; attribute names are the only outside text in the clause.
 */
#include "Platform/store/Predicate.hpp"

#include <fmt/format.h>

namespace store {

// A Compare node uses key, op and value and leaves parts empty. The other kinds use only parts,
// and Not holds exactly one, which appendSql relies on when it takes front().
struct Predicate::Node {
  enum class Kind { Compare, All, Any, Not };
  Kind kind = Kind::Compare;
  std::string key;
  Op op = Op::Equal;
  base::Value value;
  std::vector<Predicate> parts;
};

Predicate Predicate::compare(std::string key, Op op, base::Value value) {
  auto node = std::make_shared<Node>();
  node->key = std::move(key);
  node->op = op;
  node->value = std::move(value);
  return Predicate(std::move(node));
}

Predicate Predicate::all(std::vector<Predicate> parts) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::All;
  node->parts = std::move(parts);
  return Predicate(std::move(node));
}

Predicate Predicate::any(std::vector<Predicate> parts) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Any;
  node->parts = std::move(parts);
  return Predicate(std::move(node));
}

Predicate Predicate::negate(Predicate part) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Not;
  node->parts.push_back(std::move(part));
  return Predicate(std::move(node));
}

// On an error the half-written clause is dropped together with out, so callers see either a
// complete clause or none.
base::Result<Predicate::Sql> Predicate::toSql(const Entity& entity) const {
  Sql out;
  auto status = appendSql(*node_, entity, out);
  if (!status.ok()) { return status.error(); }
  return out;
}

// Recurses for nested parts and appends to the shared out. For example, all of a = 1 and not b = 2
// gives ("a" IS ? AND NOT ("b" IS ?)) with the bindings 1, 2.
base::Status Predicate::appendSql(const Node& node, const Entity& entity, Sql& out) {
  if (node.kind == Node::Kind::Not) {
    out.clause += "NOT (";
    auto status = appendSql(*node.parts.front().node_, entity, out);
    if (!status.ok()) { return status; }
    out.clause += ")";
    return base::Ok{};
  }
  if (node.kind != Node::Kind::Compare) {
    bool isAll = node.kind == Node::Kind::All;
    // An empty group would leave "()", which is no SQL, so it becomes a constant.
    if (node.parts.empty()) {
      out.clause += isAll ? "1" : "0";
      return base::Ok{};
    }
    out.clause += "(";
    for (size_t i = 0; i < node.parts.size(); ++i) {
      if (i > 0) { out.clause += isAll ? " AND " : " OR "; }
      auto status = appendSql(*node.parts[i].node_, entity, out);
      if (!status.ok()) { return status; }
    }
    out.clause += ")";
    return base::Ok{};
  }

  int index = entity.indexOf(node.key);
  if (index < 0) {
    return base::Error{kErrorUnknownName, fmt::format("{} has no attribute \"{}\"", entity.name, node.key)};
  }
  const Attribute& attribute = entity.attributes[static_cast<size_t>(index)];
  bool blob = attribute.type == AttributeType::Binary;
  // The name was checked by the model, so quoting it is enough.
  std::string column = fmt::format("\"{}\"", attribute.name);
  auto typed = [&](const base::Value& v) { return std::make_pair(coerce(attribute.type, v), blob); };
  auto asText = [&](const base::Value& v) {
    return std::make_pair(base::Value(v.isText() ? v.text() : v.description()), false);
  };

  switch (node.op) {
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessOrEqual:
    case Op::Greater:
    case Op::GreaterOrEqual: {
      // Indexed by the value of Op, so the order must match the first six enumerators: Less is 2
      // and picks " < ?". IS and IS NOT treat null as an ordinary value, where = and <> would
      // yield null and match no row.
      static constexpr const char* kOps[] = {" IS ?", " IS NOT ?", " < ?", " <= ?", " > ?", " >= ?"};
      out.clause += column + kOps[static_cast<int>(node.op)];
      out.bindings.push_back(typed(node.value));
      return base::Ok{};
    }
    case Op::Contains:
      out.clause += fmt::format("instr({}, ?) > 0", column);
      out.bindings.push_back(asText(node.value));
      return base::Ok{};
    case Op::BeginsWith:
      // instr counts from 1: "ab" is at 1 in "abc", but at 2 in "cab", which Contains accepts and
      // this does not.
      out.clause += fmt::format("instr({}, ?) = 1", column);
      out.bindings.push_back(asText(node.value));
      return base::Ok{};
    case Op::In: {
      if (!node.value.isArray()) {
        return base::Error{kErrorUnknownName, fmt::format("\"in\" on {} needs an array", node.key)};
      }
      if (node.value.size() == 0) {
        out.clause += "0";
        return base::Ok{};
      }
      out.clause += column + " IN (";
      for (size_t i = 0; i < node.value.size(); ++i) {
        out.clause += i > 0 ? ", ?" : "?";
        // Items are coerced one by one, so a list of "5" and 6 on an integer attribute binds 5 and
        // 6.
        out.bindings.push_back(typed(node.value.at(i)));
      }
      out.clause += ")";
      return base::Ok{};
    }
  }
  return base::Ok{};
}

}  // namespace store
