#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace community::test {

/// A signed-in member with a bound phone ("13800000000") inside the main tab bar's first
/// tab, chatting as "me" on an in-process hub where "friend1" and "stranger" have
/// accounts too; pictures never leave the process.
class PeopleTest : public appcore::test::ScreenWithImagesTest {
 protected:
  PeopleTest() {
    tab_->setViewControllers({nav_});
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    openers().bindingPhone = [] {
      auto binding = ui::ViewController::create();
      binding->setTitle("RVBindingPhoneCtr");
      return binding;
    };
    SessionStore::current().setRecord("7", "", "token7", "1", "13800000000", "小王");
    SessionStore::current().setSignedIn(true);
    for (const char* name : {"me", "friend1", "stranger"}) { hub_->addAccount(name, "pw"); }
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    client()->signIn("me", "pw", [](const auto&) {});
    env_.runUntilIdle();
  }

  const std::shared_ptr<sdk::ChatClient>& client() { return appDelegate_->chatService()->client(); }
  // Makes "friend1" a followed contact of "me": it asks, "me" accepts.
  void befriend() {
    auto other = sdk::ChatClient::create(hub_->connect(), "");
    other->signIn("friend1", "pw", [](const auto&) {});
    env_.runUntilIdle();
    ASSERT_TRUE(other->requestBuddy("me", "hi").ok());
    ASSERT_TRUE(client()->acceptBuddyRequest("friend1").ok());
  }
  // The requests "me" sent: {"username", "message"} each.
  std::vector<base::Value> sentRequests() {
    std::vector<base::Value> out;
    for (const auto& call : client()->calls().callsNamed("requestBuddy")) { out.push_back(call.arguments); }
    return out;
  }
  // The hint on the window ("" for none).
  std::string hint() { return overlayText(window_); }
  // The text-input alert on screen, its field filled with `text`.
  ::testing::AssertionResult answerPrompt(const std::string& text, const std::string& button) {
    auto alert = driver().topAlert();
    if (!alert) { return ::testing::AssertionFailure() << "no alert"; }
    if (auto field = alert->textFieldAtIndex(0)) { field->setText(text); }
    auto pressed = driver().pressAlertButton(button);
    env_.runUntilIdle();
    return pressed;
  }

  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
};

}  // namespace community::test
