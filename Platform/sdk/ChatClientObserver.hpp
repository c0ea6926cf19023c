#pragma once

#include <memory>

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"

namespace sdk {

/// What the chat client tells its observers, always on the main thread and never
/// inside the call that caused it. Every event has an empty default, so an observer
/// answers only what it needs.
class ChatClientObserver {
 public:
  virtual ~ChatClientObserver() = default;

  // The same account signed in on another device; this client is signed out.
  virtual void onLoggedInElsewhere() {}
  // The server deleted the account; this client is signed out and forgets it.
  virtual void onAccountRemoved() {}
  virtual void onConnectionChanged(ConnectionState /*state*/) {}
  // Automatic login of the account kept from the last run: starting, then finished;
  // a failure is in `status` (a kChatError... code).
  virtual void onAutoLoginStarting(const AccountInfo& /*account*/, const base::Status& /*status*/) {}
  virtual void onAutoLoginFinished(const AccountInfo& /*account*/, const base::Status& /*status*/) {}
  // The push device token was bound to the signed-in account, or failed to be.
  virtual void onDeviceTokenBound(const base::Status& /*status*/) {}
  virtual void onMessage(const std::shared_ptr<ChatMessage>& /*message*/) {}
};

}  // namespace sdk
