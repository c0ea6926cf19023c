#include "Platform/sdk/ChatClient.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatActionQueue.hpp"
#include "Platform/sdk/ChatStore.hpp"
#include "Platform/sdk/PostedOnce.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace sdk {

namespace {

const base::Error kCancelled{kChatErrorCancelled, "the chat client went away before the server answered"};

// How long a message may stay "delivering" before it shows failed with its resend button:
// a stalled or absent server must not leave a spinner for ever. A file's upload gets longer.
constexpr double kChatSendTimeout = 30;
constexpr double kChatFileSendTimeout = 120;

std::int64_t chatNowMs() {
  return static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000.0);
}

// The name of a message's downloaded file, keyed as the message is: an id alone is anyone's
// to reuse (a group's members see every id). The conversation, the sender, the id and the
// occupant id where there is one, each with all but letters and digits written "_XX",
// joined by dots: no two messages' names meet, and none meets the id-only names of files
// fetched before (their messages keep their paths).
std::string chatFileName(const ChatMessageKey& key, bool thumbnail, const std::string& extension) {
  std::string name;
  for (const std::string* part : {&key.peer, &key.sender, &key.messageId, &key.occupant}) {
    if (part == &key.occupant && part->empty()) { break; }
    if (!name.empty()) { name += '.'; }
    for (char c : *part) {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        name += c;
      } else {
        name += fmt::format("_{:02X}", static_cast<unsigned char>(c));
      }
    }
  }
  return name + (thumbnail ? "-thumb" : "") + extension;
}

}  // namespace

/// Server events for the client, which may be gone by then. A client that logged off
/// hears nothing more, even when the server missed the log-off (it failed, or never
/// reached it) and still counts the old session as signed in. Messages need the
/// account's store, which opens as soon as a sign-in starts, so nothing the server
/// sends right after the sign-in is lost.
class ChatClient::Sink : public ChatBackendSink {
 public:
  explicit Sink(std::weak_ptr<ChatClient> client) : client_(std::move(client)) {}

  void loggedInElsewhere() override {
    auto client = signedInClient();
    if (!client) { return; }
    client->loggedIn_ = false;
    client->notifyLater([](ChatClientObserver& o) { o.onLoggedInElsewhere(); });
  }
  void accountRemoved() override {
    auto client = signedInClient();
    if (!client) { return; }
    client->forgetAccount();
    client->notifyLater([](ChatClientObserver& o) { o.onAccountRemoved(); });
  }
  void connectionChanged(ConnectionState state) override {
    if (auto client = signedInClient()) {
      // Answers a server out of reach refused go now (a backend that reconnects by
      // itself has kept them).
      if (state == ConnectionState::Connected && client->loggedIn_) { client->actions_->sendAll(); }
      client->notifyLater([state](ChatClientObserver& o) { o.onConnectionChanged(state); });
    }
  }
  void messageReceived(std::shared_ptr<ChatMessage> message) override {
    auto client = client_.lock();
    if (!client || !message) { return; }
    // Without a store nothing can be kept: taken as it came, or the server would hand it
    // out again and again.
    if (!client->store_) { return client->confirmKept(message->wireMark, Taken::Dropped); }
    const ChatBody* body = message->firstBody();
    if (body && body->kind == ChatBodyKind::Command) {
      client->notifyLater([message](ChatClientObserver& o) { o.onCommandMessage(message); });
      client->confirmKept(message->wireMark, Taken::Kept);
      return;
    }
    Taken taken = Taken::Dropped;
    auto kept = client->receive(message, &taken);
    client->confirmKept(message->wireMark, taken);
    if (!kept) { return; }
    client->notifyLater([kept](ChatClientObserver& o) { o.onMessage(kept); });
    client->unreadChanged();
  }
  void offlineMessagesReceived(std::vector<std::shared_ptr<ChatMessage>> messages) override {
    auto client = client_.lock();
    if (!client) { return; }
    std::vector<std::shared_ptr<ChatMessage>> kept;
    if (client->store_) { client->store_->handOutBegins(); }
    for (const auto& message : messages) {
      if (!message) { continue; }
      const ChatBody* body = message->firstBody();
      if (!client->store_ || (body && body->kind == ChatBodyKind::Command)) {
        client->confirmKept(message->wireMark, Taken::Dropped);
        continue;
      }
      Taken taken = Taken::Dropped;
      auto stored = client->receive(message, &taken);
      client->confirmKept(message->wireMark, taken);
      if (stored) { kept.push_back(std::move(stored)); }
    }
    if (!client->store_) { return; }
    client->store_->handOutEnded();
    client->notifyLater([kept](ChatClientObserver& o) {
      o.onOfflineMessagesStarting();
      o.onOfflineMessages(kept);
      o.onOfflineMessagesFinished(kept);
    });
    if (!kept.empty()) { client->unreadChanged(); }
  }
  void deliveryAcked(const std::string& messageId, const std::string& peer, const base::Status& status) override {
    auto client = storeClient();
    if (!client) { return; }
    // The stored row is marked in place, also for a message sent in an earlier run; a
    // message the app holds is marked too. Only a message of ours to that peer.
    if (!client->store_->markDeliveryAcked(messageId, status.ok(), client->storeUser_, peer)) { return; }
    if (auto message = client->liveMessage({messageId, client->storeUser_, peer})) {
      if (status.ok()) {
        message->isDeliveryAcked = true;
      } else {
        message->deliveryState = ChatDeliveryState::Failure;
      }
    }
    client->notifyLater([messageId, peer, status](ChatClientObserver& o) { o.onDeliveryAck(messageId, peer, status); });
  }
  void whenKept(const std::function<void()>& event, std::function<void()> task) override {
    auto client = client_.lock();
    auto store = client ? client->store_ : nullptr;
    if (!store) {
      event();
      return task();
    }
    // Counted before the event's first write: a write of it that fails may roll back those
    // before it, and counts that then. A failed write says nothing: the event comes again.
    const std::uint64_t lost = store->batchesLost();
    const std::uint64_t failed = store->writesFailed();
    event();
    if (store->writesFailed() != failed) { return; }
    store->afterCommit([task = std::move(task), store, lost] {
      if (store->batchesLost() == lost) { task(); }
    });
  }
  void readAcked(const ChatReceipt& receipt) override {
    auto client = storeClient();
    if (!client) { return; }
    // Only a stored 1:1 message of ours to the reader is marked: anyone can send a marker
    // for any id, and a group's members see every id.
    if (!client->store_->markReadAcked(receipt.messageId, client->storeUser_, receipt.from)) { return; }
    if (auto message = client->liveMessage({receipt.messageId, client->storeUser_, receipt.from})) {
      if (message->kind == ChatKind::Single) { message->isReadAcked = true; }
    }
    client->notifyLater([receipt](ChatClientObserver& o) { o.onReadAck(receipt); });
  }
  void buddyRequested(const std::string& username, const std::string& message) override {
    if (auto client = storeClient()) {
      if (client->actions_->answerWaits({}, username)) { return; }
      client->notifyLater([username, message](ChatClientObserver& o) { o.onBuddyRequest(username, message); });
    }
  }
  void buddyAccepted(const std::string& username) override {
    auto client = storeClient();
    if (!client) { return; }
    client->setContact(ChatBuddy{username, 1, false});
    client->notifyLater([username](ChatClientObserver& o) { o.onBuddyAccepted(username); });
  }
  void joinApplied(const std::string& groupId, const std::string& groupName, const std::string& applicant,
                   const std::string& reason) override {
    if (auto client = storeClient()) {
      if (client->actions_->answerWaits(groupId, applicant)) { return; }
      client->notifyLater(
          [=](ChatClientObserver& o) { o.onJoinApplication(groupId, groupName, applicant, reason, base::Ok{}); });
    }
  }
  void joinRefused(const std::string& sender, const std::string& groupName, const std::string& reason) override {
    if (auto client = storeClient()) {
      client->notifyLater([=](ChatClientObserver& o) { o.onJoinRefused(sender, groupName, reason, base::Ok{}); });
    }
  }
  void invitationAccepted(const ChatGroup& group) override {
    if (auto client = storeClient()) {
      client->notifyLater([group](ChatClientObserver& o) { o.onInvitationAccepted(group, base::Ok{}); });
    }
  }
  void groupLeft(const ChatGroup& group, int reason) override {
    auto client = storeClient();
    if (!client) { return; }
    std::erase_if(client->groups_, [&](const ChatGroup& g) { return g.groupId == group.groupId; });
    client->store_->saveGroups(client->groups_);
    client->notifyLater([group, reason](ChatClientObserver& o) { o.onGroupLeft(group, reason, base::Ok{}); });
  }
  void groupResumePoint(const std::string& groupId, const GroupResumePoint& point) override {
    if (auto client = storeClient()) { client->store_->saveGroupResumePoint(groupId, point); }
  }
  void groupUpdated(const ChatGroup& group) override {
    auto client = storeClient();
    if (!client) { return; }
    auto known = std::find_if(client->groups_.begin(), client->groups_.end(),
                              [&](const ChatGroup& g) { return g.groupId == group.groupId; });
    if (known != client->groups_.end()) {
      *known = group;
    } else {
      client->groups_.push_back(group);  // joined by invitation
    }
    client->store_->saveGroups(client->groups_);
    client->notifyLater([group](ChatClientObserver& o) { o.onGroupUpdated(group, base::Ok{}); });
  }
  void roomMemberJoined(const ChatRoom& room, const std::string& username) override {
    if (auto client = storeClient()) {
      client->notifyLater([=](ChatClientObserver& o) { o.onRoomMemberJoined(room, username); });
    }
  }
  void roomMemberLeft(const ChatRoom& room, const std::string& username) override {
    if (auto client = storeClient()) {
      client->notifyLater([=](ChatClientObserver& o) { o.onRoomMemberLeft(room, username); });
    }
  }
  void kickedFromRoom(const ChatRoom& room, int reason) override {
    if (auto client = storeClient()) {
      client->notifyLater([=](ChatClientObserver& o) { o.onKickedFromRoom(room, reason); });
    }
  }

 private:
  std::shared_ptr<ChatClient> signedInClient() const {
    auto client = client_.lock();
    return client && client->account_ ? client : nullptr;
  }
  std::shared_ptr<ChatClient> storeClient() const {
    auto client = client_.lock();
    return client && client->store_ ? client : nullptr;
  }
  std::weak_ptr<ChatClient> client_;
};

ChatClient::ChatClient(std::shared_ptr<ChatBackend> backend, std::filesystem::path accountFile)
    : backend_(std::move(backend)), accountFile_(std::move(accountFile)) {}

std::shared_ptr<ChatClient> ChatClient::create(std::shared_ptr<ChatBackend> backend,
                                               std::filesystem::path accountFile) {
  std::shared_ptr<ChatClient> client(new ChatClient(std::move(backend), std::move(accountFile)));
  client->sink_ = std::make_shared<Sink>(client);
  client->backend_->setSink(client->sink_);
  std::weak_ptr<ChatClient> weak = client;
  client->actions_ = ChatActionQueue::create(
      [weak](const ChatAction& action, std::function<void(const base::Result<base::Ok>&)> reply) {
        auto self = weak.lock();
        if (!self) { return; }
        self->backend_->perform(
            action, postedOnce<base::Result<base::Ok>>(std::move(reply), base::Result<base::Ok>(kCancelled)));
      },
      [weak](const ChatAction& action, const base::Status& status) {
        if (auto self = weak.lock()) { self->actionEnded(action, status); }
      });
  return client;
}

void ChatClient::addObserver(const std::shared_ptr<ChatClientObserver>& observer) {
  base::assertMainThread();
  calls_.record("addObserver");
  observers_.add(observer);
}

void ChatClient::removeObserver(const ChatClientObserver* observer) {
  base::assertMainThread();
  calls_.record("removeObserver");
  observers_.remove(observer);
}

void ChatClient::signIn(const std::string& username, const std::string& password, AccountCompletion completion) {
  base::assertMainThread();
  calls_.record("signIn", base::Value::dictionary({{"username", username}, {"password", password}}));
  if (signInPending_) {
    base::RunLoop::main().post([completion] {
      if (completion) { completion(base::Error{kChatErrorBusy, "a sign-in is already under way"}); }
    });
    return;
  }
  signInPending_ = true;
  // The store opens now so that what the server sends right after the sign-in has a place.
  auto previousUser = storeUser_;
  openStore(username);
  auto handle = [weak = weak_from_this(), completion, previousUser](const base::Result<ChatSession>& result) {
    if (auto self = weak.lock()) {
      self->signInPending_ = false;
      if (result.ok()) {
        self->account_ = AccountInfo{result.value().username};
        self->token_ = result.value().token;
        self->loggedIn_ = true;
        self->saveAccount();
        self->openStore(result.value().username);
        self->afterSignIn();
        self->bindDeviceTokenIfSignedIn();
      } else if (self->account_ && !previousUser.empty()) {
        self->openStore(previousUser);
      } else {
        self->closeStore();
      }
      self->followPasswordChange();
    }
    if (!completion) { return; }
    completion(result.ok() ? base::Result<AccountInfo>(AccountInfo{result.value().username})
                           : base::Result<AccountInfo>(result.error()));
  };
  backend_->signIn(username, password,
                   postedOnce<base::Result<ChatSession>>(std::move(handle), base::Result<ChatSession>(kCancelled)));
}

void ChatClient::logOff(bool unbindDeviceToken, AccountCompletion completion) {
  base::assertMainThread();
  calls_.record("logOff", base::Value::dictionary({{"unbindDeviceToken", unbindDeviceToken}}));
  // Local state goes whatever the server says: a user who logged out must not be
  // signed in again automatically on the next launch. The account's store stays open for
  // the backend's answer, which comes after those of the sends it ended: each is written
  // down there (see sendToBackend).
  auto signedOut = account_;
  auto closing = store_;
  if (closing) { closingStore_ = closing; }
  forgetAccount();
  auto handle = [completion, signedOut, closing](const base::Result<base::Ok>& result) {
    if (!completion) { return; }
    if (!result.ok()) { return completion(result.error()); }
    // No account was known here: not signed in, rather than a success without an account.
    completion(signedOut ? base::Result<AccountInfo>(*signedOut)
                         : base::Result<AccountInfo>(base::Error{kChatErrorNotLoggedIn, "not signed in"}));
  };
  backend_->signOut(unbindDeviceToken,
                    postedOnce<base::Result<base::Ok>>(std::move(handle), base::Result<base::Ok>(kCancelled)));
}

void ChatClient::passwordChanged(const std::string& password) {
  base::assertMainThread();
  calls_.record("passwordChanged");
  if (!account_) { return; }
  token_ = password;  // the resume token of a server whose kept sign-in is the password
  saveAccount();
  if (signInPending_) {
    passwordChange_ = PasswordChange{account_->username, password};
    return;
  }
  signInWithKept();
}

bool ChatClient::followPasswordChange() {
  auto changed = std::exchange(passwordChange_, std::nullopt);
  if (!changed || !account_ || account_->username != changed->username) { return false; }
  token_ = changed->password;
  saveAccount();
  signInWithKept();
  return true;
}

void ChatClient::signInWithKept() {
  signInPending_ = true;
  const std::string username = account_->username;
  auto handle = [weak = weak_from_this(), username](const base::Result<ChatSession>& result) {
    auto self = weak.lock();
    if (!self) { return; }
    self->signInPending_ = false;
    if (!self->account_ || self->account_->username != username) { return; }  // logged off meanwhile
    if (self->followPasswordChange()) { return; }
    if (!result.ok()) {
      // Refused (the password changed again elsewhere): the kept sign-in stays, and the next
      // launch's automatic login says what the server makes of it.
      self->loggedIn_ = false;
      return;
    }
    self->token_ = result.value().token;
    self->loggedIn_ = true;
    self->saveAccount();
    self->afterSignIn();
    self->bindDeviceTokenIfSignedIn();
  };
  backend_->resume(username, token_,
                   postedOnce<base::Result<ChatSession>>(std::move(handle), base::Result<ChatSession>(kCancelled)));
}

void ChatClient::setAutoLoginEnabled(bool enabled) {
  base::assertMainThread();
  calls_.record("setAutoLoginEnabled", base::Value::dictionary({{"enabled", enabled}}));
  autoLogin_ = enabled;
  saveAccount();
}

void ChatClient::enableContactAutoFetch(bool enabled) {
  base::assertMainThread();
  calls_.record("enableContactAutoFetch", base::Value::dictionary({{"enabled", enabled}}));
  contactAutoFetch_ = enabled;
}

void ChatClient::createGroup(const std::string& subject, const std::string& description,
                             const std::vector<std::string>& invitees, const std::string& welcomeMessage,
                             ChatGroupStyle style, GroupCompletion completion) {
  base::assertMainThread();
  auto inviteeList = base::Value::array();
  for (const auto& invitee : invitees) { inviteeList.append(invitee); }
  calls_.record("createGroup", base::Value::dictionary({{"subject", subject},
                                                        {"description", description},
                                                        {"invitees", inviteeList},
                                                        {"welcomeMessage", welcomeMessage},
                                                        {"style", style.style}}));
  auto handle = [weak = weak_from_this(), completion](const base::Result<ChatGroup>& result) {
    auto self = weak.lock();
    if (self && result.ok() && self->store_) {
      self->groups_.push_back(result.value());
      self->store_->saveGroups(self->groups_);
    }
    if (completion) { completion(result); }
  };
  backend_->createGroup(ChatGroupRequest{subject, description, invitees, welcomeMessage, style},
                        postedOnce<base::Result<ChatGroup>>(std::move(handle), base::Result<ChatGroup>(kCancelled)));
}

void ChatClient::restoreAndAutoLogin() {
  if (accountFile_.empty()) { return; }
  auto bytes = base::Files::readFile(accountFile_);
  if (!bytes.ok()) { return; }  // first run
  auto saved = base::Value::parseJson(bytes.value());
  if (!saved.ok() || !saved.value().isDictionary()) { return; }  // damaged: start signed out
  const auto& kept = saved.value();
  autoLogin_ = kept["autoLogin"].boolValue();
  std::string username = kept["username"].text();
  std::string token = kept["token"].text();
  if (!autoLogin_ || username.empty() || token.empty()) { return; }

  // The account is known at once, so the app can load what belongs to it while the
  // login runs.
  account_ = AccountInfo{username};
  token_ = token;
  signInPending_ = true;
  openStore(username);
  base::RunLoop::main().post([weak = weak_from_this(), username, token] {
    auto self = weak.lock();
    if (!self) { return; }
    if (!self->account_ || self->account_->username != username) {
      self->signInPending_ = false;  // logged off before the login started
      return;
    }
    auto keep = self;
    self->observers_.notify([&](ChatClientObserver& o) { o.onAutoLoginStarting(AccountInfo{username}, base::Ok{}); });
    auto handle = [weak](const base::Result<ChatSession>& result) {
      if (auto self = weak.lock()) { self->finishAutoLogin(result); }
    };
    self->backend_->resume(
        username, token,
        postedOnce<base::Result<ChatSession>>(std::move(handle), base::Result<ChatSession>(kCancelled)));
  });
}

void ChatClient::finishAutoLogin(const base::Result<ChatSession>& result) {
  auto keep = shared_from_this();
  signInPending_ = false;
  if (!account_) { return; }  // logged off meanwhile: the answer no longer matters
  AccountInfo info = *account_;
  // Refused the old password after a change: the new one decides.
  if (!result.ok() && followPasswordChange()) { return; }
  if (result.ok()) {
    token_ = result.value().token;
    loggedIn_ = true;
    saveAccount();
    afterSignIn();
    observers_.notify([&](ChatClientObserver& o) { o.onAutoLoginFinished(info, base::Ok{}); });
    bindDeviceTokenIfSignedIn();
    followPasswordChange();
    return;
  }
  int code = result.error().code;
  if (code == kChatErrorAuthentication || code == kChatErrorAccountRemoved) { forgetAccount(); }
  base::Status failed = result.error();
  observers_.notify([&](ChatClientObserver& o) { o.onAutoLoginFinished(info, failed); });
}

void ChatClient::setDeviceToken(std::string token) {
  deviceToken_ = std::move(token);
  bindDeviceTokenIfSignedIn();
}

void ChatClient::bindDeviceTokenIfSignedIn() {
  if (!loggedIn_ || deviceToken_.empty()) { return; }
  auto handle = [weak = weak_from_this()](const base::Result<base::Ok>& result) {
    auto self = weak.lock();
    if (!self) { return; }
    auto keep = self;
    self->observers_.notify([&](ChatClientObserver& o) { o.onDeviceTokenBound(result); });
  };
  backend_->bindDeviceToken(deviceToken_,
                            postedOnce<base::Result<base::Ok>>(std::move(handle), base::Result<base::Ok>(kCancelled)));
}

void ChatClient::forgetAccount() {
  closeStore();
  account_.reset();
  token_.clear();
  passwordChange_.reset();
  loggedIn_ = false;
  autoLogin_ = false;
  saveAccount();
}

void ChatClient::saveAccount() const {
  if (accountFile_.empty()) { return; }
  auto kept = base::Value::dictionary({{"autoLogin", autoLogin_}});
  if (account_) {
    kept.set("username", account_->username);
    kept.set("token", token_);
  }
  // A failed write only costs the automatic login of the next launch.
  (void)base::Files::writeAtomically(accountFile_, kept.toJson());
}

// ---- The account's store.

void ChatClient::openStore(const std::string& username) {
  if (accountFile_.empty() || username.empty()) { return; }
  if (store_ && storeUser_ == username) { return; }
  closeStore();
  // A user name becomes a folder name: keep it to one path component.
  std::string folder;
  for (char c : username) { folder += (c == '/' || c == '\\' || c == '\0') ? '_' : c; }
  if (folder == "." || folder == "..") { folder = "_" + folder; }
  auto opened = ChatStore::open(accountFile_.parent_path() / "users" / folder, username);
  if (!opened.ok()) { return; }  // no store: the account works, messaging keeps nothing
  store_ = opened.value();
  storeUser_ = username;
  // What an earlier run posted and never got out; sent again once signed in.
  unsent_ = store_->takeUnsent(username);
  actions_->open(store_);
  loadStore();
  // Before the sign-in goes out: groups are entered asking for what the room said after
  // what was kept from it.
  std::vector<std::string> groups;
  for (const auto& conversation : conversations_) {
    if (conversation->kind() == ChatKind::Group) { groups.push_back(conversation->peer()); }
  }
  backend_->setGroupResumePoints(store_->groupResumePoints(username, groups));
}

void ChatClient::closeStore() {
  unsent_.clear();
  actions_->close();
  store_.reset();
  storeUser_.clear();
  conversations_.clear();
  conversationsAt_ = kConversationsUnread;
  groups_.clear();
  contacts_.clear();
  live_.clear();
}

base::Status ChatClient::importOldStore() {
  base::assertMainThread();
  calls_.record("importOldStore");
  return base::Ok{};
}

void ChatClient::loadStore() {
  base::assertMainThread();
  if (!store_) { return; }
  loadConversations();
  groups_ = store_->groups();
  contacts_ = store_->contacts();
}

void ChatClient::afterSignIn() {
  sendUnsent();
  actions_->sendAll();
  if (!contactAutoFetch_ || !store_) { return; }
  backend_->fetchContacts(postedOnce<base::Result<std::vector<ChatBuddy>>>(
      [weak = weak_from_this()](const base::Result<std::vector<ChatBuddy>>& result) {
        auto self = weak.lock();
        if (!self || !result.ok() || !self->store_) { return; }
        self->contacts_ = result.value();
        self->store_->saveContacts(self->contacts_);
      },
      base::Result<std::vector<ChatBuddy>>(kCancelled)));
}

void ChatClient::sendUnsent() {
  // In the order they were posted, each once: one the user sent again meanwhile, or
  // deleted, is no longer pending.
  for (const auto& kept : std::exchange(unsent_, {})) {
    auto message = liveMessage(kept->key());
    if (!message) { message = store_ ? store_->message(kept->key()) : nullptr; }
    if (!message || message->deliveryState != ChatDeliveryState::Pending) { continue; }
    send(message, /*again=*/true);
  }
}

void ChatClient::keepUnsent(const std::shared_ptr<ChatMessage>& message) {
  const auto key = message->key();
  const bool known =
      std::any_of(unsent_.begin(), unsent_.end(), [&](const auto& waiting) { return waiting->key() == key; });
  if (!known) { unsent_.push_back(message); }
}

void ChatClient::setContact(const ChatBuddy& buddy) {
  auto it = std::find_if(contacts_.begin(), contacts_.end(),
                         [&](const ChatBuddy& c) { return c.username == buddy.username; });
  if (it == contacts_.end()) {
    contacts_.push_back(buddy);
  } else {
    *it = buddy;
  }
  if (store_) { store_->saveContacts(contacts_); }
}

void ChatClient::unreadChanged() {
  // Runs on any thread (a conversation marked read on the chat screen's queue); the
  // changes made before the event runs make one event.
  if (unreadNoticePending_->exchange(true)) { return; }
  base::RunLoop::main().postFromAnyThread([weak = weak_from_this(), pending = unreadNoticePending_] {
    pending->store(false);
    auto self = weak.lock();
    if (!self) { return; }
    auto keep = self;
    self->observers_.notify([](ChatClientObserver& o) { o.onUnreadCountChanged(); });
  });
}

// ---- Conversations.

void ChatClient::loadConversations(bool appendToChat) {
  base::assertMainThread();
  calls_.record("loadConversations", base::Value::dictionary({{"appendToChat", appendToChat}}));
  if (!store_) { return; }
  if (conversationsAt_ != kConversationsUnread && conversationsAt_ == store_->conversationsVersion()) {
    // The rows are the list as it stands (every change since the last read was made here).
    for (const auto& c : conversations_) { c->reload(); }
    return;
  }
  std::uint64_t version = 0;
  auto rows = store_->conversations(&version);
  std::vector<std::shared_ptr<ChatConversation>> loaded;
  // Found by peer in one pass: a long list would otherwise be searched once per row.
  std::unordered_map<std::string_view, std::shared_ptr<ChatConversation>> live;
  live.reserve(conversations_.size());
  for (const auto& c : conversations_) { live.emplace(c->peer(), c); }
  for (auto& row : rows) {
    if (auto existing = live.find(row.peer); existing != live.end()) {
      existing->second->reload();
      loaded.push_back(existing->second);
      continue;
    }
    auto weak = weak_from_this();
    loaded.push_back(ChatConversation::create(
        row.peer, row.kind, store_,
        [weak] {
          if (auto self = weak.lock()) { self->unreadChanged(); }
        },
        std::move(row.extras)));
  }
  conversations_ = std::move(loaded);
  conversationsAt_ = version;
}

void ChatClient::followConversations(std::uint64_t before, std::uint64_t after, bool failed) {
  const bool same = conversationsAt_ != kConversationsUnread && conversationsAt_ == before && !failed;
  conversationsAt_ = same ? after : kConversationsUnread;
}

std::shared_ptr<ChatConversation> ChatClient::openConversation(const std::string& peer, ChatKind kind, bool create) {
  base::assertMainThread();
  for (const auto& c : conversations_) {
    if (c->peer() == peer) { return c; }
  }
  if (!create || peer.empty() || !store_) { return nullptr; }
  // Not among the rows when the list is theirs: the store appends it, as the list does below.
  ChatStore::Step step;
  if (!store_->saveConversation({peer, kind, {}}, &step)) { step.failed = true; }
  followConversations(step.before, step.after, step.failed);
  // Called on any thread by a conversation; the weak client makes it safe after log-off.
  auto conversation = ChatConversation::create(peer, kind, store_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) { self->unreadChanged(); }
  });
  conversations_.push_back(conversation);
  return conversation;
}

void ChatClient::removeConversation(const std::string& peer, bool deleteMessages, bool appendToChat) {
  removeConversations({peer}, deleteMessages, appendToChat);
}

void ChatClient::removeConversations(const std::vector<std::string>& peers, bool deleteMessages, bool appendToChat) {
  base::assertMainThread();
  auto list = base::Value::array();
  for (const auto& peer : peers) { list.append(peer); }
  calls_.record(
      "removeConversations",
      base::Value::dictionary({{"peers", list}, {"deleteMessages", deleteMessages}, {"appendToChat", appendToChat}}));
  if (!store_) { return; }
  bool unreadGone = false;
  for (const auto& peer : peers) {
    auto it =
        std::find_if(conversations_.begin(), conversations_.end(), [&](const auto& c) { return c->peer() == peer; });
    if (it != conversations_.end()) {
      unreadGone = unreadGone || (*it)->unreadMessagesCount() > 0;
      conversations_.erase(it);
    }
    // Among the rows exactly when in the list, when the list is theirs.
    ChatStore::Step step;
    store_->removeConversation(peer, deleteMessages, &step);
    followConversations(step.before, step.after, step.failed);
  }
  if (unreadGone) { unreadChanged(); }
}

// ---- Messages.

// Per-message calls are not written to the call log: it would grow with the history.
std::shared_ptr<ChatMessage> ChatClient::postMessage(const std::shared_ptr<ChatMessage>& message) {
  base::assertMainThread();
  if (!message) { return nullptr; }
  if (message->messageId.empty()) { message->messageId = newChatMessageId(); }
  if (message->conversationId.empty()) { message->conversationId = message->to; }
  if (message->timestamp == 0) {
    message->timestamp = static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000.0);
  }
  message->from = storeUser_;
  message->isRead = true;
  if (message->kind != ChatKind::Single) { message->groupSenderName = storeUser_; }
  send(message, /*again=*/false);
  return message;
}

std::shared_ptr<ChatMessage> ChatClient::repostMessage(const std::shared_ptr<ChatMessage>& message) {
  base::assertMainThread();
  if (!message) { return nullptr; }
  send(message, /*again=*/true);
  return message;
}

size_t chatCharacters(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void ChatClient::send(const std::shared_ptr<ChatMessage>& message, bool again) {
  // A text the server would refuse fails here, before it could end the connection.
  bool tooLong = std::any_of(message->bodies.begin(), message->bodies.end(), [](const ChatBody& b) {
    return b.kind == ChatBodyKind::Text && chatCharacters(b.text) > kChatTextLimit;
  });
  bool canSend = store_ && account_ && !message->to.empty() && !tooLong;
  // Stored once: on its way when it can be sent, else failed.
  message->deliveryState = canSend ? ChatDeliveryState::Delivering : ChatDeliveryState::Failure;
  bool kept = false;
  std::uint64_t lost = 0;
  if (store_) {
    message->store = store_;
    // The ext is serialised once, for the store and later the wire.
    if (!message->ext.isMissing()) { message->extJson = message->ext.toJson(); }
    // A new message is a new row, which the conversation can take on without reading the
    // store; a message with an id stored already replaces that row.
    ChatStore::Step step;
    // Counted before the write that holds the row: a later write of the batch (a new
    // conversation's row) that fails may roll it back, and counts that then.
    lost = store_->batchesLost();
    const bool inserted = !again && store_->insertMessage(*message, &step);
    if (!inserted) { lost = store_->batchesLost(); }  // the row is written anew below, from here
    kept = inserted || store_->saveMessage(*message);
    if (auto conversation = openConversation(message->conversationId, message->kind)) {
      // A message sent again keeps its time and its place in the store: the latest is the
      // store's, which a message of the same time stored after it stays.
      if (inserted) {
        conversation->noteInserted(message, step.before, step.after);
      } else if (again) {
        conversation->reload();
      } else {
        conversation->setLatestMessage(message);
      }
    }
    kept = kept && store_->batchesLost() == lost;
  }
  base::Status status = !store_ || !account_  ? base::Error{kChatErrorNotLoggedIn, "not signed in"}
                        : tooLong             ? base::Error{kChatErrorTooLarge, "the text is too long to send"}
                        : message->to.empty() ? base::Error{kChatErrorInvalidArgument, "a message needs a receiver"}
                        : !kept               ? base::Error{kChatErrorFile, "the message could not be kept"}
                                              : base::Status(base::Ok{});
  // Set for this send only: the app may change the ext of the message it holds.
  std::string extJson = std::exchange(message->extJson, {});
  if (!status.ok()) {
    message->deliveryState = ChatDeliveryState::Failure;
    notifyLater([message, status](ChatClientObserver& o) { o.onMessageSent(message, status); });
    return;
  }
  // Its time-out runs from now; the wire waits for the commit that holds the row (the
  // burst's one commit, behind the turn's work), and goes only while this send still waits.
  const std::uint64_t send = awaitAnswer(message);
  store_->afterCommit([weak = weak_from_this(), message, send, again, extJson = std::move(extJson), lost]() mutable {
    auto self = weak.lock();
    if (!self || !self->pendingSends_.contains(send)) { return; }
    if (!self->store_ || self->store_ != message->store.lock()) { return; }  // another account's now
    if (self->store_->batchesLost() != lost) {
      // An error rolled the batch back, this row with it: failed, as a write that failed.
      self->forgetSend(send);
      message->deliveryState = ChatDeliveryState::Failure;
      base::Status status = base::Error{kChatErrorFile, "the message could not be kept"};
      auto keep = self;
      self->observers_.notify([&](ChatClientObserver& o) { o.onMessageSent(message, status); });
      return;
    }
    // The server may still hold an earlier send, unanswered (a stall past the time-out): its
    // answer decides again, rather than a second copy on the wire.
    if (again && self->atBackend_.contains(message->key())) { return; }
    message->extJson = std::move(extJson);  // the ext as stored
    self->sendToBackend(message, send);
  });
}

std::uint64_t ChatClient::awaitAnswer(const std::shared_ptr<ChatMessage>& message) {
  keepLive(message);
  bool hasFile = std::any_of(message->bodies.begin(), message->bodies.end(), [](const auto& b) { return b.hasFile(); });
  const std::uint64_t send = ++sendsMade_;
  const double deadline = base::Clock::current().now() + (hasFile ? kChatFileSendTimeout : kChatSendTimeout);
  pendingSends_[send] = PendingSend{message, deadline};
  sendDeadlines_.insert({deadline, send});
  scheduleSendDeadline();
  return send;
}

void ChatClient::sendToBackend(const std::shared_ptr<ChatMessage>& message, std::uint64_t send) {
  // Whichever comes first, the server's answer or the time-out, decides; an answer that
  // the message got through still counts after the time-out (the peer has it).
  const ChatMessageKey key = message->key();
  ++atBackend_[key];
  auto handle = [weak = weak_from_this(), message, send, key](const base::Result<ChatSendReceipt>& result) {
    auto self = weak.lock();
    if (self) {
      self->forgetSend(send);
      if (auto it = self->atBackend_.find(key); it != self->atBackend_.end() && --it->second <= 0) {
        self->atBackend_.erase(it);
      }
    }
    bool late = message->deliveryState != ChatDeliveryState::Delivering;
    if (late && (!result.ok() || message->deliveryState == ChatDeliveryState::Delivered)) { return; }
    base::Status status = base::Ok{};
    bool uploaded = false;  // the bodies gained their addresses: the whole row is written
    if (result.ok()) {
      message->deliveryState = ChatDeliveryState::Delivered;
      const auto& sent = result.value();
      for (size_t i = 0; i < message->bodies.size(); ++i) {
        if (i < sent.remotePaths.size() && !sent.remotePaths[i].empty()) {
          message->bodies[i].remotePath = sent.remotePaths[i];
          uploaded = true;
        }
        if (i < sent.thumbnailRemotePaths.size() && !sent.thumbnailRemotePaths[i].empty()) {
          message->bodies[i].thumbnailRemotePath = sent.thumbnailRemotePaths[i];
          uploaded = true;
        }
      }
    } else {
      message->deliveryState = ChatDeliveryState::Failure;
      status = result.error();
    }
    if (!self) { return; }
    // The account's store, or the one its log-off is closing. A send whose session ended
    // before it left (kChatErrorNotLoggedIn: a log-off, a sign-in elsewhere, a new sign-in)
    // stays unsent there and goes at the account's next sign-in, once; one that may have
    // reached the server shows failed, never sent twice.
    auto store = message->store.lock();
    const bool closing = store && store != self->store_ && store == self->closingStore_.lock();
    const bool unsent = !result.ok() && result.error().code == kChatErrorNotLoggedIn;
    if (unsent && store && store == self->store_) {
      // The store stays open (the session ended here without a log-off): the message waits
      // for the next sign-in there, shown with its resend mark meanwhile.
      message->deliveryState = ChatDeliveryState::Pending;
      store->setDeliveryState(key, message->deliveryState);
      self->keepUnsent(message);
    } else if (store && (store == self->store_ || (closing && !unsent))) {
      if (uploaded) {
        store->saveMessage(*message);
      } else {
        store->setDeliveryState(key, message->deliveryState);
      }
    }
    auto keep = self;
    self->observers_.notify([&](ChatClientObserver& o) { o.onMessageSent(message, status); });
  };
  backend_->sendMessage(*message, postedOnce<base::Result<ChatSendReceipt>>(std::move(handle),
                                                                            base::Result<ChatSendReceipt>(kCancelled)));
  message->extJson.clear();
}

// One timer for every message on its way, at the earliest deadline: a burst of sends
// leaves no task per message behind it (each holding its message) for the time-out's
// length after it was answered.
void ChatClient::scheduleSendDeadline() {
  if (sendDeadlines_.empty()) { return; }
  const double first = sendDeadlines_.begin()->first;
  if (deadlineTimerDue_ <= first) { return; }  // one comes first already
  deadlineTimer_.cancel();
  deadlineTimerDue_ = first;
  deadlineTimer_ =
      base::RunLoop::main().postDelayed(std::max(0.0, first - base::Clock::current().now()), [weak = weak_from_this()] {
        if (auto self = weak.lock()) { self->sendDeadlinesPassed(); }
      });
}

void ChatClient::forgetSend(std::uint64_t send) {
  auto it = pendingSends_.find(send);
  if (it == pendingSends_.end()) { return; }
  sendDeadlines_.erase({it->second.deadline, send});
  pendingSends_.erase(it);
}

void ChatClient::sendDeadlinesPassed() {
  auto keep = shared_from_this();
  deadlineTimerDue_ = std::numeric_limits<double>::infinity();
  const double now = base::Clock::current().now();
  while (!sendDeadlines_.empty() && sendDeadlines_.begin()->first <= now) {
    auto send = sendDeadlines_.begin()->second;
    auto message = pendingSends_[send].message;
    forgetSend(send);
    if (!message || message->deliveryState != ChatDeliveryState::Delivering) { continue; }
    message->deliveryState = ChatDeliveryState::Failure;
    if (store_ && store_ == message->store.lock()) { store_->setDeliveryState(message->key(), message->deliveryState); }
    base::Status status = base::Error{kChatErrorNetwork, "the server did not take the message in time"};
    observers_.notify([&](ChatClientObserver& o) { o.onMessageSent(message, status); });
  }
  scheduleSendDeadline();
}

std::shared_ptr<ChatMessage> ChatClient::receive(const std::shared_ptr<ChatMessage>& incoming, Taken* taken) {
  if (taken) { *taken = Taken::Dropped; }
  if (!store_ || incoming->from.empty()) { return nullptr; }
  auto message = std::make_shared<ChatMessage>(*incoming);  // ours now: the sender's object stays theirs
  message->ext = incoming->ext.deepCopy();                  // collections are shared by reference
  // A client may send without an id: the message is kept under one of ours.
  if (message->messageId.empty()) { message->messageId = newChatMessageId(); }
  // The conversation is ours to name: the sender for a single chat, else the group or room.
  message->conversationId = message->kind == ChatKind::Single ? message->from : message->to;
  if (message->conversationId.empty() || message->conversationId == storeUser_) { return nullptr; }
  // A peer's clock that runs ahead, by minutes or more, would show a time still to come and
  // keep the message last after later ones: it is dated by its arrival here. Not before the
  // conversation's latest, though: this device's clock may have gone back since that came.
  auto arrived = chatNowMs();
  if (message->timestamp <= 0 || message->timestamp > arrived) {
    auto conversation = openConversation(message->conversationId, message->kind, /*create=*/false);
    auto latest = conversation ? conversation->latestMessage() : nullptr;
    message->timestamp = latest ? std::max(arrived, std::min(message->timestamp, latest->timestamp)) : arrived;
  }
  if (message->kind != ChatKind::Single && !message->occupantId.empty() && !chatSenderIsAccount(message->from)) {
    // Said under an occupant id this device has kept a message of, with its account: that
    // account's, also where nothing else names it now (the member has left the room).
    if (auto account = store_->occupantAccount(message->conversationId, message->occupantId)) {
      message->from = message->groupSenderName = *account;
    }
  }
  // The person's own, said from another device or before this one: read, and sent.
  message->isRead = message->from == storeUser_;
  message->isReadAcked = false;
  message->deliveryState = ChatDeliveryState::Delivered;
  for (auto& body : message->bodies) {
    // Paths on the sender's device mean nothing here.
    body.localPath.clear();
    body.thumbnailPath.clear();
    body.attachmentState = body.hasFile() ? AttachmentState::Pending : AttachmentState::Done;
    body.thumbnailState = body.hasFile() ? AttachmentState::Pending : AttachmentState::Done;
  }
  message->store = store_;
  auto known = openConversation(message->conversationId, message->kind, /*create=*/false);
  ChatStore::Step step;
  // Counted before the message's row: a new conversation's row that fails after it may roll
  // the batch back, the message with it.
  const std::uint64_t lost = store_->batchesLost();
  bool stored = store_->insertMessage(*message, &step);  // the ext as it came, when it came as text
  if (!step.keptAs.empty()) { message->messageId = step.keptAs; }
  message->extJson.clear();
  message->wireMark = 0;
  if (!stored) {
    // A duplicate, or deleted here before: kept as far as the sender goes. A write that failed
    // is not: it comes again.
    if (taken) { *taken = step.failed ? Taken::Failed : Taken::Kept; }
    return nullptr;
  }
  auto conversation = known ? known : openConversation(message->conversationId, message->kind);
  if (store_->batchesLost() != lost) {
    if (taken) { *taken = Taken::Failed; }  // not on disk: it comes again
    return nullptr;
  }
  if (taken) { *taken = Taken::Kept; }
  if (conversation) {
    conversation->noteInserted(message, step.before, step.after);  // one made from the store has it already
  }
  keepLive(message);
  return message;
}

void ChatClient::confirmKept(std::uint64_t mark, Taken taken) {
  if (mark == 0) { return; }
  // A write that failed leaves the message open: the backend hands it out again (now, where
  // it can read it again; else with the next connection).
  if (taken == Taken::Failed) {
    if (backend_) { backend_->messagesNotKept({mark}); }
    return;
  }
  // Once the store has it on disk: a message the app would lose with a crash before the
  // commit comes again instead, and its sender hears nothing of it before. One word to the
  // backend per commit; what a batch the store lost held is not in it.
  std::weak_ptr<ChatStore> store = store_;
  auto lost = [store] {
    auto live = store.lock();
    return live ? live->batchesLost() : 0;
  };
  if (kept_->lostAt != lost()) {
    notKept(backend_.get(), *kept_);
    kept_->lostAt = lost();
  }
  (taken == Taken::Kept ? kept_->kept : kept_->dropped).push_back(mark);
  if (kept_->told) { return; }
  kept_->told = true;
  auto tell = [backend = std::weak_ptr<ChatBackend>(backend_), kept = kept_, lost] {
    kept->told = false;
    auto live = backend.lock();
    if (!live) { return; }
    if (kept->lostAt != lost()) { return notKept(live.get(), *kept); }
    auto words = std::pair{std::exchange(kept->kept, {}), std::exchange(kept->dropped, {})};
    live->messagesKept(std::move(words.first), std::move(words.second));
  };
  if (store_) { return store_->afterCommit(std::move(tell)); }
  tell();
}

void ChatClient::notKept(ChatBackend* backend, Kept& words) {
  // The batch that held them was lost: open again, as a failed write leaves them.
  std::vector<std::uint64_t> marks = std::exchange(words.kept, {});
  for (auto mark : std::exchange(words.dropped, {})) { marks.push_back(mark); }
  if (!marks.empty() && backend) { backend->messagesNotKept(std::move(marks)); }
}

void ChatClient::keepLive(const std::shared_ptr<ChatMessage>& message) {
  // Entries whose message the app has let go are dropped now and then, so the map stays
  // the size of what the app holds.
  if (live_.size() >= liveSweepAt_) {
    std::erase_if(live_, [](const auto& entry) { return entry.second.expired(); });
    liveSweepAt_ = std::max<size_t>(256, live_.size() * 2);
  }
  live_[message->key()] = message;
}

std::shared_ptr<ChatMessage> ChatClient::liveMessage(const ChatMessageKey& key) {
  auto it = live_.find(key);
  if (it == live_.end()) { return nullptr; }
  if (auto message = it->second.lock()) { return message; }
  live_.erase(it);
  return nullptr;
}

void ChatClient::fetchThumbnail(const std::shared_ptr<ChatMessage>& message, MessageCompletion completion) {
  fetchFile(message, /*thumbnail=*/true, std::move(completion));
}

void ChatClient::fetchAttachment(const std::shared_ptr<ChatMessage>& message, MessageCompletion completion) {
  fetchFile(message, /*thumbnail=*/false, std::move(completion));
}

void ChatClient::fetchFile(const std::shared_ptr<ChatMessage>& message, bool thumbnail, MessageCompletion completion) {
  base::assertMainThread();
  auto finish = [this, message, completion](const base::Status& status) {
    notifyLater([message, status](ChatClientObserver& o) { o.onAttachmentState(message, status); });
    base::RunLoop::main().post([message, status, completion] {
      if (!completion) { return; }
      if (status.ok()) { return completion(message); }
      completion(status.error());
    });
  };
  if (!message) {
    base::RunLoop::main().post([completion] {
      if (completion) { completion(base::Error{kChatErrorInvalidArgument, "no message"}); }
    });
    return;
  }
  auto body =
      std::find_if(message->bodies.begin(), message->bodies.end(), [](const ChatBody& b) { return b.hasFile(); });
  if (!store_) { return finish(base::Error{kChatErrorNotLoggedIn, "not signed in"}); }
  if (body == message->bodies.end()) {
    return finish(base::Error{kChatErrorInvalidArgument, "the message has no file"});
  }
  size_t index = static_cast<size_t>(body - message->bodies.begin());
  std::string remote = thumbnail && !body->thumbnailRemotePath.empty() ? body->thumbnailRemotePath : body->remotePath;
  if (remote.empty()) { return finish(base::Error{kChatErrorNotFound, "the file has no address"}); }
  auto extension = std::filesystem::path(body->displayName).extension().string();
  if (extension.size() > 8) { extension.clear(); }
  auto destination = (store_->filesDir() / chatFileName(message->key(), thumbnail, extension)).string();
  (thumbnail ? body->thumbnailState : body->attachmentState) = AttachmentState::Downloading;
  auto handle = [weak = weak_from_this(), message, index, thumbnail, destination,
                 finish](const base::Result<base::Ok>& result) {
    auto self = weak.lock();
    if (index < message->bodies.size()) {
      auto& b = message->bodies[index];
      auto& state = thumbnail ? b.thumbnailState : b.attachmentState;
      state = result.ok() ? AttachmentState::Done : AttachmentState::Failed;
      if (result.ok()) { (thumbnail ? b.thumbnailPath : b.localPath) = destination; }
      // The image itself is its own thumbnail: one fetch serves both.
      if (result.ok() && b.kind == ChatBodyKind::Image && b.thumbnailRemotePath == b.remotePath) {
        b.thumbnailPath = b.localPath = destination;
        b.thumbnailState = b.attachmentState = AttachmentState::Done;
      }
    }
    if (!self) { return; }
    if (self->store_ && self->store_->hasMessage(message->key())) { self->store_->saveMessage(*message); }
    if (result.ok()) {
      self->notifyLater([message](ChatClientObserver& o) { o.onAttachmentProgress(message, 1.0); });
    }
    base::Status status = result.ok() ? base::Status(base::Ok{}) : base::Status(result.error());
    finish(status);
  };
  // The name is this message's alone, and a download never replaces a file: one there is
  // this message's, fetched whole before.
  std::error_code ec;
  if (std::filesystem::is_regular_file(destination, ec)) { return handle(base::Ok{}); }
  backend_->download(remote, destination,
                     postedOnce<base::Result<base::Ok>>(std::move(handle), base::Result<base::Ok>(kCancelled)));
}

void ChatClient::acknowledgeRead(const std::shared_ptr<ChatMessage>& message) {
  if (!message) { return; }
  if (!base::isMainThread()) {
    base::RunLoop::main().postFromAnyThread([weak = weak_from_this(), message] {
      if (auto self = weak.lock()) { self->acknowledgeRead(message); }
    });
    return;
  }
  if (!store_ || message->from == storeUser_) { return; }
  auto stored = store_->message(message->key());
  if (!stored || stored->isReadAcked) {
    message->isReadAcked = message->isReadAcked || (stored && stored->isReadAcked);
    return;
  }
  message->isReadAcked = true;
  stored->isReadAcked = true;
  store_->markReadAckSent(stored->key());
  (void)backend_->sendReadAck(*stored);  // best effort: a lost read mark only leaves "unread" on the other side
}

// ---- Groups and rooms.

void ChatClient::fetchMyGroups(GroupsCompletion completion) {
  base::assertMainThread();
  calls_.record("fetchMyGroups");
  backend_->fetchMyGroups(postedOnce<base::Result<std::vector<ChatGroup>>>(
      [weak = weak_from_this(), completion](const base::Result<std::vector<ChatGroup>>& result) {
        auto self = weak.lock();
        if (self && result.ok() && self->store_) {
          self->groups_ = result.value();
          self->store_->saveGroups(self->groups_);
          auto keep = self;
          auto groups = self->groups_;
          self->observers_.notify([&](ChatClientObserver& o) { o.onGroupListUpdated(groups); });
        }
        if (completion) { completion(result); }
      },
      base::Result<std::vector<ChatGroup>>(kCancelled)));
}

void ChatClient::disbandGroup(const std::string& groupId, StatusCompletion completion) {
  base::assertMainThread();
  calls_.record("disbandGroup", base::Value::dictionary({{"groupId", groupId}}));
  backend_->disbandGroup(groupId, postedOnce<base::Result<base::Ok>>(
                                      [weak = weak_from_this(), groupId, completion](const base::Result<base::Ok>& r) {
                                        auto self = weak.lock();
                                        if (self && r.ok() && self->store_) {
                                          std::erase_if(self->groups_,
                                                        [&](const ChatGroup& g) { return g.groupId == groupId; });
                                          self->store_->saveGroups(self->groups_);
                                        }
                                        if (completion) { completion(r); }
                                      },
                                      base::Result<base::Ok>(kCancelled)));
}

base::Status ChatClient::acceptJoinApplication(const std::string& groupId, const std::string& groupSubject,
                                               const std::string& applicant, StatusCompletion done) {
  base::assertMainThread();
  calls_.record("acceptJoinApplication",
                base::Value::dictionary({{"groupId", groupId}, {"subject", groupSubject}, {"applicant", applicant}}));
  if (groupId.empty() || applicant.empty()) { return base::Error{kChatErrorInvalidArgument, "group and applicant"}; }
  return queueAction(ChatAction{ChatAction::Kind::AcceptJoin, groupId, applicant, {}}, std::move(done));
}

base::Status ChatClient::declineJoinApplication(const std::string& groupId, const std::string& groupSubject,
                                                const std::string& applicant, const std::string& reason,
                                                StatusCompletion done) {
  base::assertMainThread();
  calls_.record("declineJoinApplication",
                base::Value::dictionary(
                    {{"groupId", groupId}, {"subject", groupSubject}, {"applicant", applicant}, {"reason", reason}}));
  if (groupId.empty() || applicant.empty()) { return base::Error{kChatErrorInvalidArgument, "group and applicant"}; }
  return queueAction(ChatAction{ChatAction::Kind::DeclineJoin, groupId, applicant, reason}, std::move(done));
}

base::Status ChatClient::declineGroupInvitation(const std::string& groupId, const std::string& inviter,
                                                const std::string& reason, StatusCompletion done) {
  base::assertMainThread();
  calls_.record("declineGroupInvitation",
                base::Value::dictionary({{"groupId", groupId}, {"inviter", inviter}, {"reason", reason}}));
  if (groupId.empty()) { return base::Error{kChatErrorInvalidArgument, "no group"}; }
  return queueAction(ChatAction{ChatAction::Kind::DeclineInvitation, groupId, inviter, reason}, std::move(done));
}

base::Status ChatClient::queueAction(ChatAction action, StatusCompletion done) {
  // Kept for the account known here, also while the server is away: it goes after the
  // next sign-in. Without a store (nothing kept on this device) only for this run.
  if (!account_) { return base::Error{kChatErrorNotLoggedIn, "not signed in"}; }
  return actions_->add(std::move(action), std::move(done), /*sendNow=*/loggedIn_);
}

void ChatClient::actionEnded(const ChatAction& action, const base::Status& status) {
  auto keep = shared_from_this();
  if (action.kind == ChatAction::Kind::RequestBuddy && !status.ok()) { unmarkAsked(action.user); }
  observers_.notify([&](ChatClientObserver& o) { o.onActionDone(action, status); });
}

std::vector<ChatAction> ChatClient::pendingActions() const {
  base::assertMainThread();
  return actions_->pending();
}

void ChatClient::joinChatRoom(const std::string& roomId, RoomCompletion completion) {
  base::assertMainThread();
  calls_.record("joinChatRoom", base::Value::dictionary({{"roomId", roomId}}));
  backend_->joinChatRoom(roomId, postedOnce<base::Result<ChatRoom>>(
                                     [roomId, completion](const base::Result<ChatRoom>& result) {
                                       if (!completion) { return; }
                                       if (result.ok()) { return completion(result.value(), base::Ok{}); }
                                       completion(ChatRoom{roomId, {}}, result.error());
                                     },
                                     base::Result<ChatRoom>(kCancelled)));
}

void ChatClient::leaveChatRoom(const std::string& roomId, StatusCompletion completion) {
  base::assertMainThread();
  calls_.record("leaveChatRoom", base::Value::dictionary({{"roomId", roomId}}));
  backend_->leaveChatRoom(roomId, postedOnce<base::Result<base::Ok>>(
                                      [completion](const base::Result<base::Ok>& result) {
                                        if (completion) { completion(result); }
                                      },
                                      base::Result<base::Ok>(kCancelled)));
}

// ---- Contacts.

base::Status ChatClient::requestBuddy(const std::string& username, const std::string& message, StatusCompletion done) {
  base::assertMainThread();
  calls_.record("requestBuddy", base::Value::dictionary({{"username", username}, {"message", message}}));
  if (!account_) { return base::Error{kChatErrorNotLoggedIn, "not signed in"}; }
  if (username.empty() || username == account_->username) {
    return base::Error{kChatErrorInvalidArgument, "no one to ask"};
  }
  auto status = queueAction(ChatAction{ChatAction::Kind::RequestBuddy, {}, username, message}, std::move(done));
  if (status.ok()) {
    auto known =
        std::find_if(contacts_.begin(), contacts_.end(), [&](const ChatBuddy& c) { return c.username == username; });
    if (known == contacts_.end() || known->followState == 0) { setContact(ChatBuddy{username, 0, true}); }
  }
  return status;
}

void ChatClient::unmarkAsked(const std::string& username) {
  // Only the mark the request set: an answer heard meanwhile stands.
  const auto before = contacts_.size();
  std::erase(contacts_, ChatBuddy{username, 0, true});
  if (store_ && contacts_.size() != before) { store_->saveContacts(contacts_); }
}

base::Status ChatClient::acceptBuddyRequest(const std::string& username, StatusCompletion done) {
  base::assertMainThread();
  calls_.record("acceptBuddyRequest", base::Value::dictionary({{"username", username}}));
  if (username.empty()) { return base::Error{kChatErrorInvalidArgument, "no one to accept"}; }
  auto status = queueAction(ChatAction{ChatAction::Kind::AcceptBuddy, {}, username, {}}, std::move(done));
  if (status.ok()) { setContact(ChatBuddy{username, 1, false}); }
  return status;
}

base::Status ChatClient::declineBuddyRequest(const std::string& username, const std::string& reason,
                                             StatusCompletion done) {
  base::assertMainThread();
  calls_.record("declineBuddyRequest", base::Value::dictionary({{"username", username}, {"reason", reason}}));
  if (username.empty()) { return base::Error{kChatErrorInvalidArgument, "no one to decline"}; }
  return queueAction(ChatAction{ChatAction::Kind::DeclineBuddy, {}, username, reason}, std::move(done));
}

template <class F>
void ChatClient::notifyLater(F f) {
  base::RunLoop::main().post([weak = weak_from_this(), f = std::move(f)] {
    auto self = weak.lock();
    if (!self) { return; }
    auto keep = self;  // an observer may drop the last other reference
    self->observers_.notify(f);
  });
}

}  // namespace sdk
