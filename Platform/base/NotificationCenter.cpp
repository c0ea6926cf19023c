/*
 * Delivers named notifications to handlers on the main thread. Each registration is stored under a
 * key of name and optional sender; posting runs a match over those keys and hands the notification
 * to the handlers that pass. Observer-based registrations are removed through the observer, block
 * ones through their Subscription.
 */
#include "Platform/base/NotificationCenter.hpp"

#include "Platform/base/RunLoop.hpp"

#include <utility>

namespace base {

bool NotificationCenter::Key::operator==(const Key& other) const {
  // hasSender keeps "any sender" apart from "a sender that has since gone", which the weak pointer
  // alone would not reliably tell. Without a sender on both sides, the names decide.
  return name == other.name && hasSender == other.hasSender && (!hasSender || detail::sameOwner(sender, other.sender));
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static auto* center = new NotificationCenter;  // never destroyed: observers may outlive main()
  return *center;
}

void NotificationCenter::addObserver(const std::shared_ptr<void>& observer, std::string name, Handler handler,
                                     const std::shared_ptr<void>& sender) {
  assertMainThread();
  registrations_.add(observer, Key{std::move(name), sender, static_cast<bool>(sender)}, std::move(handler));
}

void NotificationCenter::removeObserver(const std::shared_ptr<void>& observer, std::string_view name) {
  assertMainThread();
  // The key's sender is ignored, so one call drops the observer's registrations for this name
  // whichever sender they were limited to.
  registrations_.remove(observer, [name](const Key& key) { return key.name == name; });
}

void NotificationCenter::removeObserver(const std::shared_ptr<void>& observer) {
  assertMainThread();
  registrations_.remove(observer, [](const Key&) { return true; });
}

Subscription NotificationCenter::addObserverForName(std::string name, Handler handler,
                                                    const std::shared_ptr<void>& sender) {
  assertMainThread();
  return registrations_.add(Key{std::move(name), sender, static_cast<bool>(sender)}, std::move(handler));
}

void NotificationCenter::postNotification(const Notification& notification) {
  assertMainThread();
  registrations_.notifyWhere(
      [&](const Key& key) {
        // An empty key name matches any notification. A key whose sender has gone matches nothing,
        // not even a post without a sender.
        return (key.name.empty() || key.name == notification.name) &&
               (!key.hasSender || (!key.sender.expired() && detail::sameOwner(key.sender, notification.sender)));
      },
      notification);
}

void NotificationCenter::postNotificationName(std::string name, Value object, Value userInfo,
                                              std::shared_ptr<void> sender) {
  postNotification(Notification{std::move(name), std::move(object), std::move(userInfo), std::move(sender)});
}

size_t NotificationCenter::observerCountForTesting() const {
  return registrations_.size();
}

}  // namespace base
