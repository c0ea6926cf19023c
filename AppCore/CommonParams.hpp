#pragma once

#include "Platform/base/Value.hpp"

#include <string>
#include <string_view>

/// The fields every request carries but the image upload: "os" "ios", "version" (the
/// system version as "%f"), "clientType" "0", and the session's "userid" and "tokenid"
/// when they are stored. Read when a request is made, so it carries the session of that
/// moment.
class CommonParams {
 public:
  CommonParams() = delete;

  // Sets the common fields into `params` (a dictionary; anything else is left alone),
  // replacing own fields of the same name. Without a stored user id or token, an own
  // "userid" or "tokenid" stays as it is.
  static void addTo(base::Value& params);

  // The system version read as a 32-bit float up to its second dot, with six decimals:
  // "8.1" and "8.1.2" both give "8.100000".
  static std::string versionText(std::string_view systemVersion);
};
