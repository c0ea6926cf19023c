#pragma once

#include "Platform/base/Value.hpp"

#include <optional>
#include <string>
#include <string_view>

/// The user-defaults shortcuts of the theme and the process-wide values that are never
/// stored (the network status, the first web title). Class methods only. The values
/// that are never stored start empty at every launch and are main-thread only.
class DataUtils {
 public:
  DataUtils() = delete;

  // The standard user defaults' value for the key; missing when absent.
  static base::Value dataForKey(std::string_view key);
  // Stores the value (not synchronized: the defaults flush on their own); missing or
  // null removes the key.
  static void setData(base::Value value, std::string_view key);
  // Stores the lowercase MD5 text of the text, never the text itself.
  static void setPrivateData(std::string_view text, std::string_view key);
  static void synchonize();  // name kept as callers know it

  // The reachability the watcher last reported; nothing until it reported.
  static std::optional<bool> networkStatus();
  static void setNetworkStatus(std::optional<bool> reachable);
  // NO until the watcher reported.
  static bool isNetworkReachable();

  // The title of the first web page that showed one since launch; "" until then.
  static std::string firstWebTitle();
  static void setFirstWebTitle(std::string title);

  // Loads the local configuration ("app_config.plist" in the caches directory) unless
  // it is loaded; nothing in the app reads it yet. A missing or broken file loads as
  // an empty dictionary.
  static void _initlocalData();

  static base::Value localDataForTesting();
  // Forgets the values never stored and the local configuration, as a relaunch does.
  static void resetForTesting();
};
