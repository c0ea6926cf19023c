#include "AppCore/AppDelegate+ChatService.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/PendingRequests.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace ChatService {
namespace {

constexpr std::string_view kRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
constexpr size_t kMessageTab = 1;

struct ForwardedEvent {
  std::string_view notification;
  sdk::AppEvent event;
};

constexpr ForwardedEvent kForwardedEvents[] = {
    {ui::Application::kDidEnterBackgroundNotification, sdk::AppEvent::DidEnterBackground},
    {ui::Application::kWillEnterForegroundNotification, sdk::AppEvent::WillEnterForeground},
    {ui::Application::kDidFinishLaunchingNotification, sdk::AppEvent::DidFinishLaunching},
    {ui::Application::kDidBecomeActiveNotification, sdk::AppEvent::DidBecomeActive},
    {ui::Application::kWillResignActiveNotification, sdk::AppEvent::WillResignActive},
    {ui::Application::kDidReceiveMemoryWarningNotification, sdk::AppEvent::DidReceiveMemoryWarning},
    {ui::Application::kWillTerminateNotification, sdk::AppEvent::WillTerminate},
    {ui::Application::kProtectedDataWillBecomeUnavailable, sdk::AppEvent::ProtectedDataWillBecomeUnavailable},
    {ui::Application::kProtectedDataDidBecomeAvailable, sdk::AppEvent::ProtectedDataDidBecomeAvailable},
};

}  // namespace

void chatServiceApplication(AppDelegate& delegate, ui::Application& app, const base::Value& launchOptions) {
  base::Value remote = launchOptions[kRemoteNotificationKey];
  if (!remote.isNil()) { delegate.didReceiveRemoteNotification(app, remote); }
  delegate.setConnectionState(0);
  registerRemoteNotification(app);
  auto service = delegate.chatService();
  if (!service) { return; }
  service->registerClient(kChatAppKey, kPushCertName, sdk::ChatService::Options{/*consoleLogging=*/true});
  service->client()->enableContactAutoFetch(true);
  registerChatServiceNotification(delegate);
  service->forwardLaunch(launchOptions);
  setupNotifiers(delegate);
}

void registerRemoteNotification(ui::Application& app) {
  app.setApplicationIconBadgeNumber(0);
  const unsigned types = ui::NotificationType::kBadge | ui::NotificationType::kSound | ui::NotificationType::kAlert;
  if (app.respondsToRegisterUserNotificationSettings()) {
    app.registerUserNotificationSettings(types);
    app.registerForRemoteNotifications();
  } else {
    app.registerForRemoteNotificationTypes(types);
  }
}

void registerChatServiceNotification(AppDelegate& delegate) {
  auto service = delegate.chatService();
  if (!service) { return; }
  auto self = base::weakSelf(&delegate).lock();
  service->client()->removeObserver(self.get());
  service->client()->addObserver(self);
}

void setupNotifiers(AppDelegate& delegate) {
  auto weak = base::weakSelf(&delegate);
  auto& center = base::NotificationCenter::defaultCenter();
  auto& tokens = delegate.appEventTokens();
  tokens.clear();
  for (const auto& forwarded : kForwardedEvents) {
    const sdk::AppEvent event = forwarded.event;
    tokens.push_back(center.addObserverForName(std::string(forwarded.notification), [weak, event](const auto&) {
      auto self = weak.lock();
      if (!self || !self->chatService()) { return; }
      if (event == sdk::AppEvent::WillEnterForeground) { setupUnreadMessageCount(*self); }
      self->chatService()->forwardAppEvent(event);
    }));
  }
}

long pendingAndUnreadCount(AppDelegate& delegate) {
  auto requests = PendingRequests::shared();
  long count = requests ? static_cast<long>(requests->dataSource().size()) : 0;
  if (auto service = delegate.chatService()) {
    for (const auto& conversation : service->client()->conversationList()) {
      count += conversation->unreadMessagesCount();
    }
  }
  return count;
}

void setupUnreadMessageCount(AppDelegate& delegate) {
  auto tabs = delegate.mainTab();
  if (!tabs || tabs->viewControllers().size() <= kMessageTab) { return; }
  const long count = pendingAndUnreadCount(delegate);
  auto item = tabs->viewControllers()[kMessageTab]->tabBarItem();
  item->setBadgeValue(count > 0 ? std::optional<std::string>(fmt::format("{}", count)) : std::nullopt);
}

void postLoginStateChange(bool loggedIn) {
  base::NotificationCenter::defaultCenter().postNotification(
      base::Notification{AppDelegate::kLoginStateChangeNotification, base::Value(loggedIn), {}, nullptr});
}

}  // namespace ChatService
