/*
 * Keeps image bytes in files named by a hash of their key, and runs the writes, decoding reads and
 * removals on one serial queue. Storing, querying, clearing and removing first call
 * sweepFolderOnce, then work out the path on the main thread and capture it by value, so the
 * queued work touches no member of the cache. The existence, size and count checks bypass the
 * queue and see only what has already reached the disk.
 */
#include "Platform/kit/ImageDiskCache.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskAndReply.hpp"

#include <fmt/format.h>

namespace ui {

std::shared_ptr<ImageDiskCache> ImageDiskCache::shared() {
  base::assertMainThread();
  // Plain new, because make_shared cannot reach the private constructor.
  static auto* cache = new std::shared_ptr<ImageDiskCache>(new ImageDiskCache(std::nullopt));  // never destroyed
  (*cache)->sweepFolderOnce();  // before anyone can measure it, as the settings screen does
  return *cache;
}

std::shared_ptr<ImageDiskCache> ImageDiskCache::create(Path folder) {
  return std::shared_ptr<ImageDiskCache>(new ImageDiskCache(std::move(folder)));
}

ImageDiskCache::ImageDiskCache(std::optional<Path> folder)
    : folder_(std::move(folder)), io_(base::SerialQueue::create("image-disk-cache")) {
  if (folder_) { sweepFolderOnce(); }
}

void ImageDiskCache::sweepFolderOnce() {
  Path folder = diskCachePath();
  // An empty swept_ equals no path, so the first call goes on; after that a sweep is queued only
  // when the folder has changed.
  if (swept_ == folder) { return; }
  swept_ = folder;
  // First in the queue: no write of this process to the folder can be under way yet.
  io_->async([folder = std::move(folder)] { base::Files::removeStaleTempFilesIn(folder); });
}

ImageDiskCache::~ImageDiskCache() = default;

ImageDiskCache::Path ImageDiskCache::diskCachePath() const {
  return folder_ ? *folder_ : base::Files::caches() / std::string(kFolderName);
}

std::string ImageDiskCache::fileNameForKey(std::string_view key) {
  // 128-bit FNV-1a: stable across runs and builds (std::hash is not), and wide enough
  // that two addresses never share a file in practice.
  using U128 = unsigned __int128;
  const U128 prime = (U128{1} << 88) | 0x13B;
  U128 hash = (U128{0x6c62272e07bb0142ULL} << 64) | 0x62b821756295c58dULL;
  for (unsigned char c : key) {
    // The xor comes before the multiply, and the product wraps modulo 2^128. Changing either would
    // rename every key's file and orphan those already stored.
    hash ^= c;
    hash *= prime;
  }
  // Both halves are padded to 16 digits; without that, a low half of 0x1f would print as 1f and
  // names would vary in length.
  return fmt::format("{:016x}{:016x}", static_cast<std::uint64_t>(hash >> 64), static_cast<std::uint64_t>(hash));
}

ImageDiskCache::Path ImageDiskCache::pathForKey(std::string_view key) const {
  return diskCachePath() / fileNameForKey(key);
}

void ImageDiskCache::storeData(std::string key, std::string bytes, std::function<void(bool ok)> done) {
  base::assertMainThread();
  sweepFolderOnce();
  // The path is fixed now, so a later change of home does not redirect a write already queued.
  base::postTaskAndReply(
      *io_,
      [path = pathForKey(key), bytes = std::move(bytes)] { return base::Files::writeAtomically(path, bytes).ok(); },
      [done = std::move(done)](bool ok) {
        if (done) { done(ok); }
      });
}

void ImageDiskCache::queryImage(std::string key, std::function<void(ImagePtr image)> done) {
  base::assertMainThread();
  sweepFolderOnce();
  base::postTaskAndReply(
      *io_,
      [path = pathForKey(key)] {
        ImagePtr image;
        // A missing file returns here, so the removal below is reached only for a file that exists
        // but could not be read or decoded.
        if (!base::Files::exists(path)) { return image; }
        auto bytes = base::Files::readFile(path);
        if (bytes.ok()) {
          auto decoded = Image::fromData(bytes.value());
          if (decoded.ok()) { image = decoded.value(); }
        }
        if (!image) { (void)base::Files::remove(path); }  // broken: fetch it again next time
        return image;
      },
      [done = std::move(done)](ImagePtr image) {
        if (done) { done(std::move(image)); }
      });
}

bool ImageDiskCache::hasFileForKey(std::string_view key) const {
  return base::Files::exists(pathForKey(key));
}

std::uintmax_t ImageDiskCache::totalSize() const {
  return base::Files::directorySize(diskCachePath());
}

size_t ImageDiskCache::fileCount() const {
  size_t count = 0;
  for (auto& entry : base::Files::enumerate(diskCachePath())) {
    if (!entry.isDirectory) { ++count; }
  }
  return count;
}

// Files of stores asked for earlier go too, while a store asked for after this call is written
// into the recreated folder.
void ImageDiskCache::clearDisk(std::function<void()> done) {
  base::assertMainThread();
  sweepFolderOnce();
  base::postTaskAndReply(
      *io_,
      [folder = diskCachePath()] {
        (void)base::Files::remove(folder);
        (void)base::Files::createDirectories(folder);
      },
      [done = std::move(done)] {
        if (done) { done(); }
      });
}

void ImageDiskCache::removeKey(std::string key) {
  base::assertMainThread();
  sweepFolderOnce();
  io_->async([path = pathForKey(key)] { (void)base::Files::remove(path); });
}

}  // namespace ui
