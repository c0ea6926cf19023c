#pragma once

#include "Platform/base/Value.hpp"

#include <string_view>

/// The user-defaults shortcuts of the theme and the process-wide temporary dictionary
/// of flags that are never stored ("APPConfigKeyNetworkStatus", "webflag"). Class
/// methods only. The temporary members are main-thread only.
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

  // The temporary dictionary: starts empty at every launch, never written to disk.
  // Missing for an absent key.
  static base::Value tempDataForKey(std::string_view key);
  // A missing value removes the key.
  static void setTempData(base::Value value, std::string_view key);
  // Removes the key from the temporary dictionary (not from the user defaults).
  static void removeDataForKey(std::string_view key);

  // Makes the temporary dictionary unless it exists; the temporary members call it first.
  static void _initData();
  // Loads the local configuration ("app_config.plist" in the caches directory) unless
  // it is loaded; nothing in the app reads it yet. A missing or broken file loads as
  // an empty dictionary.
  static void _initlocalData();

  static base::Value localDataForTesting();
  // Forgets the temporary dictionary and the local configuration, as a relaunch does.
  static void resetForTesting();
};
