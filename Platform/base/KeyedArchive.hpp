#pragma once

#include "Platform/base/Value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace base {

/// The fields of one archived object by key, written by the object's
/// encodeWithCoder(Coder&) const and read back where the caller rebuilds the object
/// (its initWithCoder).
class Coder {
 public:
  Coder() = default;
  // Stores the value under the key, replacing an earlier one. A missing value stores
  // nothing (the key stays absent); null is stored as null.
  void encodeObject(Value value, std::string_view key);
  // The value under the key; missing when the key is absent, so the caller's field
  // stays unset.
  Value decodeObjectForKey(std::string_view key) const;
  bool containsValueForKey(std::string_view key) const;
  // All fields as one dictionary.
  const Value& fields() const { return fields_; }

 private:
  friend std::vector<Coder> unarchiveList(std::string_view bytes);
  explicit Coder(Value fields) : fields_(std::move(fields)) {}
  Value fields_ = Value::dictionary();
};

// Bytes of a list of already encoded objects: versioned JSON,
// {"version":1,"objects":[{field: value, ...}, ...]}.
std::string archiveCoders(const std::vector<Coder>& coders);

// Bytes of a list of objects (or pointers to them) that have encodeWithCoder(Coder&) const,
// in list order.
template <class Range>
std::string archiveList(const Range& objects) {
  std::vector<Coder> coders;
  for (const auto& object : objects) {
    Coder coder;
    if constexpr (requires { object->encodeWithCoder(coder); }) {
      object->encodeWithCoder(coder);
    } else {
      object.encodeWithCoder(coder);
    }
    coders.push_back(std::move(coder));
  }
  return archiveCoders(coders);
}

// One coder per archived object, in order. Bytes that are not an archive of a known
// version (empty, garbage, another format, a later version) decode to an empty list.
std::vector<Coder> unarchiveList(std::string_view bytes);

}  // namespace base
