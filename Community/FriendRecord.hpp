#pragma once

/// One row of the friend list as the server sends it, a dictionary of texts; "select"
/// is written on the device only ("1" chosen in the group-chat selection, else "0" or
/// absent).
namespace FriendRecord {

inline constexpr const char* kMaillistId = "maillistid";  // the start id of the next page
inline constexpr const char* kFriendId = "friendid";      // deletes the friend
inline constexpr const char* kUsernameHx = "usernamehx";  // the friend's chat user name
inline constexpr const char* kUsername = "username";
inline constexpr const char* kNickname = "nickname";
inline constexpr const char* kAvatar = "avator";  // spelt as the server spells it
inline constexpr const char* kSelect = "select";

}  // namespace FriendRecord
