#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Application.hpp"

class AppDelegate;

/// The application delegate's chat side: remote-notification registration, the chat
/// service's registration and observers, the application events forwarded to it, and
/// the message tab's badges. The chat events themselves are AppDelegate's handlers,
/// defined next to these in AppDelegate+ChatService.cpp.
namespace ChatService {

inline constexpr const char* kChatAppKey = "rudededu204#velotrix";
inline constexpr const char* kPushCertName = "novjtqzOzb";

// Called once by the launch: a remote notification in the options goes to the
// delegate's handler; connectionState 0; remote notifications; the chat service's
// registration; the delegate as chat observer; the launch options and from then on
// the nine application events forwarded to the chat service.
void chatServiceApplication(AppDelegate& delegate, ui::Application& app, const base::Value& launchOptions);
// Icon badge 0, then badge, sound and alert notifications.
void registerRemoteNotification(ui::Application& app);
// The delegate is removed and added again as the chat client's observer: it stays one
// for the whole run.
void registerChatServiceNotification(AppDelegate& delegate);
void unRegisterChatServiceNotification(AppDelegate& delegate);
// Observes the application notifications; will-enter-foreground recounts the badges
// before it is forwarded.
void setupNotifiers(AppDelegate& delegate);
// The message tab's badge (pending requests plus unread messages as "%i", none below 1)
// and the friend page's red request count (hidden at 0). Nothing before the main screen.
void setupUntreatedApplyCount(AppDelegate& delegate);
// The application icon's badge: the unread messages of every conversation.
void setupUnreadMessageCount(AppDelegate& delegate);
// The unread messages of every conversation; 0 without a chat service.
long unreadMessageCount(AppDelegate& delegate);
// The pending friend and group requests; 0 while their screen is not registered.
long untreatedApplyCount();
// Pending requests plus unread messages.
long pendingAndUnreadCount(AppDelegate& delegate);
// "loginStateChange" with the boolean as its object.
void postLoginStateChange(bool loggedIn);

}  // namespace ChatService
