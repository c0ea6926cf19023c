#include "Platform/base/Bundle.hpp"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform/base/Files.hpp"

#ifndef VRQ_RESOURCES_DIR
#error "VRQ_RESOURCES_DIR must name the Resources/ directory (set by CMake)"
#endif

namespace base {

namespace fs = std::filesystem;

namespace {

constexpr int kBadPropertyList = 1;
constexpr double kAppleEpochOffset = 978307200.0;  // 2001-01-01 in seconds since 1970

struct RootState {
  std::mutex mutex;
  fs::path root;  // empty: not set by setResourceRoot
};

RootState& rootState() {
  static auto* state = new RootState;  // never destroyed: read until the process ends
  return *state;
}

bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Strings handed out by libplist are malloc()ed copies owned by the caller.
std::string takeString(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

Value valueOfNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      // libplist 2.2 keeps every integer, negative ones too, in this 64-bit field.
      std::uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value(static_cast<long long>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      return Value(takeString(s));
    }
    case PLIST_KEY: {
      char* s = nullptr;
      plist_get_key_val(node, &s);
      return Value(takeString(s));
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      std::uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      std::string out = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
      std::free(bytes);
      return Value(std::move(out));
    }
    case PLIST_DATE: {
      std::int32_t sec = 0;
      std::int32_t usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Value(kAppleEpochOffset + sec + usec / 1e6);
    }
    case PLIST_UID: {
      std::uint64_t u = 0;
      plist_get_uid_val(node, &u);
      return Value(static_cast<long long>(u));
    }
    case PLIST_ARRAY: {
      Value::Array items;
      std::uint32_t n = plist_array_get_size(node);
      items.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) { items.push_back(valueOfNode(plist_array_get_item(node, i))); }
      return Value(std::move(items));
    }
    case PLIST_DICT: {
      Value::Dictionary entries;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        entries.insert_or_assign(takeString(key), valueOfNode(item));
      }
      std::free(iter);
      return Value(std::move(entries));
    }
    case PLIST_NONE:
      break;
  }
  return Value::null();
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

void Bundle::setResourceRoot(Path root) {
  std::lock_guard lock(rootState().mutex);
  rootState().root = std::move(root);
}

Bundle::Path Bundle::resourcePath() {
  {
    std::lock_guard lock(rootState().mutex);
    if (!rootState().root.empty()) { return rootState().root; }
  }
  if (const char* env = std::getenv("VELOTRIX_RESOURCES"); env && *env) { return env; }
  return VRQ_RESOURCES_DIR;
}

std::optional<Bundle::Path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                    std::string_view subdirectory) {
  if (name.empty()) { return std::nullopt; }
  std::string fileName(name);
  if (!type.empty()) {
    if (type.front() != '.') { fileName += '.'; }
    fileName += type;
  }
  Path path = resourcePath();
  if (!subdirectory.empty()) { path /= subdirectory; }
  path /= fileName;
  if (!isRegularFile(path)) { return std::nullopt; }
  return path;
}

std::optional<Bundle::ImageFile> Bundle::pathForImageNamed(std::string_view name) {
  if (name.empty()) { return std::nullopt; }
  Path named(name);
  std::string stem = named.stem().string();
  std::string extension = named.extension().string();  // with its dot
  if (extension.empty()) {
    extension = ".png";  // as the original's image lookup: no extension means PNG
  }
  Path folder = resourcePath() / named.parent_path();
  if (endsWith(stem, "@2x")) {
    Path path = folder / (stem + extension);
    if (isRegularFile(path)) { return ImageFile{path, 2}; }
    return std::nullopt;
  }
  // The screen's scale is 2: prefer the @2x file as the device would.
  if (Path path = folder / (stem + "@2x" + extension); isRegularFile(path)) { return ImageFile{path, 2}; }
  if (Path path = folder / (stem + extension); isRegularFile(path)) { return ImageFile{path, 1}; }
  return std::nullopt;
}

Result<Value> Bundle::readPropertyList(const Path& file) {
  auto bytes = Files::readFile(file);
  if (!bytes.ok()) { return bytes.error(); }
  auto value = propertyListFromBytes(bytes.value());
  if (!value.ok()) { return Error{value.error().code, file.string() + ": " + value.error().text}; }
  return value;
}

Result<Value> Bundle::propertyListFromBytes(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > UINT32_MAX) { return Error{kBadPropertyList, "not a property list"}; }
  plist_t raw = nullptr;
  // Broken input gives no root (libplist 2.2 reports nothing else).
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  PlistPtr root(raw);
  if (!root) { return Error{kBadPropertyList, "not a property list"}; }
  return valueOfNode(root.get());
}

Value Bundle::infoDictionary() {
  auto path = pathForResource("Info", "plist");
  if (!path) { return Value::dictionary(); }
  auto info = readPropertyList(*path);
  if (!info.ok() || !info.value().isDictionary()) { return Value::dictionary(); }
  return info.value();
}

}  // namespace base
