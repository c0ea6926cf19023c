#include "Platform/sdk/ChatHub.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "Platform/base/RunLoop.hpp"

namespace sdk {

namespace {


}  // namespace

/// One client's connection to the hub.
class ChatHub::Session : public ChatBackend {
 public:
  explicit Session(std::weak_ptr<ChatHub> hub) : hub_(std::move(hub)) {}

  void setSink(std::weak_ptr<ChatBackendSink> sink) override { sink_ = std::move(sink); }

  void signIn(const std::string& username, const std::string& password, Reply<ChatSession> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::SignIn)) { return reply(*failure); }
    auto account = hub->accounts_.find(username);
    if (account == hub->accounts_.end() || account->second.password != password) {
      return reply(base::Error{kChatErrorAuthentication, "wrong user name or password"});
    }
    reply(hub->startSession(*this, username));
  }

  void resume(const std::string& username, const std::string& token, Reply<ChatSession> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::Resume)) { return reply(*failure); }
    auto account = hub->accounts_.find(username);
    if (account == hub->accounts_.end()) {
      return reply(base::Error{kChatErrorAccountRemoved, "the account no longer exists"});
    }
    if (token.empty() || account->second.token != token) {
      return reply(base::Error{kChatErrorAuthentication, "the saved login is no longer valid"});
    }
    username_ = username;
    reply(ChatSession{username, token});
  }

  void signOut(bool unbindDeviceToken, Reply<base::Ok> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::SignOut)) { return reply(*failure); }
    if (username_.empty()) { return reply(base::Error{kChatErrorNotLoggedIn, "not signed in"}); }
    auto account = hub->accounts_.find(username_);
    if (unbindDeviceToken && account != hub->accounts_.end()) { account->second.deviceToken.clear(); }
    username_.clear();
    reply(base::Ok{});
  }

  void bindDeviceToken(const std::string& token, Reply<base::Ok> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::BindDeviceToken)) { return reply(*failure); }
    auto account = hub->accounts_.find(username_);
    if (username_.empty() || account == hub->accounts_.end()) {
      return reply(base::Error{kChatErrorNotLoggedIn, "not signed in"});
    }
    account->second.deviceToken = token;
    reply(base::Ok{});
  }

  void createGroup(const ChatGroupRequest& request, Reply<ChatGroup> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::CreateGroup)) { return reply(*failure); }
    if (username_.empty()) { return reply(base::Error{kChatErrorNotLoggedIn, "not signed in"}); }
    if (request.subject.empty()) { return reply(base::Error{kChatErrorInvalidArgument, "a group needs a subject"}); }
    Group group;
    group.group = ChatGroup{fmt::format("{}", 1420000000000ULL + hub->nextGroupId_++), request.subject, false};
    group.owner = username_;
    group.description = request.description;
    group.members.push_back(username_);
    for (const auto& invitee : request.invitees) {
      bool known = hub->accounts_.contains(invitee);
      bool listed = std::find(group.members.begin(), group.members.end(), invitee) != group.members.end();
      if (known && !listed) { group.members.push_back(invitee); }
    }
    group.welcomeMessage = request.welcomeMessage;
    group.style = request.style.style;
    hub->groups_.push_back(group);
    reply(group.group);
  }

  const std::string& username() const { return username_; }
  void setUsername(std::string username) { username_ = std::move(username); }
  std::shared_ptr<ChatBackendSink> sink() const { return sink_.lock(); }

 private:
  static base::Error gone() { return base::Error{kChatErrorNetwork, "the chat server is gone"}; }
  std::weak_ptr<ChatHub> hub_;
  std::weak_ptr<ChatBackendSink> sink_;
  std::string username_;
};

std::shared_ptr<ChatHub> ChatHub::create() { return std::shared_ptr<ChatHub>(new ChatHub()); }

std::shared_ptr<ChatBackend> ChatHub::connect() {
  base::assertMainThread();
  auto session = std::make_shared<Session>(weak_from_this());
  std::erase_if(sessions_, [](const auto& s) { return s.expired(); });
  sessions_.push_back(session);
  return session;
}

void ChatHub::addAccount(const std::string& username, const std::string& password) {
  accounts_[username].password = password;
}

bool ChatHub::hasAccount(const std::string& username) const { return accounts_.contains(username); }

void ChatHub::removeAccount(const std::string& username) {
  if (accounts_.erase(username) == 0) { return; }
  for (const auto& session : sessionsOf(username)) {
    session->setUsername({});
    if (auto sink = session->sink()) { sink->accountRemoved(); }
  }
}

void ChatHub::signInElsewhere(const std::string& username) {
  auto account = accounts_.find(username);
  if (account == accounts_.end()) { return; }
  account->second.token = fmt::format("token-{}", nextToken_++);
  for (const auto& session : sessionsOf(username)) {
    session->setUsername({});
    if (auto sink = session->sink()) { sink->loggedInElsewhere(); }
  }
}

void ChatHub::setReachable(bool reachable) {
  if (reachable_ == reachable) { return; }
  reachable_ = reachable;
  for (const auto& weak : sessions_) {
    auto session = weak.lock();
    if (!session || session->username().empty()) { continue; }
    if (auto sink = session->sink()) {
      sink->connectionChanged(reachable ? ConnectionState::Connected : ConnectionState::Disconnected);
    }
  }
}

void ChatHub::failNext(Operation operation, base::Error error) { failures_[operation].push_back(std::move(error)); }

size_t ChatHub::deliver(const std::shared_ptr<ChatMessage>& message) {
  if (!message) { return 0; }
  std::vector<std::string> receivers;
  if (message->kind == ChatKind::Single) {
    receivers.push_back(message->to);
  } else {
    for (const auto& group : groups_) {
      if (group.group.groupId != message->to) { continue; }
      for (const auto& member : group.members) {
        if (member != message->from) { receivers.push_back(member); }
      }
    }
  }
  size_t delivered = 0;
  for (const auto& receiver : receivers) {
    for (const auto& session : sessionsOf(receiver)) {
      if (auto sink = session->sink()) {
        sink->messageReceived(message);
        ++delivered;
      }
    }
  }
  return delivered;
}

size_t ChatHub::signedInSessions(const std::string& username) const { return sessionsOf(username).size(); }

std::string ChatHub::deviceToken(const std::string& username) const {
  auto account = accounts_.find(username);
  return account == accounts_.end() ? std::string() : account->second.deviceToken;
}

std::vector<std::shared_ptr<ChatHub::Session>> ChatHub::sessionsOf(const std::string& username) const {
  std::vector<std::shared_ptr<Session>> out;
  if (username.empty()) { return out; }
  for (const auto& weak : sessions_) {
    auto session = weak.lock();
    if (session && session->username() == username) { out.push_back(std::move(session)); }
  }
  return out;
}

std::optional<base::Error> ChatHub::failureFor(Operation operation) {
  auto& queue = failures_[operation];
  if (!queue.empty()) {
    base::Error error = queue.front();
    queue.pop_front();
    return error;
  }
  if (!reachable_) { return base::Error{kChatErrorNetwork, "the chat server cannot be reached"}; }
  return std::nullopt;
}

base::Result<ChatSession> ChatHub::startSession(Session& session, const std::string& username) {
  // One account, one device: whoever was signed in as this user elsewhere is told so.
  for (const auto& other : sessionsOf(username)) {
    if (other.get() == &session) { continue; }
    other->setUsername({});
    if (auto sink = other->sink()) { sink->loggedInElsewhere(); }
  }
  auto& account = accounts_[username];
  account.token = fmt::format("token-{}", nextToken_++);
  session.setUsername(username);
  return ChatSession{username, account.token};
}

}  // namespace sdk
