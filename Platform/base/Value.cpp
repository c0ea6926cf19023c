/*
 * Implements a loosely typed tree of JSON-like values, with its conversions and its sorted
 * dictionary. parseJson reads text with simdjson, or with nlohmann-json as the fallback, and
 * rebuilds the result recursively as Values; toJson goes back through nlohmann-json. Arrays and
 * dictionaries sit behind shared pointers, so copies of a Value share one collection and see each
 * other's changes until deepCopy separates them. A dictionary is a vector sorted by key, and its
 * lookups depend on that order. Readings such as integerValue and get answer a wrong type with
 * zero or a missing value, not an error.
 */
#include "Platform/base/Value.hpp"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace base {

namespace {

// text(), items() and entries() return references, so they need something lasting to refer to when
// the value has another type.
const std::string kEmptyText;
const Value::Array kEmptyArray;
const Value::Dictionary kEmptyDictionary;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The longest prefix of `text` after blanks that reads as a decimal number.
std::string_view numberPrefix(std::string_view text, bool allowFraction) {
  // From " -12.5e3x" this takes "-12.5e3" with fractions allowed and "-12" without. The result is
  // a view into the caller's text, sign included and leading blanks left out.
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) { ++i; }
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) { ++i; }
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i, ++digits; }
  if (allowFraction && i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    size_t fraction = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) { ++j, ++fraction; }
    // A dot needs a digit on at least one side: "5." and ".5" are taken whole, while "." alone is
    // no number.
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  // Covers empty text, a lone sign and text that starts with a letter; callers read the empty
  // result as zero.
  if (digits == 0) { return {}; }
  if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) { ++j; }
    size_t exp = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) { ++j, ++exp; }
    // The exponent joins the number only if it has digits, so "2e+" reads as "2".
    if (exp > 0) { i = j; }
  }
  return text.substr(start, i - start);
}

// A missing value becomes null at the top level or inside an array, where dropping it would shift
// later items. Inside a dictionary its key is left out instead.
nlohmann::json toJsonValue(const Value& v) {
  switch (v.type()) {
    case Value::Type::Missing:
    case Value::Type::Null:
      return nullptr;
    case Value::Type::Bool:
      return v.boolValue();
    case Value::Type::Integer:
      return v.integerValue();
    case Value::Type::Real: {
      double d = v.doubleValue();
      if (!std::isfinite(d)) { return nullptr; }  // JSON has no inf/nan
      return d;
    }
    case Value::Type::Text:
      return v.text();
    case Value::Type::Array: {
      auto out = nlohmann::json::array();
      for (const auto& item : v.items()) { out.push_back(toJsonValue(item)); }
      return out;
    }
    case Value::Type::Dictionary: {
      auto out = nlohmann::json::object();
      for (const auto& [k, item] : v.entries()) {
        if (!item.isMissing()) { out[k] = toJsonValue(item); }
      }
      return out;
    }
  }
  return nullptr;
}

// Used on the fallback path of parseJson. It recurses once per nesting level, so the caller has to
// bound the depth first.
Value fromJsonValue(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return Value::null();
    case nlohmann::json::value_t::boolean:
      return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return Value(static_cast<long long>(j.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned: {
      auto u = j.get<std::uint64_t>();
      // Above INT64_MAX a cast to a signed integer would turn negative, so the number becomes a
      // real: 9223372036854775808 is kept as about 9.22e18.
      if (u > static_cast<std::uint64_t>(INT64_MAX)) { return Value(static_cast<double>(u)); }
      return Value(static_cast<long long>(u));
    }
    case nlohmann::json::value_t::number_float:
      return Value(j.get<double>());
    case nlohmann::json::value_t::string:
      return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Value::Array a;
      a.reserve(j.size());
      for (const auto& item : j) { a.push_back(fromJsonValue(item)); }
      return Value(std::move(a));
    }
    case nlohmann::json::value_t::object: {
      std::vector<Value::Dictionary::Entry> entries;
      entries.reserve(j.size());
      for (auto it = j.begin(); it != j.end(); ++it) {
        entries.push_back({ValueKey(it.key()), fromJsonValue(it.value())});
      }
      // nlohmann-json's default object iterates in key order, so fromUnordered finds the entries
      // sorted and takes them over without sorting.
      return Value(Value::Dictionary::fromUnordered(std::move(entries)));
    }
    case nlohmann::json::value_t::binary:
      return Value::null();
  }
  return Value::null();
}

}  // namespace

// Reading stops at the first character that is not a digit: "35.9" gives 35, "1e3" gives 1 and
// "abc" gives 0. A number too large becomes INT64_MAX or INT64_MIN.
std::int64_t integerValueOfText(std::string_view text) {
  auto prefix = numberPrefix(text, /*allowFraction=*/false);
  if (prefix.empty()) { return 0; }
  // strtoll needs a terminated string, which a view into a longer text does not provide.
  std::string s(prefix);
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);  // clamps on overflow
  return v;
}

double doubleValueOfText(std::string_view text) {
  // A sign and a digit start the same decimal from_chars reads, longest prefix and all:
  // read it in one go.
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) { ++i; }
  size_t from = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '+') { from = i + 1; }  // from_chars takes no plus
    ++i;
  }
  // The digit test keeps out words such as "inf" and "nan", which from_chars would accept; they
  // end up as 0 below.
  if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    double value = 0;
    if (std::from_chars(text.data() + from, text.data() + text.size(), value).ec == std::errc()) { return value; }
  }
  // Reached by text such as ".5", which has no digit before the dot, and by numbers outside the
  // range of a double.
  auto prefix = numberPrefix(text, /*allowFraction=*/true);
  if (prefix.empty()) { return 0; }
  // from_chars rounds as strtod does but copies nothing and ignores the locale; rows of
  // thousands of coordinates are read this way.
  std::string_view digits = prefix.front() == '+' ? prefix.substr(1) : prefix;
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc() && end == digits.data() + digits.size()) { return value; }
  // "1e999" gives infinity and "1e-999" gives zero.
  std::string s(prefix);  // out of range: strtod's infinity or zero
  return std::strtod(s.c_str(), nullptr);
}

// Looks at one character after blanks, a sign and leading zeros. "yes", "-7" and "0012" are true;
// "no", "000" and also "0.5" are false, the last because the scan stops at the dot.
bool boolValueOfText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) { ++i; }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) { ++i; }
  while (i < text.size() && text[i] == '0') { ++i; }
  if (i >= text.size()) { return false; }
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string numberText(double d) {
  if (std::isnan(d)) { return "nan"; }
  if (std::isinf(d)) { return d > 0 ? "inf" : "-inf"; }
  // Negative zero compares equal to 0 too, so it prints without its sign.
  if (d == 0) { return "0"; }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  // Prefer the shortest of %.15g..%.17g that reads back exactly, as people write numbers.
  for (int precision = 15; precision <= 17; ++precision) {
    char candidate[64];
    std::snprintf(candidate, sizeof candidate, "%.*g", precision, d);
    // 0.1 passes at 15 digits and prints as "0.1"; one third needs 16 digits, and 0.1 + 0.2 needs
    // 17, giving "0.30000000000000004".
    if (std::strtod(candidate, nullptr) == d) { return candidate; }
  }
  return buf;
}

std::int64_t Value::integerValue() const {
  switch (type()) {
    case Type::Bool:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
      return std::get<std::int64_t>(v_);
    case Type::Real: {
      double d = std::get<double>(v_);
      if (std::isnan(d)) { return 0; }
      // The bound is 2 to the power 63, one more than INT64_MAX. Casting a double outside the
      // integer's range is undefined, so both ends are clamped first; what remains is cut toward
      // zero, -2.7 to -2.
      if (d >= 9.2233720368547758e18) { return INT64_MAX; }
      if (d <= -9.2233720368547758e18) { return INT64_MIN; }
      return static_cast<std::int64_t>(d);
    }
    case Type::Text:
      return integerValueOfText(std::get<std::string>(v_));
    default:
      return 0;
  }
}

// Clamps instead of cutting off high bits: 3000000000 becomes 2147483647.
int Value::intValue() const {
  return static_cast<int>(std::clamp<std::int64_t>(integerValue(), INT_MIN, INT_MAX));
}

double Value::doubleValue() const {
  switch (type()) {
    case Type::Bool:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
      // Integers beyond 2 to the power 53 may be rounded here, as a double cannot hold them all.
      return static_cast<double>(std::get<std::int64_t>(v_));
    case Type::Real:
      return std::get<double>(v_);
    case Type::Text:
      return doubleValueOfText(std::get<std::string>(v_));
    default:
      return 0;
  }
}

// The type matters: the real 0.5 is true because it is not zero, while the text "0.5" is false by
// the rules of boolValueOfText.
bool Value::boolValue() const {
  switch (type()) {
    case Type::Bool:
      return std::get<bool>(v_);
    case Type::Integer:
      return std::get<std::int64_t>(v_) != 0;
    case Type::Real:
      return std::get<double>(v_) != 0;
    case Type::Text:
      return boolValueOfText(std::get<std::string>(v_));
    default:
      return false;
  }
}

// A text comes back bare, without quotes or escapes, but texts inside a collection are quoted, as
// the whole collection is printed as compact JSON. A bool prints as 1 or 0 at the top and as true
// or false inside a collection.
std::string Value::description() const {
  switch (type()) {
    case Type::Missing:
      return "(null)";
    case Type::Null:
      return "<null>";
    case Type::Bool:
      return std::get<bool>(v_) ? "1" : "0";
    case Type::Integer:
      return std::to_string(std::get<std::int64_t>(v_));
    case Type::Real:
      return numberText(std::get<double>(v_));
    case Type::Text:
      return std::get<std::string>(v_);
    case Type::Array:
    case Type::Dictionary:
      return toJson(/*pretty=*/false);
  }
  return {};
}

// The reference points into this value, so it must not be used after the value is changed or
// destroyed.
const std::string& Value::text() const {
  return isText() ? std::get<std::string>(v_) : kEmptyText;
}

// Numbers, bools and dictionaries give false, even when they are zero or hold no entries.
bool Value::isEmptyData() const {
  switch (type()) {
    case Type::Missing:
    case Type::Null:
      return true;
    case Type::Text:
      return std::get<std::string>(v_).empty();
    case Type::Array:
      return std::get<std::shared_ptr<Array>>(v_)->empty();
    default:
      return false;
  }
}

// Counts items or entries; a text gives 0, whatever its length.
size_t Value::size() const {
  if (isArray()) { return std::get<std::shared_ptr<Array>>(v_)->size(); }
  if (isDictionary()) { return std::get<std::shared_ptr<Dictionary>>(v_)->size(); }
  return 0;
}

Value Value::at(size_t index) const {
  if (!isArray()) { return {}; }
  const auto& a = *std::get<std::shared_ptr<Array>>(v_);
  return index < a.size() ? a[index] : Value();
}

// The array is changed in place, so every Value sharing it sees the new item. On a value that is
// not an array the item is dropped silently.
void Value::append(Value item) {
  if (isArray()) { std::get<std::shared_ptr<Array>>(v_)->push_back(std::move(item)); }
}

void Value::insert(size_t index, Value item) {
  if (!isArray()) { return; }
  auto& a = *std::get<std::shared_ptr<Array>>(v_);
  // An index past the end is pulled back to the end: inserting at 10 into three items puts the new
  // one at index 3.
  a.insert(a.begin() + static_cast<std::ptrdiff_t>(std::min(index, a.size())), std::move(item));
}

void Value::removeAt(size_t index) {
  if (!isArray()) { return; }
  auto& a = *std::get<std::shared_ptr<Array>>(v_);
  if (index < a.size()) { a.erase(a.begin() + static_cast<std::ptrdiff_t>(index)); }
}

const Value::Array& Value::items() const {
  return isArray() ? *std::get<std::shared_ptr<Array>>(v_) : kEmptyArray;
}

// For arrays only. With asserts compiled out, std::get throws std::bad_variant_access on another
// type. Changes reach every Value that shares the array.
Value::Array& Value::mutableItems() {
  assert(isArray());
  return *std::get<std::shared_ptr<Array>>(v_);
}

// An absent key and a value that is not a dictionary both give a missing value; a stored null
// comes back as null.
Value Value::get(std::string_view key) const {
  if (!isDictionary()) { return {}; }
  const auto& d = *std::get<std::shared_ptr<Dictionary>>(v_);
  auto it = d.find(key);
  return it == d.end() ? Value() : it->second;
}

bool Value::contains(std::string_view key) const {
  if (!isDictionary()) { return false; }
  const auto& d = *std::get<std::shared_ptr<Dictionary>>(v_);
  return d.find(key) != d.end();
}

void Value::set(std::string_view key, Value value) {
  if (!isDictionary()) { return; }
  auto& d = *std::get<std::shared_ptr<Dictionary>>(v_);
  // Storing a missing value means removal, which remove() relies on. A null is stored like any
  // other value.
  if (value.isMissing()) {
    if (auto it = d.find(key); it != d.end()) { d.erase(it); }
    return;
  }
  if (auto it = d.find(key); it != d.end()) {
    it->second = std::move(value);
  } else {
    d.emplace(std::string(key), std::move(value));
  }
}

void Value::remove(std::string_view key) {
  set(key, Value());
}

// The keys come in ascending byte order, not in the order they were added.
std::vector<std::string> Value::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : entries()) { out.push_back(k); }
  return out;
}

const Value::Dictionary& Value::entries() const {
  return isDictionary() ? *std::get<std::shared_ptr<Dictionary>>(v_) : kEmptyDictionary;
}

// Needs a dictionary, just as mutableItems needs an array. Code that changes entries here bypasses
// the removal rule of set().
Value::Dictionary& Value::mutableEntries() {
  assert(isDictionary());
  return *std::get<std::shared_ptr<Dictionary>>(v_);
}

// Copies nested collections at every level, so no change to the result reaches the source. Scalars
// and texts have no shared parts and are returned as plain copies.
Value Value::deepCopy() const {
  if (isArray()) {
    Array out;
    out.reserve(size());
    for (const auto& item : items()) { out.push_back(item.deepCopy()); }
    return Value(std::move(out));
  }
  if (isDictionary()) {
    std::vector<Dictionary::Entry> out;
    out.reserve(size());
    // The copy shares the key texts: they never change.
    for (auto it = entries().begin(); it != entries().end(); ++it) {
      // base() reaches the stored entry with its ValueKey, so copying the key adds a reference
      // instead of duplicating the string.
      out.push_back({it.base()->key, it.base()->value.deepCopy()});
    }
    // The source is sorted already, so this costs one ordered pass and no sort.
    return Value(Dictionary::fromUnordered(std::move(out)));
  }
  return *this;
}

bool Value::operator==(const Value& other) const {
  if ((isInteger() || isReal()) && (other.isInteger() || other.isReal())) {
    // Two integers are compared as integers: 9007199254740993 and 9007199254740992 differ, yet
    // they become the same double. An integer and a real are compared as doubles, so 1 equals 1.0.
    if (isInteger() && other.isInteger()) { return integerValue() == other.integerValue(); }
    return doubleValue() == other.doubleValue();
  }
  // A bool is not a number here: true and 1 are unequal.
  if (type() != other.type()) { return false; }
  switch (type()) {
    case Type::Missing:
    case Type::Null:
      return true;
    case Type::Bool:
      return boolValue() == other.boolValue();
    case Type::Text:
      return text() == other.text();
    case Type::Array:
      // The pointer test spares a walk through the items when both sides share one array.
      return isSameObject(other) || items() == other.items();
    case Type::Dictionary:
      return isSameObject(other) || entries() == other.entries();
    default:
      return false;
  }
}

// Two arrays or two dictionaries are the same only if they share storage; equal contents are not
// enough. Other pairs fall back to ==, which calls back here only for two collections, so the two
// functions cannot call each other endlessly.
bool Value::isSameObject(const Value& other) const {
  if (isArray() && other.isArray()) {
    return std::get<std::shared_ptr<Array>>(v_) == std::get<std::shared_ptr<Array>>(other.v_);
  }
  if (isDictionary() && other.isDictionary()) {
    return std::get<std::shared_ptr<Dictionary>>(v_) == std::get<std::shared_ptr<Dictionary>>(other.v_);
  }
  return *this == other;
}

// A plain loop with no recursion, so deep input cannot exhaust the stack here. With limit 1,
// "[[1]]" returns true at the second bracket. Brackets inside strings do not count, and whether
// the brackets match is left to the parser.
bool jsonNestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) { return true; }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

namespace {

// Conversion to Value recurses; a hostile or corrupt file nested deeper than any reply
// or store we write must not overflow the stack.
constexpr int kMaxJsonDepth = 512;

// Each key name read once per reply: the rows of a list repeat the same few.
using KeyNames = std::unordered_map<std::string_view, ValueKey>;

// Depth is bounded by the parser (kMaxJsonDepth), so recursion is safe. A repeated key
// keeps its last value, as nlohmann-json does.
Value fromSimdJson(simdjson::dom::element e, KeyNames& keys) {
  // value_unsafe() does no check of its own; each case may use it because the switch has already
  // established the type.
  switch (e.type()) {
    case simdjson::dom::element_type::ARRAY: {
      simdjson::dom::array array = e.get_array().value_unsafe();
      Value::Array items;
      items.reserve(array.size());
      for (simdjson::dom::element item : array) { items.push_back(fromSimdJson(item, keys)); }
      return Value(std::move(items));
    }
    case simdjson::dom::element_type::OBJECT: {
      // Held in a local: value_unsafe() refers into the temporary result.
      simdjson::dom::object object = e.get_object().value_unsafe();
      std::vector<Value::Dictionary::Entry> entries;
      entries.reserve(object.size());
      for (simdjson::dom::key_value_pair field : object) {
        // The parser's key texts live as long as the parse, as the names do.
        auto name = keys.find(field.key);
        // With a thousand rows that each have an "id", the text is allocated once and the rows
        // share it by reference count.
        if (name == keys.end()) { name = keys.emplace(field.key, ValueKey(std::string(field.key))).first; }
        entries.push_back({name->second, fromSimdJson(field.value, keys)});
      }
      return Value(Value::Dictionary::fromUnordered(std::move(entries)));
    }
    case simdjson::dom::element_type::INT64:
      return Value(static_cast<long long>(e.get_int64().value_unsafe()));
    case simdjson::dom::element_type::UINT64: {
      std::uint64_t u = e.get_uint64().value_unsafe();
      // The same limit as in fromJsonValue, so both parsers give the same type for a large number.
      if (u > static_cast<std::uint64_t>(INT64_MAX)) { return Value(static_cast<double>(u)); }
      return Value(static_cast<long long>(u));
    }
    case simdjson::dom::element_type::DOUBLE:
      return Value(e.get_double().value_unsafe());
    case simdjson::dom::element_type::STRING:
      return Value(std::string(e.get_string().value_unsafe()));
    case simdjson::dom::element_type::BOOL:
      return Value(e.get_bool().value_unsafe());
    case simdjson::dom::element_type::NULL_VALUE:
      return Value::null();
  }
  return Value::null();
}

}  // namespace

Result<Value> Value::parseJson(std::string_view text) {
  // A default string_view has no data pointer, which neither parser may be handed.
  if (text.empty()) { return Error{1, "empty input"}; }
  // simdjson first: it reads a list reply several times faster than nlohmann-json and
  // checks UTF-8 and nesting as it goes.
  simdjson::dom::parser parser;
  // The depth limit is set here, before parsing. If the allocation fails, the text goes on to
  // nlohmann-json below.
  if (parser.allocate(text.size(), kMaxJsonDepth) == simdjson::SUCCESS) {
    simdjson::dom::element root;
    // simdjson may read a little past the end of its input; the flag lets it copy the text into a
    // padded buffer when needed.
    auto error = parser.parse(text.data(), text.size(), /*realloc_if_needed=*/true).get(root);
    if (error == simdjson::SUCCESS) {
      // The map's views point into the parser's memory. It is declared after the parser and so
      // destroyed before it.
      KeyNames keys;
      return fromSimdJson(root, keys);
    }
    if (error == simdjson::DEPTH_ERROR) { return Error{1, "JSON nests too deeply"}; }
    // A number simdjson cannot hold may still be JSON: nlohmann-json reads it as a real.
    if (error != simdjson::NUMBER_ERROR) { return Error{1, "text is not JSON"}; }
  }
  // nlohmann-json has no depth limit of its own, and fromJsonValue recurses, so the nesting is
  // measured before either runs.
  if (jsonNestsDeeperThan(text, kMaxJsonDepth)) { return Error{1, "JSON nests too deeply"}; }
  // With exceptions off, a syntax error comes back as a discarded value, tested next.
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) { return Error{1, "text is not JSON"}; }
  return fromJsonValue(j);
}

std::string Value::toJson(bool pretty) const {
  // Non-ASCII text stays as UTF-8, and the replace handler puts U+FFFD in place of invalid bytes;
  // the default handler would throw on them.
  return toJsonValue(*this).dump(pretty ? 2 : -1, ' ', /*ensure_ascii=*/false,
                                 nlohmann::json::error_handler_t::replace);
}

// One key text with its count, which starts at 1 for the key that creates it. Nothing changes the
// text while it is shared, so threads can read it without a lock.
struct ValueKey::Text {
  std::atomic<long> references{1};
  std::string text;
};

ValueKey::ValueKey(std::string text) : text_(new Text{.text = std::move(text)}) {}

ValueKey::ValueKey(const ValueKey& other) noexcept : text_(other.text_) {
  // Relaxed order is enough: the key being copied already holds a reference, so the text cannot go
  // away meanwhile.
  if (text_) { text_->references.fetch_add(1, std::memory_order_relaxed); }
}

ValueKey::~ValueKey() {
  // fetch_sub returns the count before the subtraction, so 1 marks the last holder.
  // Acquire-release order makes the other holders' uses finish before the delete.
  if (text_ && text_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) { delete text_; }
}

// The key must have a text; a key without one can be copied and destroyed, but not read.
const std::string& ValueKey::str() const {
  assert(text_);
  return text_->text;
}

ValueDictionary::ValueDictionary(std::initializer_list<std::pair<const std::string, Value>> items) {
  entries_.reserve(items.size());
  // emplace skips a key that is already there, so the first of a repeated key wins, whereas
  // fromUnordered keeps the last.
  for (const auto& [key, value] : items) { emplace(key, value); }
}

ValueDictionary ValueDictionary::fromUnordered(std::vector<Entry> entries) {
  ValueDictionary out;
  const auto byKey = [](const Entry& a, const Entry& b) { return a.key.str() < b.key.str(); };
  // Searches for a neighbouring pair that is not strictly ascending. Equal keys count as such a
  // pair, so input with duplicates goes through the sort below.
  if (std::adjacent_find(entries.begin(), entries.end(),
                         [&](const Entry& a, const Entry& b) { return !byKey(a, b); }) == entries.end()) {
    out.entries_ = std::move(entries);  // in order already, each key once
    return out;
  }
  // The order is found on indices, then each entry moves once: moving entries about while
  // sorting costs more than the sort. Stable, so that of a repeated key the last one given
  // comes last and is kept.
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) { order[i] = i; }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return byKey(entries[a], entries[b]); });
  out.entries_.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // Given b=1, a=2, b=3, the order is 1, 0, 2. Index 0 is skipped because the next key is also
    // b, which leaves a=2, b=3.
    if (i + 1 < order.size() && entries[order[i + 1]].key == entries[order[i]].key) { continue; }
    out.entries_.push_back(std::move(entries[order[i]]));
  }
  return out;
}

ValueDictionary::iterator ValueDictionary::begin() {
  return iterator(entries_.begin());
}

ValueDictionary::iterator ValueDictionary::end() {
  return iterator(entries_.end());
}

ValueDictionary::const_iterator ValueDictionary::begin() const {
  return const_iterator(entries_.begin());
}

ValueDictionary::const_iterator ValueDictionary::end() const {
  return const_iterator(entries_.end());
}

size_t ValueDictionary::size() const {
  return entries_.size();
}

bool ValueDictionary::empty() const {
  return entries_.empty();
}

// Returns the first entry whose key is not less than the given one: the match if there is one,
// otherwise the place where the key belongs. Callers must compare the key before using the entry.
std::vector<ValueDictionary::Entry>::iterator ValueDictionary::lowerBound(std::string_view key) {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const Entry& entry, std::string_view k) { return entry.key.str() < k; });
}

std::vector<ValueDictionary::Entry>::const_iterator ValueDictionary::lowerBound(std::string_view key) const {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const Entry& entry, std::string_view k) { return entry.key.str() < k; });
}

ValueDictionary::iterator ValueDictionary::find(std::string_view key) {
  auto it = lowerBound(key);
  // Without the comparison, a search for "b" among "a" and "c" would return "c".
  return iterator(it != entries_.end() && it->key.str() == key ? it : entries_.end());
}

ValueDictionary::const_iterator ValueDictionary::find(std::string_view key) const {
  auto it = lowerBound(key);
  return const_iterator(it != entries_.end() && it->key.str() == key ? it : entries_.end());
}

bool ValueDictionary::contains(std::string_view key) const {
  return find(key) != end();
}

// An existing key keeps its value and the result holds false. A new one goes in at its sorted
// place, which shifts later entries and may invalidate iterators held elsewhere.
std::pair<ValueDictionary::iterator, bool> ValueDictionary::emplace(std::string key, Value value) {
  auto it = lowerBound(key);
  if (it != entries_.end() && it->key.str() == key) { return {iterator(it), false}; }
  return {iterator(entries_.insert(it, Entry{ValueKey(std::move(key)), std::move(value)})), true};
}

std::pair<ValueDictionary::iterator, bool> ValueDictionary::insert_or_assign(std::string key, Value value) {
  auto it = lowerBound(key);
  if (it != entries_.end() && it->key.str() == key) {
    // Only the value is replaced; the key and its position stay, so the order still holds.
    it->value = std::move(value);
    return {iterator(it), false};
  }
  return {iterator(entries_.insert(it, Entry{ValueKey(std::move(key)), std::move(value)})), true};
}

// Returns the entry after the removed one, so a loop can go on erasing from there. Removal keeps
// the rest in order.
ValueDictionary::iterator ValueDictionary::erase(const_iterator position) {
  return iterator(entries_.erase(position.base()));
}

// Returns how many entries went, 0 or 1, as keys are unique.
size_t ValueDictionary::erase(std::string_view key) {
  auto it = lowerBound(key);
  if (it == entries_.end() || it->key.str() != key) { return 0; }
  entries_.erase(it);
  return 1;
}

bool ValueDictionary::operator==(const ValueDictionary& other) const {
  // Both sides are sorted by key, so comparing position by position is enough and the order of
  // insertion plays no part.
  return entries_ == other.entries_;
}

}  // namespace base
