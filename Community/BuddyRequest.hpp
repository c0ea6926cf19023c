#pragma once

#include "Platform/base/Result.hpp"

#include <functional>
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
// How long a request's outcome waits for the chat server, which answers within moments
// when it is there.
inline constexpr double kSendWaitSeconds = 2;
// Asks the user for friendship. `told` runs once with what the screen says: an error at
// once when the request cannot be taken (no chat service or account, no one to ask), or
// when the chat server refuses it; ok once the server has it, or after kSendWaitSeconds
// without an answer (a server away gets the request once it is back, also after the app
// quit meanwhile). A refusal heard after that shows "friend.sendApplyFail" by itself.
void send(const std::string& username, const std::string& message, std::function<void(const base::Status&)> told);

}  // namespace BuddyRequest
