#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ui {

/// The phone itself: its system version text ("8.4" unless set), model and name, the
/// vendor identifier, and the proximity sensor. Turning monitoring on is refused on a
/// device without the sensor (the flag stays off), as the original does. While
/// monitoring is on, a change of the sensor's state (set by tests) posts
/// kProximityStateDidChangeNotification with the device as sender. Main thread only.
class Device : public std::enable_shared_from_this<Device> {
 public:
  static constexpr std::string_view kProximityStateDidChangeNotification =
      "UIDeviceProximityStateDidChangeNotification";

  static std::shared_ptr<Device> currentDevice();

  const std::string& systemVersion() const { return systemVersion_; }
  void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
  std::string systemName() const { return "iPhone OS"; }
  std::string model() const { return "iPhone"; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // An upper-case UUID text, the same for the whole process unless set.
  const std::string& identifierForVendor() const { return vendorId_; }
  void setIdentifierForVendor(std::string id) { vendorId_ = std::move(id); }

  bool isProximityMonitoringEnabled() const { return proximityMonitoring_; }
  void setProximityMonitoringEnabled(bool enabled);
  // True while something is close to the sensor; false whenever monitoring is off.
  bool proximityState() const { return proximityMonitoring_ && proximityState_; }

  // Test controls: whether the device has the sensor (true unless set), and the
  // sensor's reading.
  void setProximitySupportedForTesting(bool supported);
  void setProximityStateForTesting(bool close);

  // Version "8.4", name "iPhone", a fixed vendor id, sensor present, monitoring off.
  static void resetForTesting();

 private:
  Device();
  std::string systemVersion_ = "8.4";
  std::string name_ = "iPhone";
  std::string vendorId_;
  bool proximitySupported_ = true;
  bool proximityMonitoring_ = false;
  bool proximityState_ = false;
};

}  // namespace ui
