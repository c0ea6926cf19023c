#pragma once

#include "Platform/base/Result.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace base {

class Value;

/// A dictionary key: an immutable text shared by reference. The rows of a reply share one
/// copy of each key name, and an entry holds 8 bytes of key instead of a string's 32.
class ValueKey {
 public:
  explicit ValueKey(std::string text);
  ValueKey(const ValueKey& other) noexcept;
  ValueKey(ValueKey&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  ValueKey& operator=(ValueKey other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~ValueKey();

  const std::string& str() const;
  bool operator==(const ValueKey& other) const { return text_ == other.text_ || str() == other.str(); }

 private:
  struct Text;
  Text* text_;
};

/// A dictionary's entries, kept in key order in one block: a tree would spend a node and an
/// allocation on each entry, and server replies hold thousands of rows of ten or so keys.
/// Iterates as a std::map does (pairs of key and value, in key order; the pairs are made on
/// the fly and refer to the entry); inserting or erasing moves the entries after it and
/// invalidates iterators.
class ValueDictionary {
 public:
  struct Entry;  // a key and its value

  template <bool Const>
  class Iterator {
    using Base = std::conditional_t<Const, std::vector<Entry>::const_iterator, std::vector<Entry>::iterator>;

   public:
    using value_type = std::pair<std::string, Value>;
    using reference = std::pair<const std::string&, std::conditional_t<Const, const Value&, Value&>>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;
    struct pointer {
      reference entry;
      reference* operator->() { return &entry; }
    };

    Iterator() = default;
    explicit Iterator(Base base) : base_(base) {}
    // A mutable iterator serves where a constant one is asked for.
    template <bool C = Const, typename = std::enable_if_t<C>>
    Iterator(const Iterator<false>& other) : base_(other.base()) {}

    inline reference operator*() const;
    pointer operator->() const { return pointer{**this}; }
    Iterator& operator++() {
      ++base_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++base_;
      return before;
    }
    bool operator==(const Iterator& other) const { return base_ == other.base_; }
    const Base& base() const { return base_; }

   private:
    Base base_{};
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  ValueDictionary() = default;
  // A repeated key keeps its first value, as inserting into a map would.
  ValueDictionary(std::initializer_list<std::pair<const std::string, Value>> items);
  // Entries in any order; a repeated key keeps its last value (as JSON readers do).
  static ValueDictionary fromUnordered(std::vector<Entry> entries);

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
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
  std::vector<Entry>::iterator lowerBound(std::string_view key);
  std::vector<Entry>::const_iterator lowerBound(std::string_view key) const;

  std::vector<Entry> entries_;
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
  static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> items = {});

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

struct ValueDictionary::Entry {
  ValueKey key;
  Value value;
  bool operator==(const Entry& other) const { return key == other.key && value == other.value; }
};

// Defined once an entry is complete: the dictionary made here is destroyed here.
inline Value Value::dictionary(std::initializer_list<std::pair<const std::string, Value>> items) {
  return Value(Dictionary(items));
}

template <bool Const>
typename ValueDictionary::Iterator<Const>::reference ValueDictionary::Iterator<Const>::operator*() const {
  return reference{base_->key.str(), base_->value};
}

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
