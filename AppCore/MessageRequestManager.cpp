#include "AppCore/MessageRequestManager.hpp"

#include <algorithm>

#include "Platform/base/RunLoop.hpp"

MessageRequestManager& MessageRequestManager::shareManager() {
  static MessageRequestManager manager;
  return manager;
}

void MessageRequestManager::registerNotification(const std::shared_ptr<base::Object>& listener) {
  base::assertMainThread();
  if (!listener) { return; }
  unregisterNotification(listener.get());
  delegateSet_.push_back({listener, listener.get()});
}

void MessageRequestManager::unregisterNotification(const base::Object* listener) {
  base::assertMainThread();
  if (!listener) { return; }
  for (Entry& entry : delegateSet_) {
    if (entry.identity == listener) {
      entry = Entry{};  // blanked, erased once no delivery walks the list
    }
  }
  prune();
}

void MessageRequestManager::executeMessage(std::string_view name, const base::Value& userInfo) {
  base::assertMainThread();
  ++deliveryDepth_;
  for (size_t i = 0, end = delegateSet_.size(); i < end; ++i) {
    auto listener = delegateSet_[i].listener.lock();
    if (listener && listener->answers(name)) { listener->perform(name, userInfo); }
  }
  --deliveryDepth_;
  prune();
}

void MessageRequestManager::initData() {
  base::assertMainThread();
  if (deliveryDepth_ > 0) {
    for (Entry& entry : delegateSet_) { entry = Entry{}; }
    return;
  }
  delegateSet_.clear();
}

size_t MessageRequestManager::listenerCountForTesting() const {
  return static_cast<size_t>(std::count_if(delegateSet_.begin(), delegateSet_.end(),
                                           [](const Entry& e) { return !e.listener.expired(); }));
}

void MessageRequestManager::prune() {
  if (deliveryDepth_ > 0) { return; }
  std::erase_if(delegateSet_, [](const Entry& e) { return e.listener.expired(); });
}
