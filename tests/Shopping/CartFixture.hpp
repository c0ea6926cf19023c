#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shopping::test {

/// The product detail as the shopping screens open it: it keeps its record.
class ProductDetailRecorder : public ui::ViewController {
 public:
  static std::shared_ptr<ProductDetailRecorder> create(base::Value record) {
    auto screen = std::shared_ptr<ProductDetailRecorder>(new ProductDetailRecorder());
    screen->information = std::move(record);
    return screen;
  }
  base::Value information;

 protected:
  ProductDetailRecorder() { setTitle("ProductDetailCtr"); }
};

/// A signed-in user with a bound phone inside the main tab bar, the screens the shopping
/// screens open, and pictures that never leave the process.
class CartScreenTest : public appcore::test::ScreenWithImagesTest {
 protected:
  CartScreenTest() {
    appDelegate_->customAppearance();
    tab_->setViewControllers({nav_});
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    openers().productDetail = [](const base::Value& product) { return ProductDetailRecorder::create(product); };
    openers().bindingPhone = [] {
      auto binding = ui::ViewController::create();
      binding->setTitle("RVBindingPhoneCtr");
      return binding;
    };
    SessionStore::current().setRecord("9001", "", "token", "1", "13800000001", "测试车主");
    SessionStore::current().setSignedIn(true);
    env_.runUntilIdle();
  }

  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
};

}  // namespace shopping::test
