// Property lists, XML or binary, from any bytes.
#include "Platform/base/Bundle.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = base::Bundle::propertyListFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (value.ok()) { (void)value.value().toJson(); }
  return 0;
}
