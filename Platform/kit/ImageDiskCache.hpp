#pragma once

#include "Platform/ui/Image.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {
class SerialQueue;
}

namespace ui {

/// The image loader's files: the bytes of each fetched image in a folder, one file per
/// address. Reads, writes and clearing run in order on a queue of their own, off the
/// main thread; their answers come back on the main run loop, once each (a cache
/// destroyed with work queued still finishes it and answers). A write is atomic, so a
/// crash leaves the old file or the new one, never a torn image, only a temp file: the
/// first use of a folder in a process removes those, before any write of its own (they
/// are never read and would count in the cache's size for ever), so nothing else may
/// write into the folder atomically meanwhile. Main thread only, except fileNameForKey.
class ImageDiskCache {
 public:
  using Path = std::filesystem::path;
  static constexpr std::string_view kFolderName = "com.velotrix.ImageCache";

  // The app's cache: its folder is <home>/Library/Caches/com.velotrix.ImageCache of the
  // home in effect when asked, so it follows a test's fresh home.
  static std::shared_ptr<ImageDiskCache> shared();
  // A cache in a folder of its own (made when the first file is written).
  static std::shared_ptr<ImageDiskCache> create(Path folder);
  ~ImageDiskCache();
  ImageDiskCache(const ImageDiskCache&) = delete;
  ImageDiskCache& operator=(const ImageDiskCache&) = delete;

  Path diskCachePath() const;
  // The file of an address: 32 hex digits of a hash of the key, so any address makes a
  // safe file name.
  static std::string fileNameForKey(std::string_view key);
  Path pathForKey(std::string_view key) const;

  // Writes the bytes under the key (replacing an older file); `done` (may be empty)
  // runs on the main run loop with whether the write worked.
  void storeData(std::string key, std::string bytes, std::function<void(bool ok)> done = {});
  // Reads and decodes the key's file off the main thread; `done` runs on the main run
  // loop with the image, or null when there is no file or it does not decode (a broken
  // file is then removed, so it is fetched again).
  void queryImage(std::string key, std::function<void(ImagePtr image)> done);
  // Synchronous checks on the calling thread.
  bool hasFileForKey(std::string_view key) const;
  // Bytes of every file in the folder, sub-folders included; 0 when there is none.
  std::uintmax_t totalSize() const;
  size_t fileCount() const;

  // Empties the folder after the writes already asked for; `done` (may be empty) runs
  // once on the main run loop when it is empty.
  void clearDisk(std::function<void()> done);
  // Removes one key's file, in order with the other work.
  void removeKey(std::string key);

 private:
  explicit ImageDiskCache(std::optional<Path> folder);
  // Queues the removal of killed writes' temp files the first time a folder is used.
  void sweepFolderOnce();

  std::optional<Path> folder_;  // none: the shared cache, which follows the home
  std::shared_ptr<base::SerialQueue> io_;
  std::optional<Path> swept_;  // the folder already swept (the shared cache's follows the home)
};

}  // namespace ui
