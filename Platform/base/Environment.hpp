#pragma once

#include "Platform/base/Result.hpp"

#include <string>
#include <string_view>

namespace base {

/// The device settings the app reads: locale and time zone (the system version is ui::Device's). The
/// defaults are those of the Chinese iPhone the original ran on; tests pin them.
/// Safe to read and set from any thread.
class Environment {
 public:
  static std::string locale();  // ICU locale id, "zh_CN" by default
  static void setLocale(std::string localeId);
  static std::string timeZone();  // Olson id, "Asia/Shanghai" by default
  static void setTimeZone(std::string zoneId);
  // Back to the defaults above.
  static void resetForTesting();
};

// The hardware address of a network interface ("eth0"), read through getifaddrs,
// as six upper-case hexadecimal pairs joined by colons ("02:42:AC:11:00:02", the
// original's "%02X:%02X:..."). An interface that does not exist or has no
// link-layer address gives an error.
Result<std::string> hardwareAddress(std::string_view interfaceName);

}  // namespace base
