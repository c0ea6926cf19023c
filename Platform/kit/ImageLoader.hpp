#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/ui/Image.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace net {
class Transport;
}

namespace ui {

class Button;
class ImageDiskCache;
class ImageView;
class View;

/// Puts remote pictures into image views and buttons (and pictures of this device's files
/// into image views, decoded for their size: setImageWithFile). The placeholder shows at once;
/// the picture comes from the memory cache (at once), else from the disk cache, else
/// over HTTP (a GET through the transport), is decoded off the main thread, kept in
/// both caches and applied on the main thread, unless the view (for a button: the
/// button and that state) was given another address meanwhile. An empty or unparsable
/// address (anything but an http or https URL with a host and no spaces) leaves only
/// the placeholder. A failed fetch (transfer error, HTTP status outside 200-299, bytes
/// that are no image) leaves the placeholder and caches nothing. Main thread only.
class ImageLoader {
 public:
  // What a load ends with: the image, or the reason there is none (not called when a
  // newer address for the same view made this one stale).
  using Completion = std::function<void(const base::Result<ImagePtr>& result)>;
  // Error codes of a failed load (transfer errors keep net's codes).
  enum ErrorCode : int { kBadAddress = 100, kNotAnImage = 101 };
  static constexpr double kRequestTimeoutSeconds = 15;
  // Pixels kept decoded for the pictures recently shown (least recently used go first):
  // a few screens' worth (a hundred avatars, or a screen of photos), so memory follows
  // what is on screen, not what was scrolled past. Pictures on screen are held by their
  // views whatever the limit; one scrolled back to past it is read again from disk.
  static constexpr std::size_t kDefaultMemoryLimitBytes = std::size_t{8} << 20;

  // The app's loader on the kit's shared HTTP transport and the shared disk cache, made on
  // first use.
  static std::shared_ptr<ImageLoader> shared();
  // Replaces the shared loader (null: a new default one is made on next use).
  static void setSharedForTesting(std::shared_ptr<ImageLoader> loader);
  static std::shared_ptr<ImageLoader> create(std::shared_ptr<net::Transport> transport,
                                             std::shared_ptr<ImageDiskCache> diskCache);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // The screens' calls, on the shared loader.
  static void loadImage(const std::shared_ptr<ImageView>& view, std::string_view url, ImagePtr placeholder = nullptr,
                        Completion completion = {});
  static void loadImage(const std::shared_ptr<Button>& button, std::string_view url, unsigned state,
                        ImagePtr placeholder = nullptr, Completion completion = {});

  // The same on this loader.
  void setImage(const std::shared_ptr<ImageView>& view, std::string_view url, ImagePtr placeholder = nullptr,
                Completion completion = {});
  void setImage(const std::shared_ptr<Button>& button, std::string_view url, unsigned state,
                ImagePtr placeholder = nullptr, Completion completion = {});
  // A picture of this device (a file) for a view of `size` points at `scale`
  // (Image::fromFile with that size, so it costs the view's pixels): from the memory cache
  // at once, else decoded off the main thread and kept in the memory cache under the file
  // and the size, then applied unless the view was given another picture meanwhile. A
  // missing file or one that is no image leaves the placeholder and caches nothing.
  void setImageWithFile(const std::shared_ptr<ImageView>& view, const std::filesystem::path& file, Size size,
                        double scale, ImagePtr placeholder = nullptr, Completion completion = {});
  // Forgets the view's pending address, so nothing more is applied to it.
  void cancel(const View& view);
  // The picture alone, through both caches; `completion` runs once on the main run loop
  // (never inside this call).
  void fetchImage(std::string_view url, Completion completion);

  // The address as the loader understands it, or nothing when it is unusable.
  static std::optional<std::string> normalizedUrl(std::string_view url);

  ImagePtr imageFromMemoryCache(std::string_view url) const;
  void clearMemory();
  size_t memoryCount() const { return memory_.size(); }
  std::size_t memoryCost() const { return memoryCost_; }
  void setMemoryLimit(std::size_t bytes);
  const std::shared_ptr<ImageDiskCache>& diskCache() const { return disk_; }
  // Transfers on the wire now (one per address, however many views wait for it).
  size_t pendingFetchCount() const { return fetches_.size(); }

 private:
  ImageLoader(std::shared_ptr<net::Transport> transport, std::shared_ptr<ImageDiskCache> diskCache);
  using Apply = std::function<void(ImagePtr image)>;
  // Records the target's newest load and answers its ticket.
  std::uint64_t claim(const std::shared_ptr<View>& view, unsigned slot);
  bool isCurrent(const View& view, unsigned slot, std::uint64_t ticket) const;
  void load(const std::shared_ptr<View>& view, unsigned slot, std::string_view url, Apply apply, Completion completion);
  // The picture under `key` from the memory cache, else from `fetch`, for the target's
  // load `ticket`.
  void deliver(const std::shared_ptr<View>& view, unsigned slot, std::uint64_t ticket, const std::string& key,
               Apply apply, Completion completion, const std::function<void(Completion)>& fetch);
  void fromDiskOrNetwork(const std::string& url, Completion done);
  // Waiters per key as fromDiskOrNetwork, the file decoded on a worker.
  void fromFile(const std::string& key, const std::filesystem::path& file, Size size, double scale, Completion done);
  void startFetch(const std::string& url);
  void finishFetch(const std::string& url, const base::Result<ImagePtr>& result);
  void remember(const std::string& url, const ImagePtr& image);

  struct Target {
    std::weak_ptr<View> view;  // tells a live view from a new one at the same address
    std::uint64_t ticket = 0;
  };
  struct MemoryEntry {
    ImagePtr image;
    std::size_t cost = 0;
    std::list<std::string>::iterator age;
  };

  std::shared_ptr<net::Transport> transport_;
  std::shared_ptr<ImageDiskCache> disk_;
  std::uint64_t nextTicket_ = 0;
  std::map<std::pair<const View*, unsigned>, Target> targets_;
  std::unordered_map<std::string, MemoryEntry> memory_;
  std::list<std::string> ages_;  // least recently used first
  std::size_t memoryCost_ = 0;
  std::size_t memoryLimit_ = kDefaultMemoryLimitBytes;
  // Waiters per address (or file key); the first one's arrival starts the disk lookup and
  // the fetch (the decode).
  std::unordered_map<std::string, std::vector<Completion>> fetches_;
  std::weak_ptr<ImageLoader> weakSelf_;
};

}  // namespace ui
