#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"

namespace sdk {

/// Server-side events for one client's session.
class ChatBackendSink {
 public:
  virtual ~ChatBackendSink() = default;
  virtual void loggedInElsewhere() = 0;
  virtual void accountRemoved() = 0;
  virtual void connectionChanged(ConnectionState state) = 0;
  virtual void messageReceived(std::shared_ptr<ChatMessage> message) = 0;
};

/// A signed-in session: who, and the token that resumes it on the next launch.
struct ChatSession {
  std::string username;
  std::string token;
};

struct ChatGroupRequest {
  std::string subject;
  std::string description;
  std::vector<std::string> invitees;
  std::string welcomeMessage;
  ChatGroupStyle style;
};

/// The chat server as one client sees it: the in-process ChatHub, or a network
/// connection. Replies come on the main thread, at once or later; failures carry a
/// chat-service code (kChatError...) in Error::code. A backend dropped with requests
/// under way may leave them unanswered; the client answers them itself.
class ChatBackend {
 public:
  template <class T>
  using Reply = std::function<void(base::Result<T>)>;

  virtual ~ChatBackend() = default;
  // Where this session's server events go (held weakly).
  virtual void setSink(std::weak_ptr<ChatBackendSink> sink) = 0;
  // Signing in as another user ends the session's previous sign-in.
  virtual void signIn(const std::string& username, const std::string& password, Reply<ChatSession> reply) = 0;
  // Signs in again with the token of an earlier session.
  virtual void resume(const std::string& username, const std::string& token, Reply<ChatSession> reply) = 0;
  virtual void signOut(bool unbindDeviceToken, Reply<base::Ok> reply) = 0;
  virtual void bindDeviceToken(const std::string& token, Reply<base::Ok> reply) = 0;
  virtual void createGroup(const ChatGroupRequest& request, Reply<ChatGroup> reply) = 0;
};

}  // namespace sdk
