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
class CartScreenTest : public appcore::test::ScreenWithImagesTest {
 protected:
  CartScreenTest() {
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

  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
};

}  // namespace shopping::test
