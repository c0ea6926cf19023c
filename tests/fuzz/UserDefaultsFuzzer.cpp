// Stored files: user defaults read from any bytes, and keyed archives decoded from them.
#include "Platform/base/KeyedArchive.hpp"
#include "Platform/base/UserDefaults.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

const std::filesystem::path& defaultsFile() {
  static const auto* file = new std::filesystem::path(
      std::filesystem::temp_directory_path() / ("velotrix-fuzz-" + std::to_string(::getpid())) / "velotrix.plist.json");
  return *file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& coder : base::unarchiveList(bytes)) {
    (void)coder.decodeObjectForKey("name").description();
    (void)coder.fields().toJson();
  }
  // Written plainly: an atomic write syncs to disk and would make each run take milliseconds.
  {
    std::error_code ec;
    std::filesystem::create_directories(defaultsFile().parent_path(), ec);
    std::ofstream out(defaultsFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) { return 0; }
  }
  auto defaults = base::UserDefaults::createWithPath(defaultsFile());
  for (const char* key : {"a", "k", "U", "rooms", "APPConfigKeyCurrentTheme"}) {
    (void)defaults->objectForKey(key);
    (void)defaults->stringForKey(key);
    (void)defaults->integerForKey(key);
    (void)defaults->dataForKey(key);
  }
  return 0;
}
