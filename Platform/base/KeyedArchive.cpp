#include "Platform/base/KeyedArchive.hpp"

#include <utility>

namespace base {

namespace {
constexpr int kArchiveVersion = 1;
}  // namespace

void Coder::encodeObject(Value value, std::string_view key) {
  // Stored as a copy: a list or dictionary changed by the object later must not change
  // what was encoded.
  fields_.set(key, value.deepCopy());
}

Value Coder::decodeObjectForKey(std::string_view key) const {
  return fields_.get(key);
}

bool Coder::containsValueForKey(std::string_view key) const {
  return fields_.contains(key);
}

std::string archiveCoders(const std::vector<Coder>& coders) {
  Value objects = Value::array();
  for (const auto& coder : coders) { objects.append(coder.fields()); }
  return Value::dictionary({{"version", kArchiveVersion}, {"objects", objects}}).toJson();
}

std::vector<Coder> unarchiveList(std::string_view bytes) {
  auto parsed = Value::parseJson(bytes);
  if (!parsed.ok()) { return {}; }
  const Value& root = parsed.value();
  Value version = root["version"];
  Value objects = root["objects"];
  if (!version.isInteger() || version.integerValue() != kArchiveVersion || !objects.isArray()) { return {}; }
  std::vector<Coder> coders;
  coders.reserve(objects.size());
  for (const auto& object : objects.items()) {
    if (!object.isDictionary()) { return {}; }  // not written by archiveCoders: the whole archive is suspect
    coders.push_back(Coder(object));
  }
  return coders;
}

}  // namespace base
