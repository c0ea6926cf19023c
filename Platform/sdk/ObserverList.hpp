#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace sdk {

/// Observers held weakly, each at most once, told in the order they were added.
/// Adding or removing while notifying is safe: one added now hears the next event,
/// one removed now hears nothing more, not even the rest of this one.
template <class O>
class ObserverList {
 public:
  // Adding one that is already there does nothing.
  void add(const std::shared_ptr<O>& observer) {
    if (!observer || contains(observer.get())) { return; }
    entries_.push_back({observer, observer.get()});
  }
  // By address, so an observer may remove itself from its destructor; unknown ones are ignored.
  void remove(const O* observer) {
    for (auto& entry : entries_) {
      if (entry.raw == observer) {
        entry.observer.reset();
        entry.raw = nullptr;
      }
    }
    prune();
  }
  bool contains(const O* observer) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.raw == observer && !e.observer.expired(); });
  }
  size_t size() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.observer.expired(); }));
  }

  template <class F>
  void notify(F&& f) {
    ++depth_;
    for (size_t i = 0, end = entries_.size(); i < end; ++i) {
      if (auto observer = entries_[i].observer.lock()) { f(*observer); }
    }
    --depth_;
    prune();
  }

 private:
  struct Entry {
    std::weak_ptr<O> observer;
    const O* raw;
  };
  void prune() {
    if (depth_ > 0) { return; }  // indices stay valid while notifying
    std::erase_if(entries_, [](const Entry& e) { return e.observer.expired(); });
  }
  std::vector<Entry> entries_;
  int depth_ = 0;
};

}  // namespace sdk
