/*
 * Holds the one device object of the process and keeps the rule that a proximity reading counts
 * only while monitoring is on. A change in the state that callers can see posts a notification;
 * resetForTesting writes the fields directly and posts none.
 */
#include "Platform/ui/Device.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/ResetRegistry.hpp"

namespace ui {

namespace {
constexpr const char* kDefaultVendorId = "8C1D6E5A-2F4B-4C3E-9A7D-1B2C3D4E5F60";
}  // namespace

Device::Device() : vendorId_(kDefaultVendorId) {}

std::shared_ptr<Device> Device::currentDevice() {
  static auto* device = new std::shared_ptr<Device>(new Device);  // process-wide, never destroyed
  base::registerResetForTesting("ui::Device", &Device::resetForTesting);
  return *device;
}

void Device::setProximityMonitoringEnabled(bool enabled) {
  // Compared before and after through proximityState(), so turning monitoring off while something
  // is close posts a change. Turning it on posts none, because the reading was cleared when it
  // went off.
  bool wasClose = proximityState();
  proximityMonitoring_ = enabled && proximitySupported_;
  if (!proximityMonitoring_) { proximityState_ = false; }
  if (wasClose != proximityState()) {
    base::NotificationCenter::defaultCenter().postNotificationName(std::string(kProximityStateDidChangeNotification),
                                                                   {}, {}, shared_from_this());
  }
}

void Device::setProximitySupportedForTesting(bool supported) {
  proximitySupported_ = supported;
  // Going through the setter means that losing the sensor while something is close also posts the
  // change.
  if (!supported) { setProximityMonitoringEnabled(false); }
}

void Device::setProximityStateForTesting(bool close) {
  if (!proximityMonitoring_) { return; }  // the sensor reports nothing while off
  if (proximityState_ == close) { return; }
  proximityState_ = close;
  base::NotificationCenter::defaultCenter().postNotificationName(std::string(kProximityStateDidChangeNotification), {},
                                                                 {}, shared_from_this());
}

void Device::resetForTesting() {
  auto device = currentDevice();
  device->systemVersion_ = "8.4";
  device->name_ = "iPhone";
  device->vendorId_ = kDefaultVendorId;
  device->proximitySupported_ = true;
  device->proximityMonitoring_ = false;
  device->proximityState_ = false;
}

}  // namespace ui
