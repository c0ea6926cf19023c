#pragma once

#include "Platform/base/Result.hpp"

#include <string>
#include <string_view>

/// What the profile screen and the add-friend search share of a friend request through
/// the chat service: the own chat user name, the duplicate checks against the chat
/// contacts, the request's text and the request itself. Main thread only.
namespace BuddyRequest {

// The signed-in chat user name; "" without a chat service or account.
std::string ownChatName();
// Some contact of that user name is followed (already a friend).
bool didBuddyExist(const std::string& username);
// Some contact of that user name is not followed yet but was asked and has not answered.
bool hasSendBuddyRequest(const std::string& username);
// The request's text: "<own chat name>：<greeting>" (full-width colon) for a greeting
// that is not empty, spaces included; else the localized "friend.somebodyInvite" with
// the own chat name.
std::string applyMessage(const std::string& greeting);
// The localized text of `key` with its "%@" filled by `argument`.
std::string localizedFormat(std::string_view key, const std::string& argument);
// Asks the user for friendship; the chat service answers at once. Without a chat
// service it fails as not signed in.
base::Status send(const std::string& username, const std::string& message);

}  // namespace BuddyRequest
