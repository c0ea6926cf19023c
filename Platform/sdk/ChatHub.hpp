#pragma once

#include "Platform/sdk/ChatBackend.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sdk {

/// The chat server inside the process: accounts, sessions, groups, rooms, contacts,
/// files and offline messages shared by every client connected to it (one test can run
/// several devices). Tests and the run mode fill it, inject failures and raise
/// server-side events. It answers at once (acknowledgements from other devices on a
/// later turn); the clients make the answers asynchronous. Main-thread only.
class ChatHub : public std::enable_shared_from_this<ChatHub> {
 public:
  enum class Operation {
    SignIn,
    Resume,
    SignOut,
    BindDeviceToken,
    CreateGroup,
    SendMessage,
    DeliveryAck,  // the receiver's acknowledgement comes back as an error
    Download,     // thumbnails and attachments
    JoinChatRoom,
    RequestBuddy,
  };

  struct Group {
    ChatGroup group;
    std::string owner;
    std::string description;
    std::vector<std::string> members;  // the owner first, then the invitees that have accounts
    std::string welcomeMessage;
    int style = 0;
  };

  static std::shared_ptr<ChatHub> create();

  // A new session for one client; it lives as long as the client keeps it.
  std::shared_ptr<ChatBackend> connect();

  // Adds an account, or gives an existing one a new password: a sign-in kept with the old
  // one resumes no more (the sessions signed in stay).
  void addAccount(const std::string& username, const std::string& password);
  bool hasAccount(const std::string& username) const;
  // Deletes the account: its sessions hear account-removed and are signed out.
  void removeAccount(const std::string& username);
  // Another device signs in as the user: its sessions here hear logged-in-elsewhere
  // and are signed out, and their resume tokens stop working.
  void signInElsewhere(const std::string& username);
  // An unreachable server fails every request with kChatErrorNetwork but a resume, which
  // waits and goes on once the server is back; signed-in sessions hear each change as
  // connection-changed.
  void setReachable(bool reachable);
  // A stalled server keeps its connections but answers no send: each waits, unanswered
  // and undelivered, until the server wakes and takes them in the order sent.
  void setStalled(bool stalled);
  // The next request of that operation fails with this error (several queue up). A
  // friend request's failure is its answer, as an action's (see ChatBackend::perform).
  void failNext(Operation operation, base::Error error);
  // Hands the message to the signed-in sessions of its receiver: the user `to`, or
  // every member of the group or room `to` but the sender; a receiver with no session
  // gets it with the offline batch of the next sign-in. Answers how many sessions got it.
  size_t deliver(const std::shared_ptr<ChatMessage>& message);
  // Server-side events on demand, for the user's signed-in sessions.
  void sendOfflineBatch(const std::string& username, std::vector<std::shared_ptr<ChatMessage>> messages);
  void applyToJoin(const std::string& groupId, const std::string& applicant, const std::string& reason);
  void refuseJoin(const std::string& applicant, const std::string& groupId, const std::string& reason);
  void acceptInvitation(const std::string& groupId, const std::string& invitee);
  void kickFromRoom(const std::string& roomId, const std::string& username);
  // A user (who need not have a session here) joins or leaves a room; members hear it.
  void enterRoom(const std::string& roomId, const std::string& username);
  void exitRoom(const std::string& roomId, const std::string& username);

  // How many live sessions are signed in as the user.
  size_t signedInSessions(const std::string& username) const;
  // The push token bound to the account; empty when none.
  std::string deviceToken(const std::string& username) const;
  const std::vector<Group>& groups() const { return groups_; }
  std::vector<std::string> roomMembers(const std::string& roomId) const;
  // Stores a file as if uploaded and answers its address (tests of hostile addresses).
  std::string putFile(std::string bytes);

 private:
  class Session;
  struct Account {
    std::string password;
    std::string token;  // resumes the latest sign-in
    std::string deviceToken;
    std::map<std::string, ChatBuddy> contacts;
    std::set<std::string> requestsFrom;  // friend requests waiting for this account's answer
    std::vector<std::shared_ptr<ChatMessage>> offline;
  };
  ChatHub() = default;
  std::vector<std::shared_ptr<Session>> sessionsOf(const std::string& username) const;
  // An injected failure, or the unreachable server's, for this request.
  std::optional<base::Error> failureFor(Operation operation);
  base::Result<ChatSession> startSession(Session& session, const std::string& username, bool newToken = true);
  std::vector<std::string> receiversOf(const ChatMessage& message) const;
  Group* findGroup(const std::string& groupId);
  template <class F>
  void tell(const std::string& username, F f) const;

  std::map<std::string, Account> accounts_;
  std::vector<std::weak_ptr<Session>> sessions_;
  std::vector<Group> groups_;
  std::map<std::string, std::vector<std::string>> rooms_;
  std::map<std::string, std::string> files_;
  std::map<Operation, std::deque<base::Error>> failures_;
  bool reachable_ = true;
  bool stalled_ = false;
  std::vector<std::function<void()>> stalledSends_;
  std::uint64_t nextToken_ = 1;
  std::uint64_t nextGroupId_ = 1;
  std::uint64_t nextFile_ = 1;
};

}  // namespace sdk
