#pragma once

#include "Platform/base/ObserverList.hpp"
#include "Platform/base/Value.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace base {

/// One broadcast: a name, an object (a value such as the NO of "loginStateChange" or
/// the dictionary of "callOutWithChatter"), a user-info dictionary and, for notifications
/// about a particular object (a text field, the application), that object as sender.
struct Notification {
  std::string name;
  Value object;
  Value userInfo;
  std::shared_ptr<void> sender;
};

/// In-process broadcasts by name (the app's default notification centre). Delivery is
/// synchronous, inside post, in registration order. Main-thread only. Registrations
/// follow the observer rule of ObserverList.hpp, keyed by (observer, name, sender).
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Registers handler for notifications named `name` (an empty name: every notification)
  // and, when `sender` is given, only those posted with that sender. The observer is held
  // weakly: once it is gone its registrations are skipped and dropped. Adding the same
  // observer again for the same name and sender keeps one registration in its place with
  // the new handler. Identity is the observed object itself (its shared_ptr owner),
  // however the pointer was cast. A handler added during a post is first called by the
  // next post.
  void addObserver(const std::shared_ptr<void>& observer, std::string name, Handler handler,
                   const std::shared_ptr<void>& sender = nullptr);
  // Removes every registration of the observer for that name (the empty name: those made
  // with the empty name) / for all names. A registration removed during a post is not
  // called afterwards in that post. Removing what is not registered does nothing.
  void removeObserver(const std::shared_ptr<void>& observer, std::string_view name);
  void removeObserver(const std::shared_ptr<void>& observer);

  // A block observer. It stays registered while the returned subscription lives:
  // destroying or resetting it removes the handler. Each call is its own registration.
  [[nodiscard]] Subscription addObserverForName(std::string name, Handler handler,
                                                const std::shared_ptr<void>& sender = nullptr);

  void postNotification(const Notification& notification);
  void postNotificationName(std::string name, Value object = {}, Value userInfo = {},
                            std::shared_ptr<void> sender = nullptr);

  // Registrations whose observer is still alive, for tests.
  size_t observerCountForTesting() const;

 private:
  NotificationCenter() = default;
  // A registration is an observer under this key.
  struct Key {
    std::string name;
    std::weak_ptr<void> sender;
    bool hasSender = false;
    bool operator==(const Key& other) const;
  };

  KeyedCallbackList<Key, const Notification&> registrations_;
};

}  // namespace base
