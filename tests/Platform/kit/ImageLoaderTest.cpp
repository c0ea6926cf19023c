/*
 * Tests image loading against a fake server and a temporary home: fetches, the memory and disk
 * caches, decoding of local files, and what a view shows meanwhile. A picture found in memory is
 * set at once; otherwise the view gets the placeholder, and the disk or the network answers later.
 * Those answers arrive through the task environment's loop, so a test has to run the loop before
 * it looks at the view or the callback's result. Later tests use the disk cache alone, whose work
 * runs in queue order, and the last one checks how long the shared loader lives.
 */
#include "Platform/kit/ImageLoader.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

using net::test::ScriptedReply;

// Three colours far apart, so one sampled pixel tells a fetched picture from another or from the
// placeholder.
const Color kRed = Color::fromRGB(220, 30, 30);
const Color kBlue = Color::fromRGB(30, 60, 220);
const Color kGrey = Color::fromWhite(0.8);

class ImageLoaderTest : public testing::Test {
 protected:
  ImageLoaderTest() {
    server_.setReply("/img/red.png", ScriptedReply::text(200, "image/png", test::pngOf(kRed)));
    server_.setReply("/img/blue.png", ScriptedReply::text(200, "image/png", test::pngOf(kBlue)));
    relaunch();
  }

  // A new process as far as the loader knows: new transport, empty memory, same files.
  void relaunch() {
    // Without this the assignment below would build the new loader while the old one still exists.
    // On the first call, from the constructor, there is none to drop.
    loader_.reset();
    transport_ = net::HttpTransport::create();
    loader_ = ImageLoader::create(transport_, ImageDiskCache::create(cacheDir_));
  }

  // Waits until the loader has nothing on the wire (real time: the transfer runs on a
  // thread of the transport); its queue work is done once the loop is idle.
  bool settle() {
    return env_.runUntil([&] { return loader_->pendingFetchCount() == 0; }, 20);
  }

  // The cache's work runs in order on its queue: the answer to a later query means the
  // writes asked for before it are on disk.
  bool waitForDisk() {
    bool answered = false;
    // Nothing is stored under "flush"; only the query's place in the queue matters. The callback
    // writes to a local, so the loop has to run before this returns.
    loader_->diskCache()->queryImage("flush", [&](ImagePtr) { answered = true; });
    env_.runUntilIdle();
    return answered;
  }

  Color centreOf(const ImagePtr& image) const {
    // A view without a picture gives the clear colour here instead of a null dereference.
    return image ? image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2) : Color::clear();
  }

  // Declared first and so destroyed last: the loader, the transport and the server go while the
  // environment still exists.
  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  net::test::FakeProductServer server_;
  // Members are initialised in the order they are declared, so home_ is set up before this path is
  // asked for.
  std::filesystem::path cacheDir_ = base::Files::caches() / "images";
  std::shared_ptr<net::HttpTransport> transport_;
  std::shared_ptr<ImageLoader> loader_;
  ImagePtr placeholder_ = Image::withColor(kGrey, {4, 4});
  std::shared_ptr<ImageView> view_ = ImageView::create(Rect(0, 0, 60, 60));
};

TEST_F(ImageLoaderTest, ThePlaceholderShowsAtOnceAndThePictureFollowsIntoBothCaches) {
  // Empty until the callback runs, which keeps "no answer yet" apart from an answer that is an
  // error.
  std::optional<base::Result<ImagePtr>> outcome;
  loader_->setImage(view_, server_.url("/img/red.png"), placeholder_, [&](const auto& result) { outcome = result; });
  EXPECT_EQ(view_->image(), placeholder_);
  ASSERT_TRUE(env_.runUntil([&] { return outcome.has_value(); }, 20));
  ASSERT_TRUE(outcome->ok()) << outcome->error().text;
  EXPECT_TRUE(test::sameColor(centreOf(view_->image()), kRed));
  EXPECT_EQ(server_.request(0).method, "GET");
  // Compares pointers, not colours: the view and the memory cache share one decoded picture.
  EXPECT_EQ(loader_->imageFromMemoryCache(server_.url("/img/red.png")), view_->image());
  // The callback does not say that the file is written, so the queue is flushed before files are
  // counted.
  ASSERT_TRUE(waitForDisk());
  EXPECT_EQ(loader_->diskCache()->fileCount(), 1u);
  EXPECT_TRUE(loader_->diskCache()->hasFileForKey(server_.url("/img/red.png")));

  // A second view gets it from memory, at once, without a request.
  auto other = ImageView::create(Rect(0, 0, 60, 60));
  loader_->setImage(other, server_.url("/img/red.png"), placeholder_);
  EXPECT_EQ(other->image(), view_->image());
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(ImageLoaderTest, AnEmptyOrUnparsableAddressLeavesOnlyThePlaceholder) {
  // Bad in different ways: empty or a printed null, another scheme, no host, a raw space,
  // characters outside ASCII, a data address. The one with a leading space would name an existing
  // picture if it were trimmed; the request count of 0 below shows that it is not.
  const std::vector<std::string> addresses = {"",
                                              "(null)",
                                              "<null>",
                                              "ftp://127.0.0.1/a.png",
                                              "http://",
                                              "http:///a.png",
                                              "http://127.0.0.1/a b.png",
                                              " " + server_.url("/img/red.png"),
                                              "http://127.0.0.1/图片.png",
                                              "data:image/png;base64,AAAA"};
  for (const auto& address : addresses) {
    SCOPED_TRACE(address);
    std::optional<base::Result<ImagePtr>> outcome;
    loader_->setImage(view_, address, placeholder_, [&](const auto& result) { outcome = result; });
    EXPECT_EQ(view_->image(), placeholder_);
    // The placeholder is set within the call, but the error is looked for only after the loop has
    // run.
    env_.runUntilIdle();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code, ImageLoader::kBadAddress);
  }
  EXPECT_EQ(server_.requestCount(), 0u);
  // A named image as placeholder with no address at all is how pins get their pictures.
  auto pin = Image::withColor(kBlue, {2, 2});
  loader_->setImage(view_, "", pin);
  EXPECT_EQ(view_->image(), pin);
}

TEST_F(ImageLoaderTest, APictureArrivingForAnOlderAddressIsNotApplied) {
  // The held reply waits for releaseAll(), so the test decides that the older address answers
  // last.
  server_.setReply("/img/slow.png", ScriptedReply::held(ScriptedReply::text(200, "image/png", test::pngOf(kRed))));
  loader_->setImage(view_, server_.url("/img/slow.png"), placeholder_);
  // Makes sure that the first request has reached the server before the view moves on to another
  // address.
  ASSERT_TRUE(env_.runUntil([&] { return server_.heldRequests().size() == 1; }, 20));

  // The cell is reused for another row: its new picture comes first.
  loader_->setImage(view_, server_.url("/img/blue.png"), placeholder_);
  ASSERT_TRUE(env_.runUntil([&] { return test::sameColor(centreOf(view_->image()), kBlue); }, 20));
  // Red now arrives after blue, for a view that has since asked for blue.
  server_.releaseAll();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(test::sameColor(centreOf(view_->image()), kBlue));

  // Reused again for a row without a picture: the slow one must not turn up either.
  loader_->clearMemory();
  // With memory cleared, red cannot be set at once, so its answer is still to come when the empty
  // address takes over the view.
  loader_->setImage(view_, server_.url("/img/slow.png"), placeholder_);
  auto blank = Image::withColor(Color::white(), {1, 1});
  loader_->setImage(view_, "", blank);
  ASSERT_TRUE(settle());
  env_.runUntilIdle();
  EXPECT_EQ(view_->image(), blank);
}

TEST_F(ImageLoaderTest, APictureOnDiskSurvivesARelaunchAndIsNotFetchedAgain) {
  loader_->setImage(view_, server_.url("/img/red.png"), placeholder_);
  ASSERT_TRUE(settle());
  ASSERT_TRUE(waitForDisk());
  relaunch();
  // Only the folder carries over, so red can come from the disk or from a second request; the
  // count at the end rules out the request.
  EXPECT_EQ(loader_->memoryCount(), 0u);

  auto fresh = ImageView::create(Rect(0, 0, 60, 60));
  loader_->setImage(fresh, server_.url("/img/red.png"), placeholder_);
  EXPECT_EQ(fresh->image(), placeholder_);  // the disk answers later, off the main thread
  env_.runUntilIdle();
  EXPECT_TRUE(test::sameColor(centreOf(fresh->image()), kRed));
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(ImageLoaderTest, AFailedFetchKeepsThePlaceholderAndCachesNothing) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    int code;
  };
  // The status is judged before the body: the 500 carries a good PNG and still gives
  // kReplyBadStatus. With status 200 it is the body that fails, either as text or as a PNG cut off
  // after 30 bytes.
  const Case cases[] = {
      {"server error", ScriptedReply::text(500, "image/png", test::pngOf(kRed)), net::kReplyBadStatus},
      {"not found", ScriptedReply::text(404, "text/html", "<h1>404</h1>"), net::kReplyBadStatus},
      {"not an image", ScriptedReply::text(200, "image/png", "{\"status\":1}"), ImageLoader::kNotAnImage},
      {"truncated", ScriptedReply::text(200, "image/png", test::pngOf(kRed).substr(0, 30)), ImageLoader::kNotAnImage},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own path, so none can be answered by what an earlier one left behind.
    std::string path = "/img/bad" + std::to_string(n++) + ".png";
    server_.setReply(path, c.reply);
    std::optional<base::Result<ImagePtr>> outcome;
    loader_->setImage(view_, server_.url(path), placeholder_, [&](const auto& result) { outcome = result; });
    ASSERT_TRUE(env_.runUntil([&] { return outcome.has_value(); }, 20));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code, c.code) << outcome->error().text;
    EXPECT_EQ(view_->image(), placeholder_);
    EXPECT_EQ(loader_->imageFromMemoryCache(server_.url(path)), nullptr);
  }
  // A wrongly queued write would not show in the count yet; after the flush it would.
  ASSERT_TRUE(waitForDisk());
  EXPECT_EQ(loader_->diskCache()->fileCount(), 0u);

  // No reply comes at all here, and the transport's own error code reaches the callback unchanged.
  net::test::RefusingPort refusing;
  std::optional<base::Result<ImagePtr>> outcome;
  loader_->setImage(view_, refusing.url("/a.png"), placeholder_, [&](const auto& result) { outcome = result; });
  ASSERT_TRUE(env_.runUntil([&] { return outcome.has_value(); }, 20));
  EXPECT_EQ(outcome->error().code, net::kTransferCannotConnect);
}

TEST_F(ImageLoaderTest, ViewsWaitingForOneAddressShareOneRequestAndButtonsKeepTheirState) {
  auto a = ImageView::create(Rect(0, 0, 40, 40));
  auto button = Button::create(Rect(0, 0, 40, 40));
  loader_->setImage(a, server_.url("/img/blue.png"), placeholder_);
  loader_->setImage(view_, server_.url("/img/blue.png"), placeholder_);
  // For a button the picture belongs to one state: selected gets the placeholder and then the
  // picture, while normal stays null.
  loader_->setImage(button, server_.url("/img/blue.png"), ControlState::kSelected, placeholder_);
  EXPECT_EQ(button->imageForState(ControlState::kSelected), placeholder_);
  // Three waiters for one address count as one fetch.
  EXPECT_EQ(loader_->pendingFetchCount(), 1u);
  ASSERT_TRUE(settle());
  EXPECT_EQ(server_.requestCount(), 1u);
  EXPECT_TRUE(test::sameColor(centreOf(a->image()), kBlue));
  EXPECT_EQ(view_->image(), a->image());
  EXPECT_EQ(button->imageForState(ControlState::kSelected), a->image());
  EXPECT_EQ(button->imageForState(ControlState::kNormal), nullptr);
}

TEST_F(ImageLoaderTest, TheMemoryCacheDropsTheLeastRecentlyUsedPictureFirst) {
  loader_->setImage(view_, server_.url("/img/red.png"), placeholder_);
  ASSERT_TRUE(settle());
  auto other = ImageView::create();
  loader_->setImage(other, server_.url("/img/blue.png"), placeholder_);
  ASSERT_TRUE(settle());
  loader_->setImage(view_, server_.url("/img/red.png"), placeholder_);  // red is used again
  ASSERT_EQ(loader_->memoryCount(), 2u);
  // One byte below the present cost forces a picture out. Blue was loaded later, but red was shown
  // last, so blue goes.
  loader_->setMemoryLimit(loader_->memoryCost() - 1);
  EXPECT_NE(loader_->imageFromMemoryCache(server_.url("/img/red.png")), nullptr);
  EXPECT_EQ(loader_->imageFromMemoryCache(server_.url("/img/blue.png")), nullptr);
}

// A list scrolled past many pictures: a few reused image views show them one after
// another; what stays decoded is the budget plus what the views show, however far it goes.
TEST_F(ImageLoaderTest, ScrollingPastManyPicturesHoldsOnlyTheBudgetDecoded) {
  constexpr int kPictures = 40;
  constexpr int kViews = 5;
  // Bytes of one decoded picture: 32 by 32 pixels at 4 bytes each, 4096.
  constexpr std::size_t kCost = 32 * 32 * 4;
  for (int i = 0; i < kPictures; ++i) {
    // The red channel reaches 39 * 6 = 234 at most, within its range, and differs for every
    // picture.
    server_.setReply(fmt::format("/img/{}.png", i),
                     ScriptedReply::text(200, "image/png", test::pngOf(Color::fromRGB(i * 6, 100, 200), 32, 32)));
  }
  loader_->setMemoryLimit(4 * kCost);
  std::vector<std::shared_ptr<ImageView>> rows;
  for (int i = 0; i < kViews; ++i) { rows.push_back(ImageView::create(Rect(0, 0, 32, 32))); }
  // The figure is static and may include other pictures, so only the growth from here on is
  // measured.
  const std::size_t before = Image::decodedBytesHeld();
  std::size_t most = 0;
  for (int i = 0; i < kPictures; ++i) {
    loader_->setImage(rows[i % kViews], server_.url(fmt::format("/img/{}.png", i)), placeholder_);
    ASSERT_TRUE(settle());
    ASSERT_EQ(rows[i % kViews]->image()->byteCost(), kCost);
    EXPECT_LE(loader_->memoryCost(), 4 * kCost);
    most = std::max(most, Image::decodedBytesHeld() - before);
  }
  // Four pictures in the budget and five in the views make 9 * 4096 = 36864 bytes; all forty would
  // take 163840.
  EXPECT_LE(most, (4 + kViews) * kCost);
  EXPECT_EQ(server_.requestCount(), static_cast<size_t>(kPictures));
  // Views and memory cache both hold pictures, so both must let go before the figure returns to
  // its start.
  rows.clear();
  loader_->clearMemory();
  EXPECT_EQ(Image::decodedBytesHeld(), before);
}

// A picture of this device is decoded for the view's size, once for all the views that
// ask for it at that size, off the main thread, and kept under the budget like a download.
TEST_F(ImageLoaderTest, AFileIsDecodedOnceAtTheViewsSizeForEveryViewThatShowsIt) {
  const auto file = home_.dir() / "photo.png";
  ASSERT_TRUE(base::Files::writeAtomically(file, test::pngOf(kRed, 400, 300)).ok());
  auto other = ImageView::create(Rect(0, 0, 40, 30));
  // The counter is static too, so the test compares it with its value before the first request.
  const auto decodes = Image::decodeCount();
  std::vector<base::Result<ImagePtr>> outcomes;
  for (const auto& view : {view_, other}) {
    // Both views ask before the loop runs. Each gets its own callback, but the file is decoded
    // once for the two of them.
    loader_->setImageWithFile(view, file, {40, 30}, 2, placeholder_,
                              [&](const auto& result) { outcomes.push_back(result); });
    EXPECT_EQ(view->image(), placeholder_);
  }
  env_.runUntilIdle();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(Image::decodeCount(), decodes + 1);
  ASSERT_TRUE(view_->image());
  EXPECT_EQ(view_->image(), other->image());
  // 40 by 30 points at scale 2 make 80 by 60 pixels, not the file's 400 by 300, and the cache is
  // charged for the small size: 80 * 60 * 4 = 19200 bytes.
  EXPECT_EQ(view_->image()->pixelWidth(), 80);
  EXPECT_EQ(view_->image()->pixelHeight(), 60);
  EXPECT_TRUE(test::sameColor(centreOf(view_->image()), kRed));
  EXPECT_EQ(loader_->memoryCost(), 80u * 60 * 4);
  EXPECT_EQ(server_.requestCount(), 0u);

  // Shown again: at once from memory. At another size: decoded for that one.
  loader_->setImageWithFile(view_, file, {40, 30}, 2, placeholder_);
  EXPECT_EQ(view_->image(), other->image());
  // The size is part of what a cached picture is found by: this one is decoded anew, 100 * 2 = 200
  // pixels wide, and is kept beside the small one, which makes two in memory.
  loader_->setImageWithFile(view_, file, {100, 75}, 2, placeholder_);
  env_.runUntilIdle();
  EXPECT_EQ(view_->image()->pixelWidth(), 200);
  EXPECT_EQ(loader_->memoryCount(), 2u);

  // A file that is not there leaves the placeholder and caches nothing.
  std::optional<base::Result<ImagePtr>> missing;
  loader_->setImageWithFile(view_, home_.dir() / "gone.png", {40, 30}, 2, placeholder_,
                            [&](const auto& result) { missing = result; });
  env_.runUntilIdle();
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->ok());
  EXPECT_EQ(view_->image(), placeholder_);
  EXPECT_EQ(loader_->memoryCount(), 2u);
}

TEST_F(ImageLoaderTest, ALoaderDestroyedMidFetchFailsItsWaitersOnce) {
  server_.setReply("/img/slow.png", ScriptedReply::held(ScriptedReply::text(200, "image/png", test::pngOf(kRed))));
  int calls = 0;
  std::optional<base::Result<ImagePtr>> outcome;
  loader_->setImage(view_, server_.url("/img/slow.png"), placeholder_, [&](const auto& result) {
    ++calls;
    outcome = result;
  });
  ASSERT_TRUE(env_.runUntil([&] { return server_.heldRequests().size() == 1; }, 20));
  // Drops the loader while its request is held at the server, so the waiter can no longer get a
  // picture.
  loader_.reset();
  EXPECT_EQ(calls, 0);  // not inside the teardown
  env_.runUntilIdle();
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(outcome->error().code, net::kTransferTransportGone);

  // The transport outlives the loader, so the late reply still comes in. It must neither call the
  // waiter a second time nor change the view.
  server_.releaseAll();
  ASSERT_TRUE(env_.runUntil([&] { return transport_->pendingCount() == 0; }, 20));
  env_.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(view_->image(), placeholder_);
}

TEST_F(ImageLoaderTest, RendersTheLoadedPicture) {
  view_->setFrame(Rect(0, 0, 80, 80));
  loader_->setImage(view_, server_.url("/img/red.png"), placeholder_);
  ASSERT_TRUE(settle());
  // At scale 1 a point is a pixel, so 40, 40 is the middle of the 80-point view.
  auto image = Renderer::render(*view_, 1);
  EXPECT_TRUE(test::sameColor(image->pixelAt(40, 40), kRed));
  EXPECT_TRUE(Renderer::writePng(*view_, test::screenshotPath("kit-image-loader.png")));
}

// For the disk cache without loader or server: each test needs only the loop that delivers the
// answers and a home of its own for the files.
class ImageDiskCacheTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
};

TEST_F(ImageDiskCacheTest, TheSharedCacheLivesUnderTheCurrentHomesCaches) {
  EXPECT_EQ(ImageDiskCache::shared()->diskCachePath(),
            home_.dir() / "Library" / "Caches" / std::string(ImageDiskCache::kFolderName));
  EXPECT_EQ(ImageDiskCache::shared()->totalSize(), 0u);  // no folder yet
  auto name = ImageDiskCache::fileNameForKey("http://host/a.png");
  // The name is 32 lower-case hexadecimal characters, so no slash or colon of the address gets
  // into the file name. The same key gives the same name again, which is how a file is found after
  // a relaunch.
  EXPECT_EQ(name.size(), 32u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(name, ImageDiskCache::fileNameForKey("http://host/a.png"));
  EXPECT_NE(name, ImageDiskCache::fileNameForKey("http://host/b.png"));
}

TEST_F(ImageDiskCacheTest, ClearingEmptiesTheFolderAfterEarlierWritesAndAnswersOnMain) {
  auto cache = ImageDiskCache::shared();
  std::vector<std::string> log;
  cache->storeData("http://host/a.png", std::string(3000, 'a'), [&](bool ok) { log.push_back(ok ? "a" : "a failed"); });
  // Stored without a callback, so this write adds nothing to the log.
  cache->storeData("http://host/b.png", std::string(1000, 'b'));
  // Queued behind both writes, so it removes their files too; the log shows the first write
  // answered before the clearing. The folder itself stays.
  cache->clearDisk(
      [&] { log.push_back(fmt::format("cleared, {} bytes left", ImageDiskCache::shared()->totalSize())); });
  EXPECT_TRUE(log.empty());  // never inside the call
  env_.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "cleared, 0 bytes left"}));
  EXPECT_TRUE(base::Files::isDirectory(cache->diskCachePath()));

  bool stored = false;
  cache->storeData("http://host/c.png", std::string(2048, 'c'), [&](bool ok) { stored = ok; });
  env_.runUntilIdle();
  EXPECT_TRUE(stored);
  EXPECT_EQ(cache->fileCount(), 1u);
  // The size on disk is that of the bytes handed in: 2048, with nothing added.
  EXPECT_EQ(cache->totalSize(), 2048u);
}

TEST_F(ImageDiskCacheTest, ABrokenFileReadsAsMissingAndIsRemoved) {
  // Written before the cache starts: its first work removes killed writes' temp files.
  ASSERT_TRUE(
      base::Files::writeAtomically(home_.dir() / "c" / ImageDiskCache::fileNameForKey("k"), "not a picture").ok());
  auto cache = ImageDiskCache::create(home_.dir() / "c");
  // An optional around a pointer: "not answered" and "answered with null" are different results
  // here.
  std::optional<ImagePtr> answer;
  cache->queryImage("k", [&](ImagePtr image) { answer = image; });
  env_.runUntilIdle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, nullptr);
  EXPECT_FALSE(cache->hasFileForKey("k"));
}

TEST_F(ImageDiskCacheTest, WorkStillQueuedWhenTheCacheGoesAnswersOnce) {
  int cleared = 0;
  int stored = 0;
  {
    // The inner scope drops the test's cache pointer right after twenty writes and a clear have
    // been asked for. Every callback must still come, once each, when the loop runs.
    auto cache = ImageDiskCache::create(home_.dir() / "c");
    for (int i = 0; i < 20; ++i) {
      // Counts answers whatever their outcome, as the flag is ignored.
      cache->storeData("k" + std::to_string(i), std::string(100000, 'x'), [&](bool) { ++stored; });
    }
    cache->clearDisk([&] { ++cleared; });
  }
  env_.runUntilIdle();
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(stored, 20);
}

// A write killed before its rename leaves a temp file; the next run's first use of the
// folder removes those (and nothing else), so they stop counting in the size.
TEST_F(ImageDiskCacheTest, TempFilesOfKilledWritesGoAtTheNextStart) {
  struct Case {
    const char* name;
    base::Files::Path folder;
    // A function rather than a ready cache: the leftovers must be in the folder before the cache
    // starts, since the sweep belongs to its first work.
    std::function<std::shared_ptr<ImageDiskCache>()> start;
  };
  const std::vector<Case> cases = {
      {"own folder", home_.dir() / "c", [&] { return ImageDiskCache::create(home_.dir() / "c"); }},
      {"shared", home_.dir() / "Library" / "Caches" / std::string(ImageDiskCache::kFolderName),
       [] { return ImageDiskCache::shared(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fileOf = [&](const char* key) { return c.folder / ImageDiskCache::fileNameForKey(key); };
    ASSERT_TRUE(base::Files::writeAtomically(fileOf("kept"), "kept").ok());
    // Shares only the start of its name with a temp file, so the sweep has to leave it alone.
    ASSERT_TRUE(base::Files::writeAtomically(c.folder / ".tmp-notes", "not a temp file of ours").ok());
    base::Files::setFailBeforeRenameForTesting(true);  // the last run, killed before each rename
    // "kept" already has a finished file; its interrupted rewrite must leave the old content in
    // place, which the last check reads back.
    for (const char* key : {"a", "b", "kept"}) {
      EXPECT_FALSE(base::Files::writeAtomically(fileOf(key), "12345678").ok());
    }
    base::Files::setFailBeforeRenameForTesting(false);
    // Two finished files and three leftovers.
    ASSERT_EQ(base::Files::enumerate(c.folder).size(), 5u);

    auto cache = c.start();
    bool answered = false;
    cache->queryImage("none", [&](ImagePtr) { answered = true; });  // after the sweep, in queue order
    env_.runUntilIdle();
    ASSERT_TRUE(answered);
    EXPECT_EQ(cache->fileCount(), 2u);
    // 4 + 23 = 27 bytes: the three leftovers of 8 bytes each no longer count.
    EXPECT_EQ(cache->totalSize(), std::string("kept").size() + std::string("not a temp file of ours").size());
    EXPECT_EQ(base::Files::readFile(fileOf("kept")).value(), "kept");
  }
}

TEST(SharedImageLoaderTest, ItsMemoryCacheDoesNotCarryOverToTheNextTest) {
  // Weak, so that the test does not keep the loader alive itself.
  std::weak_ptr<ImageLoader> first;
  {
    base::test::TaskEnvironment env;
    base::test::TempHome home;
    // The returned pointer is a temporary that ends with this statement. That the next line finds
    // the same loader shows that something else holds it while the environment exists.
    first = ImageLoader::shared();
    EXPECT_EQ(ImageLoader::shared(), first.lock());
  }
  // By now the environment and the home are gone, and the shared loader must have gone with them,
  // along with its pictures.
  EXPECT_TRUE(first.expired());
}

}  // namespace
}  // namespace ui
