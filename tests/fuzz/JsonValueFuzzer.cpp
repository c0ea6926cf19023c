// JSON into base::Value and back: what it reads, it must write and read again.
#include "Platform/base/Value.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = base::Value::parseJson(text);
  if (!parsed.ok()) { return 0; }
  const base::Value& value = parsed.value();
  (void)value.description();
  (void)value.intValue();
  (void)value.doubleValue();
  auto again = base::Value::parseJson(value.toJson());
  if (!again.ok()) { std::abort(); }
  (void)value.deepCopy().toJson(/*pretty=*/true);
  return 0;
}
