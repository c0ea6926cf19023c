#pragma once

#include "Platform/base/Value.hpp"

#include <optional>
#include <string>

/// A member's profile as the product server answers it (getCarMateInfo's "data"): a
/// dictionary of texts and numbers. Keys: "ischat" (1 = the profile may be opened),
/// "nickname", "avator" (avatar address), "bgurl" (background picture address),
/// "username" (user name, a mobile number for phone accounts), "usernamehx" (chat user
/// name; empty = account incomplete), "requirementtype" (the member's need),
/// "requirementbatch" (the car brand text), "isfriend" (1 = already the user's friend).
/// The home tab opens a profile from its map; the community shows it.
namespace MateInfo {

// "ischat" reads 1 (text or number): the member lets others open the profile.
inline bool canOpen(const base::Value& info) {
  return info["ischat"].integerValue() == 1;
}

// The profile's need text by "requirementtype" read as an integer (missing reads 0):
// 0 "我要买车", 1 "我要买车险", 2 "我要保养", 3 "随便看看"; nothing for another value.
inline std::optional<std::string> needText(const base::Value& info) {
  switch (info["requirementtype"].integerValue()) {
    case 0:
      return "我要买车";
    case 1:
      return "我要买车险";
    case 2:
      return "我要保养";
    case 3:
      return "随便看看";
    default:
      return std::nullopt;
  }
}

// A value as a label shows it: its "%@" text, "" for missing or null.
inline std::string text(const base::Value& value) {
  return value.isNil() ? std::string() : value.description();
}

}  // namespace MateInfo
