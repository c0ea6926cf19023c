/*
 * Broadcasts a message by name, resolved at run time, to the objects in one shared ObserverList,
 * which takes care of order and lifetime.
 */
#include "AppCore/MessageRequestManager.hpp"

#include "Platform/base/RunLoop.hpp"

MessageRequestManager& MessageRequestManager::shareManager() {
  static MessageRequestManager manager;
  return manager;
}

void MessageRequestManager::registerNotification(const std::shared_ptr<base::Object>& listener) {
  base::assertMainThread();
  delegateSet_.add(listener);
}

void MessageRequestManager::unregisterNotification(const base::Object* listener) {
  base::assertMainThread();
  delegateSet_.remove(listener);
}

void MessageRequestManager::executeMessage(std::string_view name, const base::Value& userInfo) {
  base::assertMainThread();
  delegateSet_.notify([&](base::Object& listener) {
    // Asking first passes over listeners without the message: "selectTypeCallback:" does not reach
    // one that answers only "selectTypeCallback".
    if (listener.answers(name)) { listener.perform(name, userInfo); }
  });
}

void MessageRequestManager::initData() {
  base::assertMainThread();
  delegateSet_.clear();
}

size_t MessageRequestManager::listenerCountForTesting() const {
  return delegateSet_.size();
}
