#include "Platform/base/NotificationCenter.hpp"

#include "Platform/base/RunLoop.hpp"

#include <algorithm>
#include <utility>

namespace base {

namespace {

// Same object: same owner (control block), so a pointer cast to a base or to void
// still names the same observer, and a dead entry never matches a new object that
// happens to reuse its address.
template <class A, class B>
bool sameOwner(const A& a, const B& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
  static auto* center = new NotificationCenter;  // never destroyed: observers may outlive main()
  return *center;
}

void NotificationCenter::addObserver(const std::shared_ptr<void>& observer, std::string name, Handler handler,
                                     const std::shared_ptr<void>& sender) {
  assertMainThread();
  if (!observer || !handler) { return; }
  for (auto& entry : entries_) {
    if (!entry.removed && entry.name == name && sameOwner(entry.observer, observer) &&
        entry.hasSender == static_cast<bool>(sender) && (!sender || sameOwner(entry.sender, sender))) {
      entry.handler = std::make_shared<const Handler>(std::move(handler));  // a running post holds the old one
      return;
    }
  }
  Entry entry;
  entry.name = std::move(name);
  entry.observer = observer;
  entry.sender = sender;
  entry.hasSender = static_cast<bool>(sender);
  entry.handler = std::make_shared<const Handler>(std::move(handler));
  entries_.push_back(std::move(entry));
}

void NotificationCenter::removeObserver(const std::shared_ptr<void>& observer, std::string_view name) {
  assertMainThread();
  removeIf([&](const Entry& e) { return e.name == name && sameOwner(e.observer, observer); });
}

void NotificationCenter::removeObserver(const std::shared_ptr<void>& observer) {
  assertMainThread();
  removeIf([&](const Entry& e) { return sameOwner(e.observer, observer); });
}

Subscription NotificationCenter::addObserverForName(std::string name, Handler handler,
                                                    const std::shared_ptr<void>& sender) {
  if (!handler) { return {}; }
  struct Owner {};  // the registration's identity, alive exactly as long as the subscription
  auto owner = std::make_shared<Owner>();
  addObserver(owner, std::move(name), std::move(handler), sender);
  // The centre is never destroyed, so `this` outlives every subscription.
  return Subscription(
      [this, weak = std::weak_ptr<Owner>(owner)] {
        if (auto o = weak.lock()) { removeObserver(o); }
      },
      owner);
}

void NotificationCenter::postNotification(const Notification& notification) {
  assertMainThread();
  ++postDepth_;
  // Entries added by a handler lie past `end` and are heard next time; the vector may
  // grow meanwhile, so entries are reached by index, never by reference across a call.
  for (size_t i = 0, end = entries_.size(); i < end; ++i) {
    const Entry& entry = entries_[i];
    if (entry.removed) { continue; }
    if (!entry.name.empty() && entry.name != notification.name) { continue; }
    if (entry.hasSender && (entry.sender.expired() || !sameOwner(entry.sender, notification.sender))) { continue; }
    auto observer = entry.observer.lock();  // kept alive while its handler runs
    if (!observer) { continue; }
    auto handler = entry.handler;
    (*handler)(notification);
  }
  --postDepth_;
  pruneIfIdle();
}

void NotificationCenter::postNotificationName(std::string name, Value object, Value userInfo,
                                              std::shared_ptr<void> sender) {
  postNotification(Notification{std::move(name), std::move(object), std::move(userInfo), std::move(sender)});
}

size_t NotificationCenter::observerCountForTesting() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return !e.removed && !e.observer.expired(); }));
}

template <class Pred>
void NotificationCenter::removeIf(Pred pred) {
  // Only marked here: a running post may be iterating over the entries.
  for (auto& entry : entries_) {
    if (pred(entry)) { entry.removed = true; }
  }
  pruneIfIdle();
}

void NotificationCenter::pruneIfIdle() {
  if (postDepth_ > 0) { return; }
  // Dropped entries die after the list is whole again: a handler's captures may run a
  // destructor that calls back into the centre.
  std::vector<Entry> dropped;
  auto kept = entries_.begin();
  for (auto& entry : entries_) {
    if (entry.removed || entry.observer.expired()) {
      dropped.push_back(std::move(entry));
    } else {
      if (&*kept != &entry) { *kept = std::move(entry); }
      ++kept;
    }
  }
  entries_.erase(kept, entries_.end());
}

}  // namespace base
