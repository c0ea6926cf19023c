#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/ui/View.hpp"
#include "tests/support/Pictures.hpp"
#include "tests/support/ScreenFixture.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace account::test {

/// A signed-in user (id "10086", token "tk-1") on the screen fixture, with the image
/// loader fetching through a scripted transport of its own, so remote pictures wait for
/// the test as server replies do.
class MineTabTest : public appcore::test::ScreenTest {
 protected:
  MineTabTest() {
    SessionStore::current().setRecord("10086", "http://img.test/stored.png", "tk-1", "1", "13800000000", "老王");
    SessionStore::current().setSignedIn(true);
    ui::ImageLoader::setSharedForTesting(ui::ImageLoader::create(images_, ui::ImageDiskCache::shared()));
  }
  ~MineTabTest() override {
    // The image transport's unanswered transfers, as the fixture does for the server's.
    for (auto id : images_->pendingIds()) { images_->cancel(id); }
    env_.runUntilIdle();
    ui::ImageLoader::setSharedForTesting(nullptr);
  }

  // The first pending server request whose URL holds `part`; 0 (and a failure) when none.
  net::TransferId pending(std::string_view part) {
    auto id = transport_->findPending(part);
    EXPECT_TRUE(id) << "no pending request for " << part;
    return id ? *id : 0;
  }
  size_t startedCount(std::string_view part) const {
    size_t count = 0;
    for (const auto& started : transport_->started()) {
      if (started.request.url.find(part) != std::string::npos) { ++count; }
    }
    return count;
  }
  // A form field of a request ("" when absent).
  std::string field(net::TransferId id, std::string_view name) const {
    for (const auto& f : net::test::ScriptedTransport::formFields(*transport_->request(id))) {
      if (f.name == name) { return f.value; }
    }
    return {};
  }
  void replyOk(net::TransferId id, const base::Value& data = base::Value()) {
    auto body = base::Value::dictionary({{"status", 1}, {"msg", "ok"}});
    if (!data.isMissing()) { body.set("data", data); }
    ASSERT_TRUE(transport_->replyJson(id, body));
    env_.runUntilIdle();
  }
  void replyFailure(net::TransferId id, const std::string& msg) {
    ASSERT_TRUE(transport_->replyJson(id, base::Value::dictionary({{"status", 0}, {"msg", msg}})));
    env_.runUntilIdle();
  }

  // The text of the front overlay of the view; "" when none shows.
  static std::string overlayText(const std::shared_ptr<ui::View>& view) {
    auto overlay = ui::ProgressOverlay::forView(*view);
    return overlay && overlay->isShowing() ? overlay->labelText() : std::string();
  }
  static base::Value stored(std::string_view key) { return base::UserDefaults::standard().objectForKey(key); }

  // Writes the window to shots/<name>.png beside the test binary for a person to look at.
  void shot(const std::string& name) { EXPECT_TRUE(driver().writeScreenshot(ui::test::picturePath(name + ".png"))); }

  std::shared_ptr<net::test::ScriptedTransport> images_ = net::test::ScriptedTransport::create();
};

}  // namespace account::test
