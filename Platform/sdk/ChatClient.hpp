#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/base/ObserverList.hpp"
#include "Platform/sdk/InvocationLog.hpp"
#include "Platform/sdk/ChatBackend.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatTypes.hpp"

namespace sdk {

/// The app's handle on the chat service: the account (sign in, log off, automatic
/// login), groups and, as the messaging side grows, conversations and messages. It
/// talks to the server through one ChatBackend. Completions and observer events run on
/// the main thread on a later turn, never inside the call; each completion exactly
/// once, also when the backend never answers (then with kChatErrorCancelled).
/// Main-thread only.
class ChatClient : public std::enable_shared_from_this<ChatClient> {
 public:
  // The account or group, or the failure (a kChatError... code).
  using AccountCompletion = std::function<void(const base::Result<AccountInfo>& result)>;
  using GroupCompletion = std::function<void(const base::Result<ChatGroup>& result)>;

  // accountFile keeps the signed-in account between runs for automatic login; an
  // empty path keeps nothing.
  static std::shared_ptr<ChatClient> create(std::shared_ptr<ChatBackend> backend, std::filesystem::path accountFile);

  // Observers are held weakly and told in the order added; adding one twice is the
  // same as once; removing one that is not there does nothing. Safe during an event.
  void addObserver(const std::shared_ptr<ChatClientObserver>& observer);
  void removeObserver(const ChatClientObserver* observer);

  // A wrong password or unknown user completes with kChatErrorAuthentication; a
  // sign-in while another is under way with kChatErrorBusy.
  void signIn(const std::string& username, const std::string& password, AccountCompletion completion);
  // Forgets the account here at once (no automatic login next time) whatever the
  // server answers; the completion gets the account signed out, or the server's error
  // (kChatErrorNotLoggedIn when no account was known here).
  void logOff(bool unbindDeviceToken, AccountCompletion completion);
  bool loggedIn() const { return loggedIn_; }
  // The account signed in, or being signed in automatically; nothing after log-off.
  std::optional<AccountInfo> accountInfo() const { return account_; }
  bool autoLoginEnabled() const { return autoLogin_; }
  void setAutoLoginEnabled(bool enabled);
  void enableContactAutoFetch(bool enabled);
  bool contactAutoFetchEnabled() const { return contactAutoFetch_; }

  // With their unread counts; empty until the messaging side keeps conversations.
  std::vector<std::shared_ptr<ChatConversation>> conversationList() const { return conversations_; }

  void createGroup(const std::string& subject, const std::string& description, const std::vector<std::string>& invitees,
                   const std::string& welcomeMessage, ChatGroupStyle style, GroupCompletion completion);

  const InvocationLog& calls() const { return calls_; }

 private:
  friend class ChatService;
  class Sink;
  ChatClient(std::shared_ptr<ChatBackend> backend, std::filesystem::path accountFile);

  // From ChatService: the account kept from the last run, signed in again when
  // automatic login is on (starting and finished events follow on later turns).
  void restoreAndAutoLogin();
  void setDeviceToken(std::string token);

  void finishAutoLogin(const base::Result<ChatSession>& result);
  void bindDeviceTokenIfSignedIn();
  void forgetAccount();
  void saveAccount() const;
  template <class F>
  void notifyLater(F f);

  std::shared_ptr<ChatBackend> backend_;
  std::shared_ptr<Sink> sink_;
  std::filesystem::path accountFile_;
  base::ObserverList<ChatClientObserver> observers_;
  InvocationLog calls_;

  std::optional<AccountInfo> account_;
  std::string token_;
  bool loggedIn_ = false;
  bool autoLogin_ = false;
  bool signInPending_ = false;
  bool contactAutoFetch_ = false;
  std::string deviceToken_;
  std::vector<std::shared_ptr<ChatConversation>> conversations_;
};

}  // namespace sdk
