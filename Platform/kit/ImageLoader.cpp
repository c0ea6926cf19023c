/*
 * Finds the picture for an address or a local file and hands it to a view, a button state or a
 * plain callback. For views, claim issues a ticket per view and slot, and deliver answers from
 * memory or wraps the work in a waiter that checks the ticket. fetches_ gathers the waiters of one
 * key so that a single lookup serves them all, and finishFetch ends it by filling the memory cache
 * and running them. The maps have no lock and belong to the main thread; only file access and
 * decoding run elsewhere.
 */
#include "Platform/kit/ImageLoader.hpp"

#include "Platform/base/Queues.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskAndReply.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/net/Transport.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace ui {

namespace {

constexpr unsigned kImageViewSlot = UINT_MAX;  // buttons use their control state as the slot

std::shared_ptr<ImageLoader>& sharedSlot() {
  static auto* loader = new std::shared_ptr<ImageLoader>();  // never destroyed
  return *loader;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) { return false; }
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') { c = static_cast<char>(c - 'A' + 'a'); }
    if (c != prefix[i]) { return false; }
  }
  return true;
}

// Counts four bytes a pixel: a 1024 by 1024 image costs 4 MiB, so two of them exactly fill the
// default limit of 8 MiB.
std::size_t costOf(const Image& image) {
  return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

}  // namespace

std::shared_ptr<ImageLoader> ImageLoader::shared() {
  base::assertMainThread();
  auto& loader = sharedSlot();
  // A reset empties the slot, so the next call comes through here again and builds a new loader.
  if (!loader) {
    loader = create(kit::defaultTransport(), ImageDiskCache::shared());
    base::registerResetForTesting("ui::ImageLoader", [] { setSharedForTesting(nullptr); });
  }
  return loader;
}

void ImageLoader::setSharedForTesting(std::shared_ptr<ImageLoader> loader) {
  sharedSlot() = std::move(loader);
}

std::shared_ptr<ImageLoader> ImageLoader::create(std::shared_ptr<net::Transport> transport,
                                                 std::shared_ptr<ImageDiskCache> diskCache) {
  auto loader = std::shared_ptr<ImageLoader>(new ImageLoader(std::move(transport), std::move(diskCache)));
  // Must be set before the first load: the callbacks lock this pointer, and with an empty one they
  // would drop their results. The constructor cannot set it, as no shared_ptr owns the object yet.
  loader->weakSelf_ = loader;
  return loader;
}

ImageLoader::ImageLoader(std::shared_ptr<net::Transport> transport, std::shared_ptr<ImageDiskCache> diskCache)
    : transport_(std::move(transport)), disk_(std::move(diskCache)) {}

ImageLoader::~ImageLoader() {
  // Whoever still waits hears of the failure, once, later on the run loop.
  auto fetches = std::move(fetches_);
  base::Error gone{net::kTransferTransportGone, "the image loader was destroyed"};
  for (auto& [url, waiters] : fetches) {
    for (auto& waiter : waiters) {
      // Posted so that no waiter runs inside the destructor. A waiter made by deliver then finds
      // the loader gone, skips the ticket check and passes the error on if its view still lives.
      base::RunLoop::main().post([waiter = std::move(waiter), gone] { waiter(gone); });
    }
  }
}

void ImageLoader::loadImage(const std::shared_ptr<ImageView>& view, std::string_view url, ImagePtr placeholder,
                            Completion completion) {
  shared()->setImage(view, url, std::move(placeholder), std::move(completion));
}

void ImageLoader::loadImage(const std::shared_ptr<Button>& button, std::string_view url, unsigned state,
                            ImagePtr placeholder, Completion completion) {
  shared()->setImage(button, url, state, std::move(placeholder), std::move(completion));
}

void ImageLoader::setImage(const std::shared_ptr<ImageView>& view, std::string_view url, ImagePtr placeholder,
                           Completion completion) {
  base::assertMainThread();
  if (!view) { return; }
  // The placeholder goes in before load, which may apply a cached picture at once; the other way
  // round it would cover that picture.
  view->setImage(std::move(placeholder));
  std::weak_ptr<ImageView> weakView = view;
  load(
      view, kImageViewSlot, url,
      [weakView](ImagePtr image) {
        if (auto v = weakView.lock()) { v->setImage(std::move(image)); }
      },
      std::move(completion));
}

void ImageLoader::setImage(const std::shared_ptr<Button>& button, std::string_view url, unsigned state,
                           ImagePtr placeholder, Completion completion) {
  base::assertMainThread();
  if (!button) { return; }
  // The state doubles as the slot, so a new load for one state leaves another state's pending load
  // alone.
  button->setImage(std::move(placeholder), state);
  std::weak_ptr<Button> weakButton = button;
  load(
      button, state, url,
      [weakButton, state](ImagePtr image) {
        if (auto b = weakButton.lock()) { b->setImage(std::move(image), state); }
      },
      std::move(completion));
}

// The key holds size and scale besides the path, so one file shown at 40x40 and at 80x80 is
// decoded and cached once for each. A file that changes under the same path keeps giving the
// cached picture until its entry is dropped.
void ImageLoader::setImageWithFile(const std::shared_ptr<ImageView>& view, const std::filesystem::path& file, Size size,
                                   double scale, ImagePtr placeholder, Completion completion) {
  base::assertMainThread();
  if (!view) { return; }
  view->setImage(std::move(placeholder));
  std::weak_ptr<ImageView> weakView = view;
  // No address can start so: the files' entries never meet the downloads'.
  std::string key = fmt::format("file:{}#{}x{}@{}", file.string(), size.width, size.height, scale);
  std::uint64_t ticket = claim(view, kImageViewSlot);
  // The fetch lambda can hold a plain this because deliver calls it before returning, not later.
  deliver(
      view, kImageViewSlot, ticket, key,
      [weakView](ImagePtr image) {
        if (auto v = weakView.lock()) { v->setImage(std::move(image)); }
      },
      std::move(completion),
      [this, key, file, size, scale](Completion done) { fromFile(key, file, size, scale, std::move(done)); });
}

void ImageLoader::cancel(const View& view) {
  base::assertMainThread();
  // Matches the view alone, so a button loses the pending loads of all its states. The fetch
  // itself runs on and still fills the caches; its waiter finds no target and ends without calling
  // the completion.
  std::erase_if(targets_, [&](const auto& entry) { return entry.first.first == &view; });
}

std::optional<std::string> ImageLoader::normalizedUrl(std::string_view url) {
  std::string_view rest;
  if (startsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (startsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else {
    return std::nullopt;
  }
  // Printable ASCII only: a space, a line break or raw non-ASCII text makes it unusable.
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) { return std::nullopt; }
  }
  size_t hostEnd = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, hostEnd);
  if (host.empty() || host.front() == ':' || host.front() == '@') { return std::nullopt; }
  return std::string(url);
}

std::uint64_t ImageLoader::claim(const std::shared_ptr<View>& view, unsigned slot) {
  if (targets_.size() > 256) {  // views gone without a load finishing leave entries behind
    std::erase_if(targets_, [](const auto& entry) { return entry.second.view.expired(); });
  }
  Target& target = targets_[{view.get(), slot}];
  target.view = view;
  // Overwriting the ticket is what makes an older load of this slot stale. Counting starts at 1,
  // so the 0 of a fresh Target is not handed out.
  target.ticket = ++nextTicket_;
  return target.ticket;
}

bool ImageLoader::isCurrent(const View& view, unsigned slot, std::uint64_t ticket) const {
  auto it = targets_.find({&view, slot});
  // No entry means the load was cancelled or already answered, and another ticket means a newer
  // load: after claims 7 and 8 on one slot, the waiter of 7 finds 8 and gives up. An expired view
  // means the pointer now belongs to a different view.
  return it != targets_.end() && it->second.ticket == ticket && !it->second.view.expired();
}

void ImageLoader::load(const std::shared_ptr<View>& view, unsigned slot, std::string_view url, Apply apply,
                       Completion completion) {
  std::uint64_t ticket = claim(view, slot);
  auto address = normalizedUrl(url);
  if (!address) {
    // This also drops the claim of an earlier load, so its picture cannot arrive later over the
    // placeholder.
    targets_.erase({view.get(), slot});
    if (completion) {
      base::Error error{kBadAddress, fmt::format("not an image address: \"{}\"", url)};
      base::RunLoop::main().post([completion = std::move(completion), error] { completion(error); });
    }
    return;
  }
  deliver(view, slot, ticket, *address, std::move(apply), std::move(completion),
          [this, address = *address](Completion done) { fromDiskOrNetwork(address, std::move(done)); });
}

void ImageLoader::deliver(const std::shared_ptr<View>& view, unsigned slot, std::uint64_t ticket,
                          const std::string& key, Apply apply, Completion completion,
                          const std::function<void(Completion)>& fetch) {
  if (auto image = imageFromMemoryCache(key)) {
    // Splicing moves the list node without invalidating iterators, so the age stored in the memory
    // entry stays valid.
    ages_.splice(ages_.end(), ages_, memory_.at(key).age);  // recently used
    targets_.erase({view.get(), slot});
    apply(image);
    if (completion) {
      // The picture is applied inside the call, but the completion waits for the run loop, so the
      // caller does not hear back before its own call returns.
      base::RunLoop::main().post([completion = std::move(completion), image] { completion(image); });
    }
    return;
  }
  std::weak_ptr<View> weakView = view;
  auto waiter = [weak = weakSelf_, weakView, slot, ticket, apply = std::move(apply),
                 completion = std::move(completion)](const base::Result<ImagePtr>& result) {
    auto self = weak.lock();
    auto target = weakView.lock();
    if (!target) { return; }
    if (self) {
      if (!self->isCurrent(*target, slot, ticket)) { return; }  // given another address meanwhile
      // Erased before the callbacks, since either may start a new load for this slot, and erasing
      // afterwards would remove that load's claim.
      self->targets_.erase({target.get(), slot});
    }
    if (result.ok()) { apply(result.value()); }
    if (completion) { completion(result); }
  };
  fetch(std::move(waiter));
}

// Claims no target, so a later load cannot make it stale and cancel does not reach it. An empty
// completion still fetches and so warms the caches.
void ImageLoader::fetchImage(std::string_view url, Completion completion) {
  base::assertMainThread();
  auto address = normalizedUrl(url);
  if (!address) {
    base::Error error{kBadAddress, fmt::format("not an image address: \"{}\"", url)};
    base::RunLoop::main().post([completion = std::move(completion), error] {
      if (completion) { completion(error); }
    });
    return;
  }
  if (auto image = imageFromMemoryCache(*address)) {
    base::RunLoop::main().post([completion = std::move(completion), image] {
      if (completion) { completion(image); }
    });
    return;
  }
  fromDiskOrNetwork(*address, [completion = std::move(completion)](const base::Result<ImagePtr>& result) {
    if (completion) { completion(result); }
  });
}

void ImageLoader::fromDiskOrNetwork(const std::string& url, Completion done) {
  auto& waiters = fetches_[url];
  waiters.push_back(std::move(done));
  // A size of 1 means this call made the entry and must start the lookup; the next caller finds 2
  // and only waits. The entry stays until finishFetch erases it, so while the loader lives every
  // path from here must end there, or later loads of this address would wait for ever.
  if (waiters.size() > 1) { return; }  // already on its way
  disk_->queryImage(url, [weak = weakSelf_, url](ImagePtr image) {
    auto self = weak.lock();
    // The destructor has already posted an error to the waiters.
    if (!self) { return; }
    if (image) {
      self->finishFetch(url, image);
    } else {
      self->startFetch(url);
    }
  });
}

void ImageLoader::fromFile(const std::string& key, const std::filesystem::path& file, Size size, double scale,
                           Completion done) {
  auto& waiters = fetches_[key];
  waiters.push_back(std::move(done));
  if (waiters.size() > 1) { return; }  // already being decoded
  // The worker gets copies and no loader state. A failed decode goes through finishFetch as well,
  // which frees the key so that a later call tries again.
  base::postTaskAndReply(
      base::globalQueue(), weakSelf_, [file, size, scale] { return Image::fromFile(file, size, scale); },
      [key](ImageLoader& self, base::Result<ImagePtr> decoded) { self.finishFetch(key, decoded); });
}

void ImageLoader::startFetch(const std::string& url) {
  net::UrlRequest request;
  request.url = url;
  request.method = "GET";
  request.timeoutSeconds = kRequestTimeoutSeconds;
  net::TransferHandlers handlers;
  handlers.completion = [weak = weakSelf_, url](base::Result<net::UrlResponse> result) {
    auto self = weak.lock();
    if (!self) { return; }
    if (!result.ok()) {
      self->finishFetch(url, result.error());
      return;
    }
    const auto& response = result.value();
    if (response.status < 200 || response.status > 299) {
      self->finishFetch(url, base::Error{net::kReplyBadStatus, fmt::format("HTTP status {}", response.status)});
      return;
    }
    // Decoding a large photo takes long enough to stall the screen: do it off main.
    base::postTaskAndReply(
        base::globalQueue(), weak, [bytes = response.body] { return Image::fromData(bytes); },
        [url, bytes = response.body](ImageLoader& self, base::Result<ImagePtr> decoded) {
          if (!decoded.ok()) {
            self.finishFetch(url, base::Error{kNotAnImage, "the reply is not an image: " + decoded.error().text});
            return;
          }
          // Stored only once decoded, so an error page sent with status 200 stays out of the disk
          // cache. The write is queued before the waiters run, so a disk lookup that one of them
          // starts comes after it.
          self.disk_->storeData(url, bytes);
          self.finishFetch(url, decoded.value());
        });
  };
  transport_->start(std::move(request), std::move(handlers));
}

void ImageLoader::finishFetch(const std::string& url, const base::Result<ImagePtr>& result) {
  // Remembered before the waiters run, so one that asks for the same address again is answered
  // from memory.
  if (result.ok()) { remember(url, result.value()); }
  auto it = fetches_.find(url);
  if (it == fetches_.end()) { return; }
  auto waiters = std::move(it->second);  // a waiter may start a new load of the same address
  // Erased before the loop: otherwise a waiter retrying a failed address would find an entry, take
  // the fetch as under way and start nothing.
  fetches_.erase(it);
  for (auto& waiter : waiters) { waiter(result); }
}

ImagePtr ImageLoader::imageFromMemoryCache(std::string_view url) const {
  auto it = memory_.find(std::string(url));
  return it == memory_.end() ? nullptr : it->second.image;
}

void ImageLoader::remember(const std::string& url, const ImagePtr& image) {
  if (!image) { return; }
  auto it = memory_.find(url);
  if (it != memory_.end()) {
    // The replaced entry's cost comes off first, or the same address would be counted twice in the
    // total.
    memoryCost_ -= it->second.cost;
    ages_.erase(it->second.age);
    memory_.erase(it);
  }
  ages_.push_back(url);
  MemoryEntry entry{image, costOf(*image), std::prev(ages_.end())};
  memoryCost_ += entry.cost;
  memory_.emplace(url, std::move(entry));
  setMemoryLimit(memoryLimit_);
}

// With a limit of 8 and costs of 3, 3 and 4, oldest first, the total of 10 drops to 7 after one
// removal and the loop stops. remember calls this after each insertion.
void ImageLoader::setMemoryLimit(std::size_t bytes) {
  memoryLimit_ = bytes;
  // The newest picture stays even when it alone is over the limit: it is on screen.
  while (memoryCost_ > memoryLimit_ && memory_.size() > 1) {
    // memory_ and ages_ hold the same keys, so this lookup finds its entry; code that changes one
    // must change the other.
    auto oldest = memory_.find(ages_.front());
    memoryCost_ -= oldest->second.cost;
    memory_.erase(oldest);
    ages_.pop_front();
  }
}

void ImageLoader::clearMemory() {
  base::assertMainThread();
  // The three are reset together because the entries hold iterators into ages_ and the total must
  // match them. Fetches under way are left alone and will add their pictures afterwards.
  memory_.clear();
  ages_.clear();
  memoryCost_ = 0;
}

}  // namespace ui
