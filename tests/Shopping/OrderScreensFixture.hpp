/*
 * Builds the surroundings the order screens run in: tab bar, signed-in session, chat service and
 * the openers for neighbouring screens. The constructor does the work in dependency order and lets
 * pending tasks finish before a test body starts. The refund detail is the real screen, while
 * chat, phone binding and the buy-info pop-up are simple substitutes. A free function supplies
 * order records whose texts vary with id and dealer, so that mixed-up rows are noticed.
 */
#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Shopping/RVRefundReqDetailCtr.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shopping::test {

/// The catalogue's group-buy pop-up as a stand-in view: it keeps what it was given.
class BuyInfoRecorder : public ui::View {
 public:
  // Both values are stored after construction, since the protected constructor only fixes the size
  // to a full 320 by 568 screen.
  static std::shared_ptr<BuyInfoRecorder> create(base::Value promotions, base::Value discounts) {
    auto view = std::shared_ptr<BuyInfoRecorder>(new BuyInfoRecorder());
    view->promotions = std::move(promotions);
    view->discounts = std::move(discounts);
    return view;
  }
  base::Value promotions;
  base::Value discounts;

 protected:
  BuyInfoRecorder() : ui::View(ui::Rect(0, 0, 320, 568)) {}
};

/// A signed-in member with a bound phone inside the main tab bar's first tab, the screens
/// the order screens open (chat, phone binding, refund detail), a chat service on an
/// in-process hub, and pictures that never leave the process.
class OrderScreensTest : public appcore::test::ScreenWithImagesTest {
 protected:
  OrderScreensTest() {
    appDelegate_->customAppearance();
    // The navigation controller goes into the tab bar before the tab bar becomes the window's root
    // and is handed to the app delegate, so neither gets an empty tab bar.
    tab_->setViewControllers({nav_});
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    openers().chat = [](const std::string& chatter, bool isGroup) {
      return appcore::test::ChatScreenRecorder::create(chatter, isGroup);
    };
    openers().bindingPhone = [] {
      auto binding = ui::ViewController::create();
      binding->setTitle("RVBindingPhoneCtr");
      return binding;
    };
    openers().refundDetail = [](const std::string& orderId) {
      auto detail = RVRefundReqDetailCtr::create();
      detail->setOrderId(orderId);
      return detail;
    };
    signIn("1");
    // The account has to exist on the hub before the client signs in with it. The callback ignores
    // its result, and running until idle lets the sign-in finish.
    hub_->addAccount("vrq9001", "pw");
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    appDelegate_->chatService()->client()->signIn("vrq9001", "pw", [](const auto&) {});
    env_.runUntilIdle();
  }

  // Tests can call this again with another user type; it replaces the record and leaves the user
  // signed in.
  static void signIn(const char* userType) {
    SessionStore::current().setRecord("9001", "", "token9001", userType, "13800000001", "测试车主");
    SessionStore::current().setSignedIn(true);
  }
  void registerBuyInfo() {
    // Not part of the constructor, so buyInfo_ stays null until a test registers this opener and a
    // screen uses it. The lambda holds a plain this pointer, so it must not be called once the
    // fixture is gone.
    openers().buyInfoPopup = [this](const base::Value& promotions, const base::Value& discounts) {
      // Each opening replaces the previous recorder, so buyInfo_ refers to the latest pop-up.
      buyInfo_ = BuyInfoRecorder::create(promotions, discounts);
      return buyInfo_;
    };
  }

  // Default member initialisers run before the constructor body, which already needs the tab bar
  // and the hub.
  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<BuyInfoRecorder> buyInfo_;
};

// An order record as the detail reply gives it.
inline base::Value orderRecord(const std::string& id, const std::string& dealer, int state,
                               const std::string& intention, int mounts, int productType = 0) {
  // Six parameters are always made. Only product type 2 gets a long second value, which gives
  // layouts a text that may need more than one line.
  base::Value params = base::Value::array();
  for (int i = 1; i <= 6; ++i) {
    params.append(base::Value::dictionary(
        {{"deparamname", "参数" + std::to_string(i)},
         {"deparamvalue",
          productType == 2 && i == 2 ? "更换机油、机油滤清器、空气滤清器和空调滤清器" : "值" + std::to_string(i)}}));
  }
  // State, product state and product type stay numbers while mounts is sent as text, so readers of
  // the record meet both kinds. For dealer "1" the dealer id becomes "d1".
  return base::Value::dictionary({{"ordersid", id},
                                  {"ordernum", "VX2026121200" + id},
                                  {"createtime", "2026-12-12 10:20:30"},
                                  {"state", state},
                                  {"productstate", 0},
                                  {"distributorid", "d" + dealer},
                                  {"disshopname", "北京" + dealer + "号4S店"},
                                  {"disaddress", "北京市海淀区中山路" + dealer + "号"},
                                  {"dischiefname", "刘经理" + dealer},
                                  {"disphone", "010-2385768" + dealer},
                                  {"disusernamehx", "dealer" + dealer},
                                  {"productid", "p" + id},
                                  {"productname", productType == 2 ? "蒙迪欧 常规保养套餐" : "福特 蒙迪欧 2024款"},
                                  {"producttype", productType},
                                  {"carurl", "http://img.test/car.jpg"},
                                  {"intention", intention},
                                  {"mounts", std::to_string(mounts)},
                                  {"params", params},
                                  {"promoteList", base::Value::array()},
                                  {"discountLabel", base::Value::array()}});
}

}  // namespace shopping::test
