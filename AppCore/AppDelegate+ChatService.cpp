/*
 * Connects the chat service to the app: launch set-up, forwarding of application events, unread
 * and request counts, and the delegate's answers to chat and push events. chatServiceApplication
 * runs first; it registers the client, makes the delegate its observer and then subscribes to the
 * application notifications. From there the client calls the AppDelegate methods below, which
 * store requests in the shared pending list, show alerts or post the login state. The badges are
 * not counted up step by step but recomputed from the pending list and the conversations, so a
 * request must be in the list before its badge is refreshed.
 */
#include "AppCore/AppDelegate+ChatService.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/MessageTab.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/PendingRequests.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"

#include <optional>
#include <string_view>
#include <utility>

namespace ChatService {
namespace {

constexpr std::string_view kRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
// Position of the message tab in the main tab controller, equal to RVTabbarCtr::kMessages; moving
// that tab means changing both.
constexpr size_t kChatServiceMessageTab = 1;

struct ForwardedEvent {
  std::string_view notification;
  sdk::AppEvent event;
};

// setupNotifiers subscribes once per row, so a further event needs only a new row here.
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

// The order matters: the client is registered before it is used, and the delegate observes it
// before the launch is forwarded, so events raised by that step find their observer. Push
// registration comes before the service check and therefore happens without a chat service too.
void chatServiceApplication(AppDelegate& delegate, ui::Application& app, const base::Value& launchOptions) {
  base::Value remote = launchOptions[kRemoteNotificationKey];
  if (!remote.isNil()) { delegate.onRemoteNotification(remote); }
  delegate.setConnectionState(0);
  registerRemoteNotification(app);
  auto service = delegate.chatService();
  if (!service) { return; }
  service->registerClient(kChatAppKey, kPushCertName, sdk::ChatService::Options{/*consoleLogging=*/true});
  // A log-off cut short (the app killed during it) may have left the chat's account behind
  // an app that is logged out: it goes now, before its automatic login starts.
  if (!SessionStore::current().isSignedIn() && service->client()->accountInfo()) {
    // The empty callback means the launch neither waits for the log-off nor reacts to its result.
    service->client()->logOff(/*unbindDeviceToken=*/true, [](const auto&) {});
  }
  service->client()->enableContactAutoFetch(true);
  registerChatServiceNotification(delegate);
  service->forwardLaunch(launchOptions);
  setupNotifiers(delegate);
}

// Clears the icon's badge, then asks for badge, sound and alert permission. Newer systems take the
// permission and the remote registration as two calls, older ones as a single call with the same
// type mask.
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
  // Removing first keeps the delegate registered once when this runs again; a second registration
  // could deliver each event twice.
  unRegisterChatServiceNotification(delegate);
  // The client is given a shared pointer, so the delegate must already be owned by one when this
  // is called.
  service->client()->addObserver(base::weakSelf(&delegate).lock());
}

void unRegisterChatServiceNotification(AppDelegate& delegate) {
  if (auto service = delegate.chatService()) { service->client()->removeObserver(&delegate); }
}

// Subscribes to each row of kForwardedEvents and keeps the tokens in the delegate. The blocks hold
// the delegate weakly, so a subscription does not keep it alive, and they look up the chat service
// at delivery time: an event that arrives when either is gone is dropped.
void setupNotifiers(AppDelegate& delegate) {
  auto weak = base::weakSelf(&delegate);
  auto& center = base::NotificationCenter::defaultCenter();
  auto& tokens = delegate.appEventTokens();
  // A repeated call replaces the earlier tokens instead of adding a second set.
  tokens.clear();
  for (const auto& forwarded : kForwardedEvents) {
    const sdk::AppEvent event = forwarded.event;
    tokens.push_back(center.addObserverForName(std::string(forwarded.notification), [weak, event](const auto&) {
      auto self = weak.lock();
      if (!self || !self->chatService()) { return; }
      // The tab badge is recomputed before the service hears of the return to the foreground, so
      // it shows the counts known at that moment.
      if (event == sdk::AppEvent::WillEnterForeground) { setupUntreatedApplyCount(*self); }
      self->chatService()->forwardAppEvent(event);
    }));
  }
}

// Sums over all conversations: unread counts of 2, 0 and 3 give 5. Without a chat service the
// result is 0.
long unreadMessageCount(AppDelegate& delegate) {
  long count = 0;
  if (auto service = delegate.chatService()) {
    for (const auto& conversation : service->client()->conversationList()) {
      count += conversation->unreadMessagesCount();
    }
  }
  return count;
}

// Counts the entries of the shared pending list; 0 when the opener supplies no list.
long untreatedApplyCount() {
  auto requests = openers().pendingRequests();
  return requests ? static_cast<long>(requests->dataSource().size()) : 0;
}

long pendingAndUnreadCount(AppDelegate& delegate) {
  return untreatedApplyCount() + unreadMessageCount(delegate);
}

// Refreshes the message tab's badge and passes the pending requests alone to that tab's root
// screen. With 2 requests and 3 unread messages the badge reads "5" and the root screen gets 2.
// Does nothing until the main tab controller exists and has a message tab.
void setupUntreatedApplyCount(AppDelegate& delegate) {
  auto tabs = delegate.mainTab();
  if (!tabs || tabs->viewControllers().size() <= kChatServiceMessageTab) { return; }
  const long pending = untreatedApplyCount();
  const long total = pending + unreadMessageCount(delegate);
  auto messageTab = tabs->viewControllers()[kChatServiceMessageTab];
  // A total of 0 passes nullopt, which removes the badge instead of showing "0".
  messageTab->tabBarItem()->setBadgeValue(
      total > 0 ? std::optional<std::string>(base::stringWithFormat("%i", {base::Value(total)})) : std::nullopt);
  // The friend page belongs to the message tab's subsystem, behind its root screen.
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(messageTab);
  if (!nav || nav->viewControllers().empty()) { return; }
  if (auto root = std::dynamic_pointer_cast<MessageTab>(nav->viewControllers().front())) {
    root->setUnapplyCount(pending);
  }
}

// The icon counts unread messages only, unlike the tab badge, which adds the pending requests.
void setupUnreadMessageCount(AppDelegate& delegate) {
  ui::Application::sharedApplication()->setApplicationIconBadgeNumber(unreadMessageCount(delegate));
}

// Observers get the state as the notification's boolean value.
void postLoginStateChange(bool loggedIn) {
  base::NotificationCenter::defaultCenter().postNotification(
      base::Notification{AppDelegate::kLoginStateChangeNotification, base::Value(loggedIn), {}, nullptr});
}

}  // namespace ChatService

namespace {

std::string chatServiceText(std::string_view key) {
  return base::Bundle::localizedString(key);
}

std::string chatServiceFormat(std::string_view key, std::initializer_list<base::Value> args) {
  return base::stringWithFormat(chatServiceText(key), args);
}

std::shared_ptr<ui::AlertView> chatServiceAlert(std::string_view titleKey, std::string message) {
  // An empty title key gives an empty title and is not looked up in the localized texts.
  return ui::AlertView::create(titleKey.empty() ? std::string() : chatServiceText(titleKey), std::move(message), {},
                               chatServiceText("ok"));
}

// A missing or null profile value: empty text, so the request is still listed.
base::Value chatServiceProfileText(const base::Value& data, std::string_view key) {
  // The reply's data may be something other than a dictionary, so its type is checked before the
  // key is read.
  const base::Value value = data.isDictionary() ? data[key] : base::Value();
  return value.isNil() ? base::Value("") : value;
}

}  // namespace

// ---- account events

void AppDelegate::onConnectionChanged(sdk::ConnectionState state) {
  connectionState_ = static_cast<std::uint64_t>(state);
}

// A failed start is announced as logged out. Otherwise the old store is imported first and the
// store is loaded only if that import succeeded.
void AppDelegate::onAutoLoginStarting(const sdk::AccountInfo&, const base::Status& status) {
  if (!status.ok()) {
    ChatService::postLoginStateChange(false);
    return;
  }
  if (!chatService_) { return; }
  auto client = chatService_->client();
  if (client->importOldStore().ok()) { client->loadStore(); }
}

void AppDelegate::onAutoLoginFinished(const sdk::AccountInfo&, const base::Status& status) {
  if (!status.ok()) {
    // The delegate's own observer reloads the pending requests before the alert shows.
    auto alert = chatServiceAlert("prompt", chatServiceText("login.errorAutoLogin"));
    // The alert is built before this post and shown after it, so observers have handled the
    // logged-out state by the time it appears.
    ChatService::postLoginStateChange(false);
    alert->show();
    return;
  }
  if (chatService_) {
    // The result reaches the conversation list as a group-list event.
    chatService_->client()->fetchMyGroups([](const auto&) {});
  }
}

void AppDelegate::onDeviceTokenBound(const base::Status& status) {
  if (status.ok()) { return; }
  ui::AlertView::create("", chatServiceText("apns.failToBindDeviceToken"), {}, std::string("OK"))->show();
}

void AppDelegate::onRemoteNotification(const base::Value&) {}

// ---- requests

void AppDelegate::onBuddyRequest(const std::string& username, const std::string& message) {
  // A request needs both a sender and a message; with either one empty it is ignored without a
  // profile lookup.
  if (username.empty() || message.empty()) { return; }
  // The event carries only the user name, so the nickname and picture are fetched first and the
  // request is listed when the reply arrives. The callback copies the strings because it can
  // outlive this call.
  ComData::shareInstance()->getInfoWithUserName(
      username,
      [weak = base::weakSelf(this), username, message](const auto&, const base::Value& reply) {
        const base::Value data = reply["data"];
        auto applyInfo = base::Value::dictionary({
            {"title", "好友申请"},
            {"username", username},
            {"nickname", chatServiceProfileText(data, "nickname")},
            {"avator", chatServiceProfileText(data, "avator")},
            {"applyMessage", message},
            {"applyStyle", 0},
        });
        // Added before the badge is refreshed, since the count is the size of this list. The
        // request is stored even if the delegate is gone by now; only the badge then stays as it
        // was.
        if (auto requests = openers().pendingRequests()) { requests->addNewApply(applyInfo); }
        auto self = weak.lock();
        if (self && self->mainTab()) { ChatService::setupUntreatedApplyCount(*self); }
      },
      [](const auto&, const std::string&) {});  // the request is dropped
}

void AppDelegate::onBuddyAccepted(const std::string&) {}

void AppDelegate::onActionDone(const sdk::ChatAction& action, const base::Status& status) {
  // The pending list gets failed results as well as successful ones and has to tell them apart by
  // the status.
  if (auto requests = openers().pendingRequests()) { requests->chatAnswerDone(action, status); }
}

// Turns an application to join a group into an alert on failure or a pending entry on success. For
// group "42" without a name, "42" serves as title, group name and part of the message.
void AppDelegate::onJoinApplication(const std::string& groupId, const std::string& groupName,
                                    const std::string& applicant, const std::string& reason,
                                    const base::Status& status) {
  if (groupId.empty() || applicant.empty()) { return; }
  // A group without a name is named by its id.
  const std::string name = groupName.empty() ? groupId : groupName;
  // The text is built before the status is examined because both outcomes use it: the failure
  // alert quotes it, the pending entry stores it.
  const std::string applyMessage = reason.empty()
                                       ? chatServiceFormat("group.applyJoin", {applicant, name})
                                       : chatServiceFormat("group.applyJoinWithName", {applicant, name, reason});
  if (!status.ok()) {
    chatServiceAlert("error", chatServiceFormat("group.sendApplyFail", {applyMessage, status.error().text}))->show();
    return;
  }
  auto applyInfo = base::Value::dictionary({
      {"title", name},
      {"groupId", groupId},
      {"username", applicant},
      {"groupname", name},
      {"applyMessage", applyMessage},
      {"applyStyle", 2},
  });
  if (auto requests = openers().pendingRequests()) { requests->addNewApply(applyInfo); }
}

// ---- group events

void AppDelegate::onJoinRefused(const std::string&, const std::string& groupName, const std::string& reason,
                                const base::Status&) {
  // A given reason replaces the whole standard sentence, so the group's name then appears only if
  // the reason mentions it.
  const std::string message = reason.empty() ? chatServiceFormat("group.beRefusedToJoin", {groupName}) : reason;
  chatServiceAlert("prompt", message)->show();
}

void AppDelegate::onInvitationAccepted(const sdk::ChatGroup& group, const base::Status& status) {
  if (!status.ok()) { return; }
  const std::string name = group.subject.empty() ? group.groupId : group.subject;
  chatServiceAlert("prompt", chatServiceFormat("group.agreedAndJoined", {name}))->show();
}

// Reacts only to removal by the owner; other reasons end here without an alert. The name comes
// from the event, else from the client's known groups, else the group id stands in.
void AppDelegate::onGroupLeft(const sdk::ChatGroup& group, int reason, const base::Status&) {
  constexpr int kRemovedByOwner = 1;
  if (reason != kRemovedByOwner) { return; }
  std::string subject = group.subject;
  if (subject.empty() && chatService_) {
    for (const auto& known : chatService_->client()->knownGroups()) {
      // A known group may itself have an empty subject, which is why the id fallback below still
      // checks.
      if (known.groupId == group.groupId) { subject = known.subject; }
    }
  }
  if (subject.empty()) { subject = group.groupId; }
  // The open chat screen closes itself; this tells the user why.
  chatServiceAlert("prompt", chatServiceFormat("group.beKicked", {subject}))->show();
}

// ---- push registration

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const std::string& token) {
  // A token that arrives while there is no chat service is dropped, not kept for later.
  if (chatService_) { chatService_->forwardDeviceToken(token); }
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const base::Error&) {}
