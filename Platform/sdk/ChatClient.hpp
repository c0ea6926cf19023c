#pragma once

#include "Platform/base/ObserverList.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatBackend.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/sdk/InvocationLog.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class ChatActionQueue;
class ChatStore;

// Characters (code points) of UTF-8 text, as kChatTextLimit counts them.
size_t chatCharacters(std::string_view text);

/// The app's handle on the chat service: the account (sign in, log off, automatic
/// login), conversations and messages, groups, chat rooms and contacts. It talks to the
/// server through one ChatBackend and keeps each signed-in user's data in a store of its
/// own under the storage folder. Completions and observer events run on the main thread
/// on a later turn, never inside the call; each completion exactly once, also when the
/// backend never answers (then with kChatErrorCancelled). Main-thread only, except where
/// a call says otherwise.
class ChatClient : public std::enable_shared_from_this<ChatClient> {
 public:
  // The account or group, or the failure (a kChatError... code).
  using AccountCompletion = std::function<void(const base::Result<AccountInfo>& result)>;
  using GroupCompletion = std::function<void(const base::Result<ChatGroup>& result)>;
  using GroupsCompletion = std::function<void(const base::Result<std::vector<ChatGroup>>& result)>;
  using MessageCompletion = std::function<void(const base::Result<std::shared_ptr<ChatMessage>>& result)>;
  // The room is filled also on kChatErrorAlreadyJoined.
  using RoomCompletion = std::function<void(const ChatRoom& room, const base::Status& status)>;
  using StatusCompletion = std::function<void(const base::Status& status)>;

  // accountFile keeps the signed-in account between runs for automatic login, and the
  // users' chat stores go beside it ("users/<name>"); an empty path keeps nothing (then
  // there are no conversations either).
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
  // The account's password was changed on the server, which no longer takes the old one:
  // the kept sign-in takes `password` at once, so that a launch's automatic login and a
  // reconnect use it whatever comes of the rest, and the chat signs in again with it (after
  // a sign-in under way), trying while the server cannot be reached as a launch does. No
  // account known here: nothing to follow.
  void passwordChanged(const std::string& password);
  bool loggedIn() const { return loggedIn_; }
  // The account signed in, or being signed in automatically; nothing after log-off.
  std::optional<AccountInfo> accountInfo() const { return account_; }
  bool autoLoginEnabled() const { return autoLogin_; }
  void setAutoLoginEnabled(bool enabled);
  void enableContactAutoFetch(bool enabled);
  bool contactAutoFetchEnabled() const { return contactAutoFetch_; }

  // The local store of the account: the old store needs no import here (always Ok);
  // loadStore reads conversations, groups and contacts (done at sign-in as well).
  base::Status importOldStore();
  void loadStore();

  // --- Conversations. Kept per account; empty while no account is known.
  // Every conversation known, also those opened after the last load.
  std::vector<std::shared_ptr<ChatConversation>> conversationList() const { return conversations_; }
  // Brings the conversations up to the store: what changed there since they were read is
  // read again (what this client wrote it took on as it wrote it). `appendToChat` is
  // accepted and changes nothing.
  void loadConversations(bool appendToChat = false);
  // The conversation with the peer; made (and kept) when absent and `create` is set,
  // null otherwise or for an empty peer or with no account.
  std::shared_ptr<ChatConversation> openConversation(const std::string& peer, ChatKind kind, bool create = true);
  void removeConversation(const std::string& peer, bool deleteMessages, bool appendToChat = false);
  void removeConversations(const std::vector<std::string>& peers, bool deleteMessages, bool appendToChat = false);

  // --- Messages.
  // Stores the message as the latest of its conversation and returns it at once;
  // onMessageSent follows on a later turn (delivery state 2, or 3 with the error).
  // Sender, conversation and group sender name are filled in here. A text body over
  // kChatTextLimit characters fails with kChatErrorTooLarge.
  std::shared_ptr<ChatMessage> postMessage(const std::shared_ptr<ChatMessage>& message);
  // Sends a failed or pending message again, the same object.
  std::shared_ptr<ChatMessage> repostMessage(const std::shared_ptr<ChatMessage>& message);
  // Fetch the first file body's thumbnail (image: the image; video: its picture) or the
  // file itself into this account's files folder; the body's path and state change, the
  // store keeps them, onAttachmentState follows, then the completion.
  void fetchThumbnail(const std::shared_ptr<ChatMessage>& message, MessageCompletion completion);
  void fetchAttachment(const std::shared_ptr<ChatMessage>& message, MessageCompletion completion);
  // Tells the sender we read it (once per message). Safe from any thread.
  void acknowledgeRead(const std::shared_ptr<ChatMessage>& message);

  // --- Groups.
  void createGroup(const std::string& subject, const std::string& description, const std::vector<std::string>& invitees,
                   const std::string& welcomeMessage, ChatGroupStyle style, GroupCompletion completion);
  std::vector<ChatGroup> knownGroups() const { return groups_; }
  // The server's list replaces knownGroups; onGroupListUpdated follows.
  void fetchMyGroups(GroupsCompletion completion);
  void disbandGroup(const std::string& groupId, StatusCompletion completion);
  // Answers to requests (and requestBuddy, acceptBuddyRequest, declineBuddyRequest below)
  // are kept in the account's store until the server has them: one given while the server
  // is away goes out when it is back, also after the app quit meanwhile. The status says at
  // once whether it can be taken (an account is known, the arguments); `done`, when given,
  // comes once the server has it, or with its error when it cannot be done there
  // (kChatErrorNotFound: not the account's group, no such request or user), and never
  // while it still waits (an app that quits first sends it in its next run, and only
  // observers hear it end: onActionDone). The same answer given again while one waits
  // goes out once; both are told.
  base::Status acceptJoinApplication(const std::string& groupId, const std::string& groupSubject,
                                     const std::string& applicant, StatusCompletion done = nullptr);
  base::Status declineJoinApplication(const std::string& groupId, const std::string& groupSubject,
                                      const std::string& applicant, const std::string& reason,
                                      StatusCompletion done = nullptr);
  base::Status declineGroupInvitation(const std::string& groupId, const std::string& inviter, const std::string& reason,
                                      StatusCompletion done = nullptr);

  // --- Chat rooms. A second join answers kChatErrorAlreadyJoined with the room.
  void joinChatRoom(const std::string& roomId, RoomCompletion completion);
  void leaveChatRoom(const std::string& roomId, StatusCompletion completion);

  // --- Contacts.
  std::vector<ChatBuddy> contactList() const { return contacts_; }
  // Refused at once without an account, or for an empty or own name. Until the server has
  // it, or refuses it, the user is listed as asked (pending approval).
  base::Status requestBuddy(const std::string& username, const std::string& message, StatusCompletion done = nullptr);
  base::Status acceptBuddyRequest(const std::string& username, StatusCompletion done = nullptr);
  base::Status declineBuddyRequest(const std::string& username, const std::string& reason,
                                   StatusCompletion done = nullptr);

  // The requests and answers of the account still waiting for the server, oldest first.
  std::vector<ChatAction> pendingActions() const;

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
  // Signs in again with the kept sign-in (see passwordChanged).
  void signInWithKept();
  // A password change that came while a sign-in was under way: once it has ended, the chat
  // signs in again with the new password. Whether one did.
  bool followPasswordChange();
  void bindDeviceTokenIfSignedIn();
  void forgetAccount();
  void saveAccount() const;
  void openStore(const std::string& username);
  void closeStore();
  void afterSignIn();
  // Sends what waits unsent (see unsent_).
  void sendUnsent();
  // `message`, ended unsent, goes after the next sign-in (once, whatever ended it again).
  void keepUnsent(const std::shared_ptr<ChatMessage>& message);
  // `again`: the message is stored already (a resend, or unsent from an earlier run). It
  // goes to the backend once the store's commit holds it: a message the peer got is never
  // missing from the sender's history, also when the app dies right after sending it.
  void send(const std::shared_ptr<ChatMessage>& message, bool again);
  // Hands the message to the backend, as the send's number `send` (awaitAnswer's) when
  // that is still waiting for its answer.
  void sendToBackend(const std::shared_ptr<ChatMessage>& message, std::uint64_t send);
  // The message waits for an answer, until its deadline; answers the send's number.
  std::uint64_t awaitAnswer(const std::shared_ptr<ChatMessage>& message);
  // The messages on their way fail at their deadline when still unanswered.
  void scheduleSendDeadline();
  void forgetSend(std::uint64_t send);
  void sendDeadlinesPassed();
  // What became of a message the backend handed over: kept (stored now or before), dropped
  // for good, or a write that failed (it comes again).
  enum class Taken { Kept, Dropped, Failed };
  // Stores a received message; null when it is not stored now (duplicate, deleted,
  // malformed, a failed write), `taken` says which.
  std::shared_ptr<ChatMessage> receive(const std::shared_ptr<ChatMessage>& message, Taken* taken = nullptr);
  // Tells the backend what became of the message that carried `mark` once the store's
  // commit holds it (a kept one's sender may hear so).
  void confirmKept(std::uint64_t mark, Taken taken);
  void fetchFile(const std::shared_ptr<ChatMessage>& message, bool thumbnail, MessageCompletion completion);
  std::shared_ptr<ChatMessage> liveMessage(const ChatMessageKey& key);  // held by the app, or null
  void keepLive(const std::shared_ptr<ChatMessage>& message);
  void unreadChanged();
  // After a write of the client's own to the conversation rows (its ChatStore::Step), which
  // conversations_ took on likewise: whether the rows are still the list as it stands.
  void followConversations(std::uint64_t before, std::uint64_t after, bool failed);
  void setContact(const ChatBuddy& buddy);
  // Drops the pending mark of a friend request the server refused.
  void unmarkAsked(const std::string& username);
  // Keeps the answer and sends it when signed in (see acceptJoinApplication).
  base::Status queueAction(ChatAction action, StatusCompletion done);
  // From the queue: the server took the action or refused it for good.
  void actionEnded(const ChatAction& action, const base::Status& status);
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
  struct PasswordChange {
    std::string username, password;
  };
  std::optional<PasswordChange> passwordChange_;  // see followPasswordChange
  bool contactAutoFetch_ = false;
  std::string deviceToken_;

  std::shared_ptr<ChatStore> store_;
  std::weak_ptr<ChatStore> closingStore_;  // the store of the last log-off, until the backend answered it
  std::string storeUser_;
  std::vector<std::shared_ptr<ChatConversation>> conversations_;
  // The store's conversationsVersion at which its rows are conversations_, in order (a load
  // reads none while it holds); kConversationsUnread when unknown.
  static constexpr std::uint64_t kConversationsUnread = ~std::uint64_t{0};
  std::uint64_t conversationsAt_ = kConversationsUnread;
  std::vector<ChatGroup> groups_;
  std::vector<ChatBuddy> contacts_;
  // Found when the store opened, or ended unsent by the end of a session while it stayed
  // open; sent after the next sign-in.
  std::vector<std::shared_ptr<ChatMessage>> unsent_;
  std::shared_ptr<ChatActionQueue> actions_;  // the account's requests and answers for the server
  struct PendingSend {
    std::shared_ptr<ChatMessage> message;
    double deadline = 0;  // on the run loop's clock
  };
  struct Kept {
    bool told = false;                         // a word to the backend waits for the next commit
    std::uint64_t lostAt = 0;                  // the store's batchesLost when the lists below began
    std::vector<std::uint64_t> kept, dropped;  // ChatMessage::wireMark of each since the last word
  };
  std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();
  static void notKept(ChatBackend* backend, Kept& words);
  std::map<std::uint64_t, PendingSend> pendingSends_;  // by send
  std::map<ChatMessageKey, int> atBackend_;            // sends the backend has not answered yet, by message
  std::set<std::pair<double, std::uint64_t>> sendDeadlines_;
  std::uint64_t sendsMade_ = 0;
  double deadlineTimerDue_ = std::numeric_limits<double>::infinity();
  base::CancelHandle deadlineTimer_;
  // Messages handed to the app whose state may still change (sent, awaiting acks).
  std::map<ChatMessageKey, std::weak_ptr<ChatMessage>> live_;
  size_t liveSweepAt_ = 256;
  std::shared_ptr<std::atomic<bool>> unreadNoticePending_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace sdk
