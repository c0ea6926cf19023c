#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// The one rule for every observer registry of the program (this list, the callback lists
// below and NotificationCenter on them, the scroll view's offset observers,
// MessageRequestManager, the run loop's end-of-turn hooks):
// - Observers are held weakly: one that died is skipped and dropped, never kept alive.
// - Each observer is registered at most once (per name, where a registry has names):
//   adding it again keeps the one registration in its place; a handler given again
//   replaces the old one there. A handler added through a Subscription is its own
//   registration.
// - Observers are told in the order they were added. One added during a notification
//   hears the next one; one removed during a notification hears nothing more, not even
//   the rest of the current one. Removing what is not there does nothing.
// - Removal is by address (so an observer may remove itself from its destructor) or by
//   destroying or resetting the Subscription the registration returned.

/// Keeps a registration alive; destroying or resetting it removes the registration.
/// Move-only. It may outlive the registry it came from: then resetting does nothing.
class Subscription {
 public:
  Subscription() = default;
  // `remove` is called once, on reset or destruction; `keep` is what the registry holds
  // weakly (a handler) and lives exactly as long as the subscription.
  explicit Subscription(std::function<void()> remove, std::shared_ptr<void> keep = nullptr)
      : remove_(std::move(remove)), keep_(std::move(keep)) {}
  Subscription(Subscription&& other) noexcept
      : remove_(std::exchange(other.remove_, nullptr)), keep_(std::move(other.keep_)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      remove_ = std::exchange(other.remove_, nullptr);
      keep_ = std::move(other.keep_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  // Removes the registration now; a second call does nothing.
  void reset() {
    auto remove = std::exchange(remove_, nullptr);
    auto keep = std::move(keep_);  // dies after the removal, in case its destructor re-enters
    if (remove) { remove(); }
  }
  bool active() const { return static_cast<bool>(remove_); }

 private:
  std::function<void()> remove_;
  std::shared_ptr<void> keep_;
};

namespace detail {

// Same object: same shared_ptr owner (control block), however the pointer was cast, and
// never a new object that happens to reuse a dead one's address.
template <class A, class B>
bool sameOwner(const A& a, const B& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace detail

/// Observers of type O, held weakly and told in order; see the rule above. Main-thread only
/// (like everything that notifies). Not copyable: subscriptions point at this list.
template <class O>
class ObserverList {
 public:
  ObserverList() : state_(std::make_shared<State>()) {}
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;
  ~ObserverList() = default;

  void add(const std::shared_ptr<O>& observer) {
    if (!observer || contains(observer.get())) { return; }
    state_->entries.push_back({observer, observer.get()});
  }
  // Adds, and removes again when the returned subscription goes.
  [[nodiscard]] Subscription subscribe(const std::shared_ptr<O>& observer) {
    add(observer);
    if (!observer) { return {}; }
    // By owner, not address: a dead observer's address may be reused by a new one.
    return Subscription([state = std::weak_ptr<State>(state_), weak = std::weak_ptr<O>(observer)] {
      auto s = state.lock();
      if (!s) { return; }
      for (auto& entry : s->entries) {
        if (detail::sameOwner(entry.observer, weak)) { entry = Entry{}; }
      }
      s->prune();
    });
  }
  void remove(const O* observer) { state_->remove(observer); }
  // Removes every observer; those still to be told in a running notification are not.
  void clear() {
    for (auto& entry : state_->entries) { entry = Entry{}; }
    state_->prune();
  }
  bool contains(const O* observer) const {
    return observer && std::any_of(state_->entries.begin(), state_->entries.end(),
                                   [&](const Entry& e) { return e.raw == observer && !e.observer.expired(); });
  }
  size_t size() const {
    return static_cast<size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                             [](const Entry& e) { return !e.observer.expired(); }));
  }
  bool empty() const { return size() == 0; }

  // Calls f(observer) on each live observer. The observer is kept alive during its call;
  // the list itself may be destroyed by f (the walk holds its entries).
  template <class F>
  void notify(F&& f) {
    auto state = state_;
    ++state->depth;
    for (size_t i = 0, end = state->entries.size(); i < end; ++i) {  // added now: heard next time
      if (auto observer = state->entries[i].observer.lock()) { f(*observer); }
    }
    --state->depth;
    state->prune();
  }

 private:
  struct Entry {
    std::weak_ptr<O> observer;
    const O* raw = nullptr;  // compared even after the observer is gone
  };
  struct State {
    std::vector<Entry> entries;
    int depth = 0;  // entries are only erased when no notification walks them
    void remove(const O* observer) {
      if (!observer) { return; }
      for (auto& entry : entries) {
        if (entry.raw == observer) { entry = Entry{}; }
      }
      prune();
    }
    void prune() {
      if (depth > 0) { return; }
      std::erase_if(entries, [](const Entry& e) { return e.observer.expired(); });
    }
  };
  std::shared_ptr<State> state_;
};

/// Handlers, each registered for an owner held weakly under a key (one handler per owner
/// and key: the same owner however its pointer was cast) or for as long as a Subscription
/// lives; follows the rule above. `Key` needs ==.
template <class Key, class... Args>
class KeyedCallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  KeyedCallbackList() : state_(std::make_shared<State>()) {}
  KeyedCallbackList(const KeyedCallbackList&) = delete;
  KeyedCallbackList& operator=(const KeyedCallbackList&) = delete;

  // For `owner` under `key`; adding for the same owner and key again replaces its handler
  // in place.
  void add(const std::shared_ptr<const void>& owner, Key key, Handler handler) {
    if (!owner || !handler) { return; }
    for (auto& entry : state_->entries) {
      if (detail::sameOwner(entry.owner, owner) && entry.key == key) {
        entry.handler = std::make_shared<Handler>(std::move(handler));  // a running notify holds the old one
        return;
      }
    }
    state_->entries.push_back({owner, owner.get(), std::move(key), std::make_shared<Handler>(std::move(handler))});
  }
  // For as long as the returned subscription lives; each call is its own registration.
  [[nodiscard]] Subscription add(Key key, Handler handler) {
    if (!handler) { return {}; }
    auto owner = std::make_shared<char>();
    add(owner, std::move(key), std::move(handler));
    return Subscription(
        [state = std::weak_ptr<State>(state_), raw = owner.get()] {
          if (auto s = state.lock()) { s->remove(raw); }
        },
        owner);
  }
  // Every key of the owner at this address, so an owner may remove itself from its destructor.
  void remove(const void* owner) {
    state_->removeIf([owner](const Entry& e) { return owner && e.raw == owner; });
  }
  // The owner's registrations whose key `matches` accepts; the owner found through any
  // pointer to it.
  template <class Pred>
  void remove(const std::shared_ptr<const void>& owner, Pred matches) {
    state_->removeIf([&](const Entry& e) { return detail::sameOwner(e.owner, owner) && matches(e.key); });
  }
  size_t size() const {
    return static_cast<size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                             [](const Entry& e) { return !e.owner.expired(); }));
  }
  bool empty() const { return size() == 0; }

  // Calls the handlers whose key `wanted` accepts. The list may be destroyed by a handler
  // (the walk holds its entries).
  template <class Pred>
  void notifyWhere(Pred wanted, Args... args) {
    auto state = state_;
    ++state->depth;
    for (size_t i = 0, end = state->entries.size(); i < end; ++i) {  // added now: heard next time
      if (!wanted(std::as_const(state->entries[i].key))) { continue; }
      auto owner = state->entries[i].owner.lock();  // kept alive while its handler runs
      if (!owner) { continue; }
      auto handler = state->entries[i].handler;  // the handler may replace itself
      (*handler)(args...);
    }
    --state->depth;
    state->prune();
  }
  void notify(Args... args) {
    notifyWhere([](const Key&) { return true; }, args...);
  }

 private:
  struct Entry {
    std::weak_ptr<const void> owner;
    const void* raw = nullptr;  // compared even after the owner is gone
    Key key;
    std::shared_ptr<Handler> handler;
  };
  struct State {
    std::vector<Entry> entries;
    int depth = 0;
    template <class Pred>
    void removeIf(Pred pred) {
      for (auto& entry : entries) {
        if (pred(std::as_const(entry))) {  // only marked: a running notify may be walking the entries
          entry.owner.reset();
          entry.raw = nullptr;
        }
      }
      prune();
    }
    void remove(const void* owner) {
      removeIf([owner](const Entry& e) { return owner && e.raw == owner; });
    }
    void prune() {
      if (depth > 0) { return; }
      // Dropped handlers die after the list is whole again: their captures may re-enter it.
      std::vector<Entry> dropped;
      for (auto& entry : entries) {
        if (entry.owner.expired()) { dropped.push_back(std::move(entry)); }
      }
      std::erase_if(entries, [](const Entry& e) { return !e.handler || e.owner.expired(); });
    }
  };
  std::shared_ptr<State> state_;
};

struct NoKey {
  bool operator==(const NoKey&) const = default;
};

/// Handlers, each registered for an owner held weakly (one handler per owner) or for
/// as long as a Subscription lives; follows the rule above.
template <class... Args>
class CallbackList : public KeyedCallbackList<NoKey, Args...> {
 public:
  using Handler = typename KeyedCallbackList<NoKey, Args...>::Handler;

  // For `owner`; adding for the same owner again replaces its handler in place.
  void add(const std::shared_ptr<const void>& owner, Handler handler) {
    KeyedCallbackList<NoKey, Args...>::add(owner, NoKey{}, std::move(handler));
  }
  // For as long as the returned subscription lives; each call is its own registration.
  [[nodiscard]] Subscription add(Handler handler) {
    return KeyedCallbackList<NoKey, Args...>::add(NoKey{}, std::move(handler));
  }
};

}  // namespace base
