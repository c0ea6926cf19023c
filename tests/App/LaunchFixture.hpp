#pragma once

#include "App/AppScenes.hpp"
#include "AppCore/APPManager.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/WQLocalManager.hpp"
#include "Community/ApplyViewController.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/net/ReachabilityWatcher.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/AppCore/HttpManagerFixture.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace appcore::test {

/// The whole app launched as the program launches it, against a fake product server:
/// the storyboards registered, a chat service on an in-process hub, a reachability
/// watcher the test drives, and fresh start-up services.
class LaunchTest : public ServerClientTest {
 protected:
  LaunchTest() {
    watcher_ = net::ReachabilityWatcher::createForTesting();
    APPManager::shareManager()->setReachabilityForTesting(watcher_);
    registerAppScenes();
    appDelegate_ = AppDelegate::create();
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    ui::Application::sharedApplication()->setDelegate(appDelegate_);
  }

  void launch() { ASSERT_TRUE(ui::Application::sharedApplication()->launch()); }
  // A launch after the guide was seen once.
  void launchAgain() {
    base::UserDefaults::standard().setObject("isFirst", "isFirst");
    launch();
  }
  std::shared_ptr<ui::ViewController> root() const { return appDelegate_->window()->rootViewController(); }
  // The last run signed in to chat as "u1" with automatic login on, as a login leaves it
  // (the app's own logged-in flag is the caller's).
  void lastRunSignedInToChat() {
    hub_->addAccount("u1", "pw");
    auto last = sdk::ChatService::create(hub_->connect(), home_.dir() / "chat");
    last->registerClient("key", "cert", {});
    bool signedIn = false;
    last->client()->signIn("u1", "pw", [&](const auto& result) { signedIn = result.ok(); });
    env_.runUntilIdle();
    ASSERT_TRUE(signedIn);
    last->client()->setAutoLoginEnabled(true);
  }
  static base::Value defaultsValue(std::string_view key) { return base::UserDefaults::standard().objectForKey(key); }
  // Where the screenshots of the screen tests go.
  static std::filesystem::path shotPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("velotrix-" + name + ".png");
  }

  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<net::ReachabilityWatcher> watcher_;
  std::shared_ptr<AppDelegate> appDelegate_;
};

}  // namespace appcore::test
