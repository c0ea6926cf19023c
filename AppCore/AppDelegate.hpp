#pragma once

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"
#include "Platform/sdk/WeChatApi.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Responder.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {
class ChatHub;
class ChatService;
}  // namespace sdk

namespace ui {
class TabBarController;
class Window;
}  // namespace ui

/// The application's delegate: runs the launch steps in a fixed order, owns the window
/// and the chat service, and is the one place where the window's root screen is
/// replaced (main screen, login, city list, profile form). It also routes the URLs other
/// applications hand back, shows WeChat's responses, forces a logout when the account
/// signs in on another device and raises a local notification for chat messages that
/// arrive in the background. Other classes reach it through delegate(). Main-thread only.
class AppDelegate : public ui::Responder,
                    public ui::ApplicationDelegate,
                    public sdk::ChatClientObserver,
                    public sdk::WeChatObserver,
                    public ui::AlertViewDelegate {
 public:
  static constexpr const char* kLoginStateChangeNotification = "loginStateChange";

  static std::shared_ptr<AppDelegate> create();
  // The shared application's delegate; null while it has none or another kind.
  static std::shared_ptr<AppDelegate> delegate();

  static constexpr base::ClassInfo kClass{"AppDelegate", &ui::Responder::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
  // The main tab bar controller last made by showMainCtr; null until then. Kept when
  // another root is shown.
  const std::shared_ptr<ui::TabBarController>& mainTab() const { return mainTab_; }
  void setMainTab(std::shared_ptr<ui::TabBarController> mainTab) { mainTab_ = std::move(mainTab); }
  // The chat service set up at launch (or given before it); null before.
  const std::shared_ptr<sdk::ChatService>& chatService() const { return chatService_; }
  void setChatService(std::shared_ptr<sdk::ChatService> service) { chatService_ = std::move(service); }
  // The chat service's connection state as last reported; 0 from launch.
  std::uint64_t connectionState() const { return connectionState_; }
  void setConnectionState(std::uint64_t state) { connectionState_ = state; }

  // ---- launch and life cycle
  // The launch sequence; always true. Steps, in this order: the location fix, the
  // window, the start-up services, the "loginStateChange" observer, the chat service
  // (remote notifications, registration, observers), loginStateChange once, the bar
  // appearance, then the launch screen as root of the shown key window.
  bool didFinishLaunchingWithOptions(ui::Application& app, const base::Value& options) override;
  // Clears the icon badge.
  void applicationWillEnterForeground(ui::Application& app) override;
  // Pending requests are reloaded when the chat service logs in by itself or the
  // notification says a login succeeded; null for the call at launch.
  void loginStateChange(const base::Notification* notification);
  // Navigation, tab and search bars and bar buttons in the theme colour and white.
  void customAppearance();

  // ---- root screens (each replaces the window's root at once)
  // The screens come from higher libraries, through openers() (AppCore/Openers.hpp);
  // while an opener is unset its operation leaves the root as it is.
  // Makes a new main screen (openers().mainTab), the window's root, and keeps it as
  // mainTab: tabs and navigation stacks start afresh. Until the need is chosen
  // ("isChoiceNeed"), the need overlay comes in over it in a 0.25 s cross-dissolve.
  // Until that opener is set an empty tab bar controller stands in for it. Without a
  // window it only makes the screen.
  void showMainCtr();
  // A navigation controller around a new login screen.
  void showLoginView();
  // A navigation controller around the city list that binds the registration city.
  void showCityList();
  // The merchant information form (openers().editInfo); nothing while it is unset.
  void showEditInFor();

  // ---- URLs handed back by other applications
  // By source: "com.alipay" → payment; "com.tencent.xin" → the sharing service while a
  // WeChat login or share runs (ComData::handoffs().weChat, consumed), else WeChat; anything else →
  // the sharing service. Answers what the service answered.
  std::optional<bool> openURL(ui::Application& app, const std::string& url, const std::string& sourceApplication,
                              const base::Value& annotation) override;
  std::optional<bool> handleOpenURL(ui::Application& app, const std::string& url) override;

  // ---- chat service events
  // An alert whose one button logs out (keeping every session value but "userid" and
  // "tokenid") and shows the main screen. One more alert per report.
  void onLoggedInElsewhere() override;
  // In the background: a local notification "收到一条新消息" badged with the pending
  // requests plus the unread messages. Nothing in the foreground.
  void onMessage(const std::shared_ptr<sdk::ChatMessage>& message) override;

  // The account, request and group events below are defined in
  // AppDelegate+ChatService.cpp, the delegate's chat side.
  // Kept as connectionState.
  void onConnectionChanged(sdk::ConnectionState state) override;
  // Failure: "loginStateChange" with NO. Success: the old store is imported, then loaded.
  void onAutoLoginStarting(const sdk::AccountInfo& account, const base::Status& status) override;
  // Failure: an alert after "loginStateChange" with NO. Success: the groups are fetched.
  void onAutoLoginFinished(const sdk::AccountInfo& account, const base::Status& status) override;
  // A failed binding shows an alert with the one button "OK".
  void onDeviceTokenBound(const base::Status& status) override;
  void onRemoteNotification(const base::Value& payload) override;
  // After a profile fetch the request becomes a pending friend request, and the badges
  // are recounted once the main screen exists. Dropped without a user name or message,
  // or when the fetch fails.
  void onBuddyRequest(const std::string& username, const std::string& message) override;
  void onBuddyAccepted(const std::string& username) override;
  // Passed on to the pending requests: an answer given before the app last quit ends its
  // stored request only now.
  void onActionDone(const sdk::ChatAction& action, const base::Status& status) override;
  // A pending group application; an application carrying an error is only reported.
  void onJoinApplication(const std::string& groupId, const std::string& groupName, const std::string& applicant,
                         const std::string& reason, const base::Status& status) override;
  void onJoinRefused(const std::string& sender, const std::string& groupName, const std::string& reason,
                     const base::Status& status) override;
  void onInvitationAccepted(const sdk::ChatGroup& group, const base::Status& status) override;
  // Removed by the group's owner (reason 1): an alert naming the group.
  void onGroupLeft(const sdk::ChatGroup& group, int reason, const base::Status& status) override;

  // ---- push registration (AppDelegate+ChatService.cpp)
  // The token goes to the chat service.
  void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app, const std::string& token) override;
  // Ignored.
  void didFailToRegisterForRemoteNotificationsWithError(ui::Application& app, const base::Error& error) override;

  // ---- WeChat
  // An alert with the result and one button "OK"; this delegate is its alert delegate
  // but acts on none of its events.
  void onWeChatResponse(const sdk::WeChatResponse& response) override;

  // Observation tokens of the application events forwarded to the chat service.
  std::vector<base::Subscription>& appEventTokens() { return appEventTokens_; }

 private:
  AppDelegate() = default;
  std::shared_ptr<AppDelegate> selfPtr();

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::TabBarController> mainTab_;
  std::shared_ptr<sdk::ChatService> chatService_;
  std::shared_ptr<sdk::ChatHub> chatHub_;  // the in-process chat server of the run mode
  std::uint64_t connectionState_ = 0;
  std::vector<base::Subscription> appEventTokens_;
};
