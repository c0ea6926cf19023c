#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/SceneNames.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shopping::test {

/// The product detail as the shopping screens open it by scene: it keeps its record.
class ProductDetailRecorder : public ui::ViewController {
 public:
  static std::shared_ptr<ProductDetailRecorder> create() {
    return std::shared_ptr<ProductDetailRecorder>(new ProductDetailRecorder());
  }
  base::Value information;

 protected:
  ProductDetailRecorder() {
    setTitle("ProductDetailCtr");
    answer(scenes::kSetInformation, [this](const base::Value& record) { information = record; });
  }
};

/// A signed-in user with a bound phone inside the main tab bar, the scenes the shopping
/// screens open, and pictures that never leave the process.
class CartScreenTest : public appcore::test::ScreenTest {
 protected:
  CartScreenTest() {
    ui::kit::setDefaultTransportForTesting(images_);
    appDelegate_->customAppearance();
    tab_->setViewControllers({nav_});
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    ui::SceneRegistry::registerScene(scenes::kProductDetail.storyboard, scenes::kProductDetail.identifier,
                                     [] { return ProductDetailRecorder::create(); });
    ui::SceneRegistry::registerScene(scenes::kBindingPhone.storyboard, scenes::kBindingPhone.identifier, [] {
      auto binding = ui::ViewController::create();
      binding->setTitle("RVBindingPhoneCtr");
      return binding;
    });
    AppUtils::setUid("9001", "", "token", "1", "13800000001", "测试车主");
    AppUtils::setLoginState(true);
    env_.runUntilIdle();
  }
  ~CartScreenTest() override {
    for (const auto& transport : {transport_, images_}) {
      for (auto id : transport->pendingIds()) { transport->fail(id, base::Error{-1, "test over"}); }
    }
    env_.runUntilIdle();
    ui::kit::setDefaultTransportForTesting(nullptr);
  }

  static base::Value ok(base::Value data) {
    return base::Value::dictionary({{"status", 1}, {"msg", "成功"}, {"data", std::move(data)}});
  }
  // Answers the oldest pending request to `behavior`; false when none is pending.
  ::testing::AssertionResult reply(std::string_view behavior, const base::Value& body) {
    auto id = transport_->findPending("behavior=" + std::string(behavior));
    if (!id) { return ::testing::AssertionFailure() << "no pending " << behavior; }
    transport_->replyJson(*id, body);
    env_.runUntilIdle();
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult replyOk(std::string_view behavior, const base::Value& data) {
    return reply(behavior, ok(data));
  }
  ::testing::AssertionResult replyFail(std::string_view behavior, const std::string& message) {
    return reply(behavior, base::Value::dictionary({{"status", 0}, {"msg", message}}));
  }
  std::vector<net::FormFields> sent(std::string_view behavior) const {
    std::vector<net::FormFields> found;
    for (const auto& started : transport_->started()) {
      if (started.request.url.find("behavior=" + std::string(behavior)) != std::string::npos) {
        found.push_back(net::test::ScriptedTransport::formFields(started.request));
      }
    }
    return found;
  }
  static std::string field(const net::FormFields& fields, std::string_view name) {
    for (const auto& each : fields) {
      if (each.name == name) { return each.value; }
    }
    return "(none)";
  }
  static std::string overlayText(const std::shared_ptr<ui::View>& view) {
    for (const auto& overlay : ui::ProgressOverlay::allForView(*view)) {
      if (overlay->isShowing()) { return overlay->labelText(); }
    }
    return "";
  }
  // Writes the window to <test binary dir>/screenshots/<name>.
  void picture(const std::string& name) {
    env_.runUntilIdle();
    auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(driver().writeScreenshot(dir / name));
  }

  std::shared_ptr<net::test::ScriptedTransport> images_ = net::test::ScriptedTransport::create();
  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
};

}  // namespace shopping::test
