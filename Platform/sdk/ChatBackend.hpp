#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

/// Server-side events for one client's session, on the main thread.
class ChatBackendSink {
 public:
  virtual ~ChatBackendSink() = default;
  virtual void loggedInElsewhere() = 0;
  virtual void accountRemoved() = 0;
  virtual void connectionChanged(ConnectionState state) = 0;
  // A message for this account: files as remote addresses only.
  virtual void messageReceived(std::shared_ptr<ChatMessage> message) = 0;
  // What the server kept while this account was away, in one batch after sign-in
  // (also when empty).
  virtual void offlineMessagesReceived(std::vector<std::shared_ptr<ChatMessage>> /*messages*/) {}
  // The peer's device got our message (error: the server could not hand it over).
  virtual void deliveryAcked(const std::string& /*messageId*/, const std::string& /*peer*/,
                             const base::Status& /*status*/) {}
  virtual void readAcked(const ChatReceipt& /*receipt*/) {}
  virtual void buddyRequested(const std::string& /*username*/, const std::string& /*message*/) {}
  virtual void buddyAccepted(const std::string& /*username*/) {}
  virtual void joinApplied(const std::string& /*groupId*/, const std::string& /*groupName*/,
                           const std::string& /*applicant*/, const std::string& /*reason*/) {}
  virtual void joinRefused(const std::string& /*sender*/, const std::string& /*groupName*/,
                           const std::string& /*reason*/) {}
  virtual void invitationAccepted(const ChatGroup& /*group*/) {}
  // reason 1: removed by the owner; 2: the group was disbanded.
  virtual void groupLeft(const ChatGroup& /*group*/, int /*reason*/) {}
  // A group changed, or the account joined one (an invitation taken): known from now on.
  virtual void groupUpdated(const ChatGroup& /*group*/) {}
  virtual void roomMemberJoined(const ChatRoom& /*room*/, const std::string& /*username*/) {}
  virtual void roomMemberLeft(const ChatRoom& /*room*/, const std::string& /*username*/) {}
  virtual void kickedFromRoom(const ChatRoom& /*room*/, int /*reason*/) {}
  // A group entered for the first time (made here, or an invitation taken): it picks up
  // from `point` at the next entry, also after a restart, until a message of it is kept.
  virtual void groupResumePoint(const std::string& /*groupId*/, const GroupResumePoint& /*point*/) {}
  // Runs `event` (calls to this sink), then `task` once what it changed is kept (on disk):
  // at once here. A write of the event that failed, or that the store lost with its batch,
  // runs no task.
  virtual void whenKept(const std::function<void()>& event, std::function<void()> task) {
    event();
    task();
  }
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

/// What the server says about a message it took: the server's time stamp and the
/// bodies' remote addresses (in body order; empty for bodies without a file).
struct ChatSendReceipt {
  std::int64_t timestamp = 0;
  std::vector<std::string> remotePaths;
  std::vector<std::string> thumbnailRemotePaths;
};

/// The chat server as one client sees it: the in-process ChatHub, or XMPP over the
/// network. Calls and replies are on the main thread; replies come at once or later;
/// failures carry a chat-service code (kChatError...) in Error::code. A backend dropped
/// with requests under way may leave them unanswered; the client answers them itself.
/// Calls answered with a Status are the ones the app treats as answered at once: they
/// check what they can here and send without waiting.
class ChatBackend {
 public:
  template <class T>
  using Reply = std::function<void(base::Result<T>)>;

  virtual ~ChatBackend() = default;
  // Where this session's server events go (held weakly).
  virtual void setSink(std::weak_ptr<ChatBackendSink> sink) = 0;
  // True while a request is out on the network with its reply still to come (automation
  // waits on it; a backend that answers through the run loop alone has none).
  virtual bool hasWorkInFlight() const { return false; }
  // Signing in as another user ends the session's previous sign-in. A server that cannot
  // be reached answers kChatErrorNetwork.
  virtual void signIn(const std::string& username, const std::string& password, Reply<ChatSession> reply) = 0;
  // Signs in again with the token of an earlier session, or with the account's password
  // (what a password change leaves the kept sign-in; an XMPP server's token is the password
  // itself). While the server cannot be reached it keeps trying, as a dropped connection
  // does, and answers once in or refused.
  virtual void resume(const std::string& username, const std::string& token, Reply<ChatSession> reply) = 0;
  virtual void signOut(bool unbindDeviceToken, Reply<base::Ok> reply) = 0;
  virtual void bindDeviceToken(const std::string& token, Reply<base::Ok> reply) = 0;
  virtual void createGroup(const ChatGroupRequest& request, Reply<ChatGroup> reply) = 0;

  // Sends the message; its file bodies name local files, which the backend uploads.
  virtual void sendMessage(const ChatMessage& message, Reply<ChatSendReceipt> reply) = 0;
  // Tells the sender that this account read the message.
  virtual base::Status sendReadAck(const ChatMessage& message) = 0;
  // The app's word on what it was handed (ChatMessage::wireMark; the events it writes down
  // carry one too, see ChatBackendSink::whenKept): those in `kept` it keeps (stored now or
  // before, on disk by now), those in `dropped` it never will. A mark in neither is still
  // open (the store failed to write it). A backend whose server hands out again what a
  // client has not acknowledged acknowledges only a run of stanzas all settled, so what the
  // app never kept (it died first, or the write failed) comes again; one whose senders ask
  // to hear that a message arrived tells them now, and only of those kept.
  virtual void messagesKept(std::vector<std::uint64_t> /*kept*/, std::vector<std::uint64_t> /*dropped*/) {}
  // Those the app failed to write (or that the store lost with their batch): still open. A
  // backend that can read them again from the server does so now.
  virtual void messagesNotKept(std::vector<std::uint64_t> /*marks*/) {}
  // Fetches a file the server holds into `destination` (written whole or not at all).
  virtual void download(const std::string& remotePath, const std::string& destination, Reply<base::Ok> reply) = 0;

  // Where each group kept on this device picks up again, before a sign-in: a backend whose
  // groups are rooms asks for what the room said after that (the hub keeps offline group
  // messages itself and needs none).
  virtual void setGroupResumePoints(std::map<std::string, GroupResumePoint> /*points*/) {}
  virtual void fetchMyGroups(Reply<std::vector<ChatGroup>> reply) = 0;
  virtual void disbandGroup(const std::string& groupId, Reply<base::Ok> reply) = 0;
  // Answered once the server has the action. An error the action cannot be done (not the
  // account's group, no such request or user); kChatErrorNotLoggedIn (signed out) and
  // kChatErrorNetwork (the server cannot be reached) leave it to be tried again. A backend
  // that reconnects by itself holds the action until the connection is back.
  virtual void perform(const ChatAction& action, Reply<base::Ok> reply) = 0;
  // Already in the room: the error kChatErrorAlreadyJoined.
  virtual void joinChatRoom(const std::string& roomId, Reply<ChatRoom> reply) = 0;
  virtual void leaveChatRoom(const std::string& roomId, Reply<base::Ok> reply) = 0;

  virtual void fetchContacts(Reply<std::vector<ChatBuddy>> reply) = 0;
};

}  // namespace sdk
