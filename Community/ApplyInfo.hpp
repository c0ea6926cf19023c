#pragma once

#include "Platform/base/Value.hpp"

#include <string>

/// The dictionary that hands one arriving request to the request list
/// (PendingRequests::addNewApply). Friend requests carry "nickname" and "avator" from the
/// product server; join applications carry "groupId" and "groupname".
namespace ApplyInfo {

inline constexpr const char* kTitle = "title";  // carried, not read by the list
inline constexpr const char* kUsername = "username";
inline constexpr const char* kNickname = "nickname";
inline constexpr const char* kAvatar = "avator";  // spelt as the server spells it
inline constexpr const char* kGroupId = "groupId";
inline constexpr const char* kGroupName = "groupname";
inline constexpr const char* kApplyMessage = "applyMessage";
inline constexpr const char* kApplyStyle = "applyStyle";  // a number, an ApplyStyle

}  // namespace ApplyInfo
