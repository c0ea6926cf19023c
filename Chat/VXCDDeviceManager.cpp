/*
 * Creates the shared manager on first request and drops it for tests, with a mutex guarding the
 * slot that holds it.
 */
#include "Chat/VXCDDeviceManager.hpp"

#include "Chat/VXAudioPlayerUtil.hpp"
#include "Chat/VXAudioRecorderUtil.hpp"
#include "Platform/base/NotificationCenter.hpp"

#include <mutex>

namespace {

std::shared_ptr<VXCDDeviceManager>& instanceSlot() {
  static auto* slot = new std::shared_ptr<VXCDDeviceManager>();  // never destroyed
  return *slot;
}

std::mutex& instanceMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

}  // namespace

std::shared_ptr<VXCDDeviceManager> VXCDDeviceManager::sharedInstance() {
  std::lock_guard lock(instanceMutex());  // made once even when first asked from two threads
  auto& slot = instanceSlot();
  if (!slot) {
    slot = std::shared_ptr<VXCDDeviceManager>(new VXCDDeviceManager());
    // Runs after the slot owns the manager, because registering the observer uses
    // weak_from_this().
    slot->setUpProximitySensor();
  }
  return slot;
}

void VXCDDeviceManager::resetForTesting() {
  {
    std::lock_guard lock(instanceMutex());
    // Unregisters explicitly, since someone else may still hold the old manager and keep it alive.
    if (auto& slot = instanceSlot()) { slot->unregisterNotifications(); }
    instanceSlot().reset();
  }
  // Done outside the lock: std::mutex is not recursive, so a callback asking for sharedInstance()
  // would block.
  VXAudioRecorderUtil::resetForTesting();
  VXAudioPlayerUtil::resetForTesting();
}
