#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace community::test {

/// The main screen as far as the message tab needs it: tab 1 (selected) is the screen
/// test's navigation controller; the test owner 9001 is signed in with a bound phone and
/// as "vrq9001" on an in-process chat server that also knows "vrq9004" and "vrq9003".
class MessageTabTest : public appcore::test::ScreenWithImagesTest {
 protected:
  MessageTabTest() {
    appDelegate_->customAppearance();
    nav_->navigationBar()->setTranslucent(false);  // as the app's base screens leave it
    tab_->setViewControllers({ui::NavigationController::create(ui::ViewController::create()), nav_});
    tab_->setSelectedIndex(1);
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    openers().chat = [](const std::string& chatter, bool isGroup) {
      return appcore::test::ChatScreenRecorder::create(chatter, isGroup);
    };
    SessionStore::current().setRecord("9001", "", "token9001", "1", "13800000001", "测试车主");
    SessionStore::current().setSignedIn(true);
    for (const char* name : {"vrq9001", "vrq9003", "vrq9004"}) { hub_->addAccount(name, "pw"); }
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    appDelegate_->chatService()->client()->signIn("vrq9001", "pw", [](const auto&) {});
    env_.runUntilIdle();
  }

  // The screen as the tab's first screen, as the app shows the message tab.
  void showAsRoot(std::shared_ptr<ui::ViewController> screen) {
    nav_->setViewControllers({std::move(screen)}, /*animated=*/false);
    env_.runUntilIdle();
  }
  // Answers every pending request to `behavior` alike.
  void replyAllOk(std::string_view behavior, const base::Value& data) {
    while (transport_->findPending("behavior=" + std::string(behavior))) { ASSERT_TRUE(replyOk(behavior, data)); }
  }

  std::shared_ptr<sdk::ChatClient> chat() const { return appDelegate_->chatService()->client(); }

  // A FriendRecord as the server sends it.
  static base::Value friendRow(int id, const std::string& nickname) {
    const std::string n = std::to_string(id);
    return base::Value::dictionary({{"maillistid", n},
                                    {"friendid", std::to_string(7000 + id)},
                                    {"usernamehx", "vrq" + n},
                                    {"username", "1380000" + n},
                                    {"nickname", nickname},
                                    {"avator", ""}});
  }
  static base::Value friendRows(int count) {
    base::Value rows = base::Value::array();
    for (int i = count; i >= 1; --i) { rows.append(friendRow(9000 + i, "车友" + std::to_string(i))); }
    return rows;
  }

  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
};

}  // namespace community::test
