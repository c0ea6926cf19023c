#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Application.hpp"

class AppDelegate;

/// The application delegate's chat side: remote-notification registration, the chat
/// service's registration and observers, the application events forwarded to it, and
/// the message tab's badge.
namespace ChatService {

inline constexpr const char* kChatAppKey = "velotrix#vrq";
inline constexpr const char* kPushCertName = "pushvrqDis";

// Called once by the launch: a remote notification in the options goes to the
// delegate's handler; connectionState 0; remote notifications; the chat service's
// registration; the delegate as chat observer; the launch options and from then on
// the nine application events forwarded to the chat service.
void chatServiceApplication(AppDelegate& delegate, ui::Application& app, const base::Value& launchOptions);
// Icon badge 0, then badge, sound and alert notifications.
void registerRemoteNotification(ui::Application& app);
// The delegate is removed and added again as the chat client's observer.
void registerChatServiceNotification(AppDelegate& delegate);
// Observes the application notifications; will-enter-foreground recounts the badges
// before it is forwarded.
void setupNotifiers(AppDelegate& delegate);
// The message tab's badge: pending requests plus unread messages as "%i", none below 1.
void setupUnreadMessageCount(AppDelegate& delegate);
// Pending friend and group requests plus the unread messages of every conversation.
long pendingAndUnreadCount(AppDelegate& delegate);
// "loginStateChange" with the boolean as its object.
void postLoginStateChange(bool loggedIn);

}  // namespace ChatService
