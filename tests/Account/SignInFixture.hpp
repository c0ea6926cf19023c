#pragma once

#include "Account/LoginCtr.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/Openers.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/Pictures.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace account::test {

/// A screen test with what the sign-in screens (login, registration, recovery) talk to: a chat service on an
/// in-process hub holding the account "hx13800000000" (its password the digest of
/// "secret1"), the login screen, and a titled stand-in for the city list of another
/// library.
class SignInTest : public appcore::test::ScreenTest {
 protected:
  static constexpr const char* kChatUser = "hx13800000000";
  // The upper-case MD5 of "secret1".
  static constexpr const char* kDigest = "E52D98C459819A11775936D8DFBB7929";

  SignInTest() {
    hub_->addAccount(kChatUser, kDigest);
    chat_ = sdk::ChatService::create(hub_->connect(), home_.dir() / "chat");
    appDelegate_->setChatService(chat_);
    openers().login = [] { return LoginCtr::create(); };
    openers().registrationCity = [] {
      auto screen = ui::ViewController::create();
      screen->setTitle("cities");
      return screen;
    };
  }

  ~SignInTest() override {
    // Requests a test leaves unanswered fail now, while the run loop still runs their
    // handlers: failed after the loop has gone, a request and its transfer keep each
    // other alive.
    HttpManager::shareManager()->setTransport(nullptr);
    transport_.reset();
    env_.runUntilIdle();
  }

  // The request whose URL holds `behavior` ("behavior=login") that is still waiting.
  std::optional<net::TransferId> pending(std::string_view behavior) const { return transport_->findPending(behavior); }
  // Answers it with a reply of that status (and "data", "msg"), then runs what is due.
  bool answer(std::string_view behavior, int status, base::Value data = base::Value(), std::string msg = "") {
    auto id = pending(behavior);
    if (!id) { return false; }
    base::Value reply = base::Value::dictionary({{"status", status}, {"msg", msg}});
    if (!data.isMissing()) { reply.set("data", std::move(data)); }
    transport_->replyJson(*id, reply);
    env_.runUntilIdle();
    return true;
  }
  // The form fields of the last request sent to `behavior`, by name.
  base::Value sentFields(std::string_view behavior) const {
    base::Value fields = base::Value::dictionary();
    for (auto it = transport_->started().rbegin(); it != transport_->started().rend(); ++it) {
      if (it->request.url.find(behavior) == std::string::npos) { continue; }
      for (const auto& field : net::test::ScriptedTransport::formFields(it->request)) {
        fields.set(field.name, base::Value(field.value));
      }
      break;
    }
    return fields;
  }
  // Only those fields of it (the common parameters left out); a field not sent is left out.
  base::Value sentFields(std::string_view behavior, std::initializer_list<const char*> names) const {
    base::Value all = sentFields(behavior);
    base::Value picked = base::Value::dictionary();
    for (const char* name : names) { picked.set(name, all[name]); }
    return picked;
  }
  size_t sentCount(std::string_view behavior) const {
    size_t count = 0;
    for (const auto& started : transport_->started()) {
      count += started.request.url.find(behavior) != std::string::npos;
    }
    return count;
  }

  // The newest popup alert, or null.
  std::shared_ptr<ui::PopupAlert> popup() const {
    auto alerts = driver_->alerts();
    return alerts.empty() ? nullptr : std::dynamic_pointer_cast<ui::PopupAlert>(alerts.back());
  }
  // The text of the view's newest progress overlay; "" when none.
  static std::string overlayText(const std::shared_ptr<ui::View>& view) {
    auto overlay = ui::ProgressOverlay::forView(*view);
    return overlay ? overlay->labelText() : "";
  }
  static base::Value stored(std::string_view key) { return base::UserDefaults::standard().objectForKey(key); }
  std::shared_ptr<ui::ViewController> rootFirst() const {
    auto root = window_->rootViewController();
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root)) { return nav->viewControllers().front(); }
    return root;
  }
  // Where the screenshots go: "shots/" beside the test binary.
  bool shoot(const std::string& name) { return driver_->writeScreenshot(ui::test::picturePath(name + ".png")); }

  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<sdk::ChatService> chat_;
};

}  // namespace account::test
