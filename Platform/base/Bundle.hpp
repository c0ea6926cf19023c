#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace base {

/// The app's read-only resources (images, theme folders, pages, plists) under one root
/// directory, and property-list reading. Safe from any thread.
class Bundle {
 public:
  using Path = std::filesystem::path;

  Bundle() = delete;

  // The root: the one set here, else $VELOTRIX_RESOURCES, else the source tree's
  // Resources/ (VRQ_RESOURCES_DIR). An empty path drops the one set here.
  static void setResourceRoot(Path root);
  static Path resourcePath();

  // The file "<name>.<type>" (just "<name>" when type is empty, so a full file name may
  // be given either way) in the root or in its subdirectory; nothing when it is not a
  // regular file there.
  static std::optional<Path> pathForResource(std::string_view name, std::string_view type,
                                             std::string_view subdirectory = {});

  struct ImageFile {
    Path path;
    double scale = 1;  // 2 for an "@2x" file: its pixels are twice its points
  };
  // An image looked up by name as the app names them: "foo" finds foo@2x.png, then
  // foo.png; "foo.jpg" finds foo@2x.jpg, then foo.jpg; "foo@2x.png" only itself. The
  // name may hold folders ("ThemeResource/default/bg"). Nothing when no file matches.
  static std::optional<ImageFile> pathForImageNamed(std::string_view name);

  // A property list (XML or binary) as a Value: dictionaries, arrays, strings, integers,
  // reals and booleans as such; dates as real seconds since 1970; data as a text holding
  // the raw bytes. An error for an unreadable file or a broken property list.
  static Result<Value> readPropertyList(const Path& file);
  static Result<Value> propertyListFromBytes(std::string_view bytes);

  // The app's text for a key, as the phone's string tables gave it: the flat JSON
  // objects of every "<root>/zh-Hans.lproj/*.json" file (read once, files in name order,
  // a later file's key wins); the key itself when no table has it.
  static std::string localizedString(std::string_view key);

  // The root's Info.plist (an empty dictionary when there is none or it is broken);
  // "CFBundleVersion" holds the app's version.
  static Value infoDictionary();
};

}  // namespace base
