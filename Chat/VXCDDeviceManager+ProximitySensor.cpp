/*
 * Finds out once whether the phone has a proximity sensor and passes its changes on to the
 * delegate. The flag stored by the probe decides whether an observer is registered and whether
 * enabling and disabling do anything.
 */
#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/Device.hpp"

void VXCDDeviceManager::setUpProximitySensor() {
  // Whether the phone has the sensor shows only by trying to switch it on.
  auto device = ui::Device::currentDevice();
  device->setProximityMonitoringEnabled(true);
  isSupportProximitySensor_ = device->isProximityMonitoringEnabled();
  // Undoes the probe, so the sensor stays off until enableProximitySensor() is called.
  if (isSupportProximitySensor_) { device->setProximityMonitoringEnabled(false); }
  registerNotifications();
}

void VXCDDeviceManager::registerNotifications() {
  // Drops the earlier observation first, so that registering twice does not report each change
  // twice.
  unregisterNotifications();
  if (!isSupportProximitySensor_) { return; }
  // The manager owns this subscription, so the handler holds it weakly to avoid a cycle.
  // weak_from_this() needs a manager already owned by a shared_ptr.
  proximityObservation_ = base::NotificationCenter::defaultCenter().addObserverForName(
      std::string(ui::Device::kProximityStateDidChangeNotification),
      [weak = weak_from_this()](const base::Notification& notification) {
        if (auto self = weak.lock()) { self->sensorStateChanged(notification); }
      });
}

void VXCDDeviceManager::unregisterNotifications() {
  proximityObservation_.reset();
}

void VXCDDeviceManager::sensorStateChanged(const base::Notification& /*notification*/) {
  isCloseToUser_ = ui::Device::currentDevice()->proximityState();
  if (auto delegate = delegate_.lock()) { delegate->proximitySensorChanged(isCloseToUser_); }
}

bool VXCDDeviceManager::isProximitySensorEnabled() const {
  return isSupportProximitySensor_ && ui::Device::currentDevice()->isProximityMonitoringEnabled();
}

bool VXCDDeviceManager::enableProximitySensor() {
  if (!isSupportProximitySensor_) { return false; }
  ui::Device::currentDevice()->setProximityMonitoringEnabled(true);
  return true;
}

bool VXCDDeviceManager::disableProximitySensor() {
  if (!isSupportProximitySensor_) { return false; }
  ui::Device::currentDevice()->setProximityMonitoringEnabled(false);
  // Reset by hand, without telling the delegate.
  isCloseToUser_ = false;
  return true;
}
