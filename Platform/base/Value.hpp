#pragma once

#include "Platform/base/Result.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

class Value;

/// A dictionary's entries, kept in key order in one block: a tree would spend a node and an
/// allocation on each entry, and server replies hold thousands of rows of ten or so keys.
/// Iterates as a std::map does (pairs of key and value, in key order); inserting or erasing
/// moves the entries after it and invalidates iterators.
class ValueDictionary {
 public:
  using value_type = std::pair<std::string, Value>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  ValueDictionary() = default;
  // A repeated key keeps its first value, as inserting into a map would.
  ValueDictionary(std::initializer_list<std::pair<const std::string, Value>> items);
  // Entries in any order; a repeated key keeps its last value (as JSON readers do).
  static ValueDictionary fromUnordered(std::vector<value_type> entries);

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const;
  bool empty() const;

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Adds the entry unless the key is there; the entry with the key, and whether it was added.
  std::pair<iterator, bool> emplace(std::string key, Value value);
  // Adds the entry or replaces the key's value; whether it was added.
  std::pair<iterator, bool> insert_or_assign(std::string key, Value value);
  iterator erase(const_iterator position);
  size_t erase(std::string_view key);

  bool operator==(const ValueDictionary& other) const;

 private:
  // The first entry whose key is not less than `key`.
  iterator lowerBound(std::string_view key);
  const_iterator lowerBound(std::string_view key) const;

  std::vector<value_type> entries_;
};

/// Server data and stored values: missing, null, bool, integer, real, text, array or
/// dictionary. Arrays and dictionaries are shared by reference: a copy of a Value sees
/// changes made through any other copy; deepCopy() makes an independent one.
class Value {
 public:
  using Array = std::vector<Value>;
  using Dictionary = ValueDictionary;
  enum class Type { Missing, Null, Bool, Integer, Real, Text, Array, Dictionary };

  Value() = default;  // missing
  Value(std::nullptr_t) : v_(NullTag{}) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
  Value(Dictionary d) : v_(std::make_shared<Dictionary>(std::move(d))) {}

  static Value null() { return Value(nullptr); }
  static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }
  static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> items = {}) {
    return Value(Dictionary(items));
  }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isMissing() const { return type() == Type::Missing; }
  bool isNull() const { return type() == Type::Null; }
  bool isNil() const { return isMissing() || isNull(); }
  bool isBool() const { return type() == Type::Bool; }
  bool isInteger() const { return type() == Type::Integer; }
  bool isReal() const { return type() == Type::Real; }
  bool isNumber() const { return isBool() || isInteger() || isReal(); }
  bool isText() const { return type() == Type::Text; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }

  // Reading rules, one place for all of the app. Texts read an optional run of
  // blanks, a sign and leading digits ("35%" -> 35, "4.5" -> 4, "abc" -> 0);
  // missing, null, arrays and dictionaries read 0.
  std::int64_t integerValue() const;
  // Saturates at INT_MIN / INT_MAX: a wrapped 4294967296 would read as 0, which is
  // "success" to every caller checking a result code.
  int intValue() const;
  double doubleValue() const;  // "8.1.2" -> 8.1
  bool boolValue() const;      // texts: "YES", "true", "1" and other non-zero numbers
  // The "%@" text: numbers as the shortest decimal ("500", "4.5"), texts as they are,
  // null -> "<null>", missing -> "(null)", collections as JSON.
  std::string description() const;
  // The text when this is a text, else "" (no conversion).
  const std::string& text() const;
  // Missing, null, "" and [] count as empty data.
  bool isEmptyData() const;

  // Arrays. Reading out of range or from a non-array gives missing.
  size_t size() const;  // elements of an array, entries of a dictionary, else 0
  Value at(size_t index) const;
  void append(Value item);  // no-op unless this is an array
  void insert(size_t index, Value item);
  void removeAt(size_t index);
  const Array& items() const;  // empty for a non-array
  Array& mutableItems();       // asserts isArray()

  // Dictionaries. Reading a missing key, or from a non-dictionary, gives missing.
  Value operator[](std::string_view key) const { return get(key); }
  Value get(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Setting missing removes the key (as setting nil would); null is stored.
  void set(std::string_view key, Value value);
  void remove(std::string_view key);
  std::vector<std::string> keys() const;
  const Dictionary& entries() const;  // empty for a non-dictionary
  Dictionary& mutableEntries();       // asserts isDictionary()

  Value deepCopy() const;
  // Same contents, deeply; integers and reals of equal value compare equal.
  bool operator==(const Value& other) const;
  // Same shared collection (or equal scalar).
  bool isSameObject(const Value& other) const;

  // JSON through nlohmann-json; integers stay integers.
  static Result<Value> parseJson(std::string_view text);
  std::string toJson(bool pretty = false) const;

 private:
  struct NullTag {};
  std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Dictionary>>
      v_;
};

// Reading rules on raw text, shared with the string helpers.
std::int64_t integerValueOfText(std::string_view text);
double doubleValueOfText(std::string_view text);
bool boolValueOfText(std::string_view text);
// Shortest decimal text of a number, as "%@" prints it.
std::string numberText(double d);

/// Whether the JSON text's brackets nest deeper than `limit` (brackets inside strings
/// skipped), told without parsing: deep input would overflow the recursive reader.
bool jsonNestsDeeperThan(std::string_view text, int limit);

}  // namespace base
