/*
 * Plays the chat server inside the process: accounts, groups, rooms and uploaded files are held by
 * one hub, and connect() hands each client a Session to talk to it. A request locks the hub,
 * checks for a failure to report, changes the hub's state and answers through its reply, usually
 * before the call returns. News for other users goes through tell() or deliver(), which find
 * sessions by user name and call their sinks directly. failNext(), setReachable() and setStalled()
 * decide what the clients run into. Nothing here locks, and connect() asserts the main thread,
 * where the posted work runs too.
 */
#include "Platform/sdk/ChatHub.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace sdk {

namespace {

constexpr size_t kChatHubFileLimit = 10 * 1024 * 1024;  // as a file-share server would cap uploads
constexpr const char* kChatHubFilePrefix = "hub://files/";

base::Error chatHubNotSignedIn() {
  return base::Error{kChatErrorNotLoggedIn, "not signed in"};
}

}  // namespace

/// One client's connection to the hub.
class ChatHub::Session : public ChatBackend, public std::enable_shared_from_this<ChatHub::Session> {
 public:
  explicit Session(std::weak_ptr<ChatHub> hub) : hub_(std::move(hub)) {}

  void setSink(std::weak_ptr<ChatBackendSink> sink) override { sink_ = std::move(sink); }

  void signIn(const std::string& username, const std::string& password, Reply<ChatSession> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::SignIn)) { return reply(*failure); }
    auto account = hub->accounts_.find(username);
    // An unknown name and a wrong password get the same answer here, unlike in resume(), which
    // reports a missing account as removed.
    if (account == hub->accounts_.end() || account->second.password != password) {
      return reply(base::Error{kChatErrorAuthentication, "wrong user name or password"});
    }
    reply(hub->startSession(*this, username));
  }

  void resume(const std::string& username, const std::string& token, Reply<ChatSession> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    // Waits for a server out of reach, as a dropped connection does (an injected failure
    // comes first).
    if (!hub->reachable_ && hub->failures_[Operation::Resume].empty()) {
      // The reply is kept unanswered until serverBack() runs the resume again or signOut() gives
      // it up.
      waitingResume_ = WaitingResume{username, token, std::move(reply)};
      return;
    }
    if (auto failure = hub->failureFor(Operation::Resume)) { return reply(*failure); }
    auto account = hub->accounts_.find(username);
    if (account == hub->accounts_.end()) {
      return reply(base::Error{kChatErrorAccountRemoved, "the account no longer exists"});
    }
    // The saved login may be the token or the password itself. After addAccount() changed the
    // password the token is empty, so a resume with the new password passes and gets a fresh
    // token; while a token still exists, a resume by password keeps it.
    const bool byPassword = !token.empty() && account->second.password == token;
    // An empty token is refused before the comparison, since it would equal the empty token of an
    // account that has none.
    if (token.empty() || (account->second.token != token && !byPassword)) {
      return reply(base::Error{kChatErrorAuthentication, "the saved login is no longer valid"});
    }
    // Signed in by the password (after a change, which ended the token): a token anew.
    reply(hub->startSession(*this, username, /*newToken=*/byPassword && account->second.token.empty()));
  }

  void signOut(bool unbindDeviceToken, Reply<base::Ok> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    // Taken out before its reply runs, so a reply that starts another resume can store a new wait
    // without this one getting in the way.
    if (auto waiting = std::exchange(waitingResume_, std::nullopt)) {  // given up here, whatever the server says
      waiting->reply(base::Error{kChatErrorNotLoggedIn, "signed out"});
    }
    if (auto failure = hub->failureFor(Operation::SignOut)) { return reply(*failure); }
    if (username_.empty()) { return reply(base::Error{kChatErrorNotLoggedIn, "not signed in"}); }
    auto account = hub->accounts_.find(username_);
    if (unbindDeviceToken && account != hub->accounts_.end()) { account->second.deviceToken.clear(); }
    // Clearing the name is what signs the session out, because sessionsOf() finds sessions by it.
    // The account keeps its login token, so a later resume() with it still works.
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
    // Kept on the account and not on the session, so it outlives a sign-out that does not ask for
    // unbinding.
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
    // The id is a fixed base plus the counter: with nextGroupId_ at 1 it is "1420000000001".
    group.group = ChatGroup{fmt::format("{}", 1420000000000ULL + hub->nextGroupId_++), request.subject, false};
    group.owner = username_;
    group.description = request.description;
    group.members.push_back(username_);
    // Invitees become members at once. Unknown and repeated names are dropped without an error: if
    // ann invites bob, bob and an unknown zed, the members are ann and bob.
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

  void sendMessage(const ChatMessage& message, Reply<ChatSendReceipt> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    // Checked before failureFor(), so an injected failure is not spent on a send that only waits.
    // The replay starts from the top and meets the failures and the sign-in state of that later
    // moment.
    if (hub->stalled_) {
      // The caller's message is only borrowed for this call, so the waiting send needs its own
      // copy. The session is held weakly: a send whose session is gone by then is dropped.
      auto copy = std::make_shared<ChatMessage>(message);
      hub->stalledSends_.push_back([weak = weak_from_this(), copy, reply] {
        if (auto self = weak.lock()) { self->sendMessage(*copy, reply); }
      });
      return;
    }
    if (auto failure = hub->failureFor(Operation::SendMessage)) { return reply(*failure); }
    if (username_.empty()) { return reply(chatHubNotSignedIn()); }
    // The receivers get a copy, so the changes below leave the sender's message as it is. The
    // sender's name comes from the session, whatever the message said, and the copy drops its link
    // to the sender's store.
    auto wire = std::make_shared<ChatMessage>(message);
    wire->from = username_;
    wire->store.reset();
    ChatSendReceipt sent;
    sent.timestamp = message.timestamp;
    for (auto& body : wire->bodies) {
      std::string remote, thumbRemote;
      if (body.hasFile()) {
        auto bytes = base::Files::readFile(body.localPath);
        if (!bytes.ok()) { return reply(base::Error{kChatErrorFile, "cannot read " + body.localPath}); }
        // A file of exactly 10485760 bytes still passes.
        if (bytes.value().size() > kChatHubFileLimit) {
          return reply(base::Error{kChatErrorTooLarge, "file too large"});
        }
        body.fileLength = static_cast<std::int64_t>(bytes.value().size());
        remote = hub->putFile(std::move(bytes.value()));
        // A file serves as its own thumbnail unless it is a video or a voice message.
        thumbRemote = remote;
        if (body.kind == ChatBodyKind::Video) {
          thumbRemote.clear();
          if (!body.thumbnailPath.empty()) {
            auto thumb = base::Files::readFile(body.thumbnailPath);
            // A preview that cannot be read leaves the thumbnail path empty and does not fail the
            // send.
            if (thumb.ok()) { thumbRemote = hub->putFile(std::move(thumb.value())); }
          }
        }
        if (body.kind == ChatBodyKind::Voice) { thumbRemote.clear(); }
      }
      body.remotePath = remote;
      body.thumbnailRemotePath = thumbRemote;
      // Paths on the sender's disk mean nothing to a receiver, who fetches by the remote paths.
      body.localPath.clear();
      body.thumbnailPath.clear();
      sent.remotePaths.push_back(remote);
      sent.thumbnailRemotePaths.push_back(thumbRemote);
    }
    bool ackFails = false;
    base::Error ackError;
    // The hub is reachable at this point, or the SendMessage check would have answered already, so
    // this can only be an injected failure. A group or room message uses it up too, though only
    // single chats report it.
    if (auto failure = hub->failureFor(Operation::DeliveryAck)) {
      ackFails = true;
      ackError = *failure;
    }
    size_t delivered = hub->deliver(wire);
    reply(sent);
    // The receiver's device acknowledges on a later turn, as over a network.
    if (wire->kind == ChatKind::Single && (delivered > 0 || ackFails)) {
      base::Status status = ackFails ? base::Status(ackError) : base::Status(base::Ok{});
      // The sink is captured weakly, so the pending turn does not keep a closed client alive.
      base::RunLoop::main().post([sink = sink_, id = wire->messageId, peer = wire->to, status] {
        if (auto s = sink.lock()) { s->deliveryAcked(id, peer, status); }
      });
    }
  }

  base::Status sendReadAck(const ChatMessage& message) override {
    auto hub = hub_.lock();
    if (!hub) { return gone(); }
    if (username_.empty()) { return chatHubNotSignedIn(); }
    ChatReceipt receipt{message.messageId, username_};
    // The receipt names the reader, not the sender. If the sender is signed out it reaches nobody
    // and is not kept, and the call still returns ok.
    hub->tell(message.from, [receipt](ChatBackendSink& sink) { sink.readAcked(receipt); });
    return base::Ok{};
  }

  void download(const std::string& remotePath, const std::string& destination, Reply<base::Ok> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::Download)) { return reply(*failure); }
    auto file = hub->files_.find(remotePath);
    if (file == hub->files_.end()) { return reply(base::Error{kChatErrorNotFound, "no such file"}); }
    auto written = base::Files::writeAtomically(destination, file->second);
    // The caller sees one file error code whatever went wrong on disk; the cause is in the text.
    if (!written.ok()) { return reply(base::Error{kChatErrorFile, written.error().text}); }
    reply(base::Ok{});
  }

  void fetchMyGroups(Reply<std::vector<ChatGroup>> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::CreateGroup)) { return reply(*failure); }
    if (username_.empty()) { return reply(chatHubNotSignedIn()); }
    std::vector<ChatGroup> mine;
    for (const auto& g : hub->groups_) {
      if (std::find(g.members.begin(), g.members.end(), username_) != g.members.end()) { mine.push_back(g.group); }
    }
    reply(mine);
  }

  void disbandGroup(const std::string& groupId, Reply<base::Ok> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (username_.empty()) { return reply(chatHubNotSignedIn()); }
    auto* group = hub->findGroup(groupId);
    if (!group) { return reply(base::Error{kChatErrorNotFound, "no such group"}); }
    if (group->owner != username_) { return reply(base::Error{kChatErrorServer, "only the owner disbands"}); }
    // Copied before the erase, because `group` points into groups_ and must not be used after it.
    // The members are told from the copy, when the group can no longer be found.
    Group gone = *group;
    std::erase_if(hub->groups_, [&](const Group& g) { return g.group.groupId == groupId; });
    for (const auto& member : gone.members) {
      if (member == username_) { continue; }
      // Reason 2 stands for a disbanded group. The owner is skipped above and learns of it from
      // the reply.
      hub->tell(member, [g = gone.group](ChatBackendSink& sink) { sink.groupLeft(g, 2); });
    }
    reply(base::Ok{});
  }

  void perform(const ChatAction& action, Reply<base::Ok> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    // Tested here for all kinds of action, because of the handlers below only requestBuddy() goes
    // through failureFor().
    if (!hub->reachable_) { return reply(base::Error{kChatErrorNetwork, "the chat server cannot be reached"}); }
    if (username_.empty()) { return reply(chatHubNotSignedIn()); }
    base::Status status = base::Ok{};
    switch (action.kind) {
      case ChatAction::Kind::AcceptBuddy:
        status = acceptBuddyRequest(action.user);
        break;
      case ChatAction::Kind::DeclineBuddy:
        status = declineBuddyRequest(action.user, action.text);
        break;
      case ChatAction::Kind::AcceptJoin:
        status = acceptJoinApplication(action.groupId, action.user);
        break;
      case ChatAction::Kind::DeclineJoin:
        status = declineJoinApplication(action.groupId, action.user, action.text);
        break;
      case ChatAction::Kind::DeclineInvitation:
        status = declineGroupInvitation(action.groupId, action.user, action.text);
        break;
      case ChatAction::Kind::RequestBuddy:
        status = requestBuddy(action.user, action.text);
        break;
    }
    reply(status.ok() ? base::Result<base::Ok>(base::Ok{}) : base::Result<base::Ok>(status.error()));
  }

  base::Status acceptJoinApplication(const std::string& groupId, const std::string& applicant) {
    auto hub = hub_.lock();
    if (!hub) { return gone(); }
    auto* group = hub->findGroup(groupId);
    if (!group) { return base::Error{kChatErrorNotFound, "no such group"}; }
    if (group->owner != username_) { return base::Error{kChatErrorServer, "only the owner accepts"}; }
    // Accepting someone who is a member already succeeds and adds nothing, so the same answer may
    // arrive twice.
    if (std::find(group->members.begin(), group->members.end(), applicant) == group->members.end()) {
      group->members.push_back(applicant);
    }
    return base::Ok{};
  }

  base::Status declineJoinApplication(const std::string& groupId, const std::string& applicant,
                                      const std::string& reason) {
    auto hub = hub_.lock();
    if (!hub) { return gone(); }
    auto* group = hub->findGroup(groupId);
    if (!group) { return base::Error{kChatErrorNotFound, "no such group"}; }
    // The refusal carries the name of the user signed in here; the group itself does not change.
    hub->tell(applicant, [me = username_, subject = group->group.subject, reason](ChatBackendSink& sink) {
      sink.joinRefused(me, subject, reason);
    });
    return base::Ok{};
  }

  base::Status declineGroupInvitation(const std::string& groupId, const std::string&, const std::string&) {
    auto hub = hub_.lock();
    if (!hub) { return gone(); }
    auto* group = hub->findGroup(groupId);
    if (!group) { return base::Error{kChatErrorNotFound, "no such group"}; }
    // createGroup() lists invitees as members from the start, so declining means being taken off
    // the list.
    std::erase(group->members, username_);
    return base::Ok{};
  }

  void joinChatRoom(const std::string& roomId, Reply<ChatRoom> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (auto failure = hub->failureFor(Operation::JoinChatRoom)) { return reply(*failure); }
    if (username_.empty()) { return reply(chatHubNotSignedIn()); }
    if (roomId.empty()) { return reply(base::Error{kChatErrorInvalidArgument, "no room"}); }
    // Looking the room up creates it, so the first to join needs no separate step to open it.
    auto& members = hub->rooms_[roomId];
    // enterRoom() ignores a second entry silently, so the check is made here, where it can be
    // answered with an error.
    if (std::find(members.begin(), members.end(), username_) != members.end()) {
      return reply(base::Error{kChatErrorAlreadyJoined, "already in the room"});
    }
    hub->enterRoom(roomId, username_);
    reply(ChatRoom{roomId, {}});
  }

  void leaveChatRoom(const std::string& roomId, Reply<base::Ok> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    if (username_.empty()) { return reply(chatHubNotSignedIn()); }
    // Leaving a room the user is not in changes nothing and is still answered with ok.
    hub->exitRoom(roomId, username_);
    reply(base::Ok{});
  }

  void fetchContacts(Reply<std::vector<ChatBuddy>> reply) override {
    auto hub = hub_.lock();
    if (!hub) { return reply(gone()); }
    auto account = hub->accounts_.find(username_);
    if (username_.empty() || account == hub->accounts_.end()) { return reply(chatHubNotSignedIn()); }
    std::vector<ChatBuddy> contacts;
    // Contacts still waiting for an answer are in the list too: requestBuddy() enters them with
    // followState 0.
    for (const auto& [name, buddy] : account->second.contacts) { contacts.push_back(buddy); }
    reply(contacts);
  }

  base::Status requestBuddy(const std::string& username, const std::string& message) {
    auto hub = hub_.lock();
    if (!hub) { return gone(); }
    if (auto failure = hub->failureFor(Operation::RequestBuddy)) { return *failure; }
    auto me = hub->accounts_.find(username_);
    auto them = hub->accounts_.find(username);
    if (username_.empty() || me == hub->accounts_.end()) { return chatHubNotSignedIn(); }
    if (them == hub->accounts_.end()) { return base::Error{kChatErrorNotFound, "no such user"}; }
    auto& mine = me->second.contacts[username];
    // Only a contact at state 0 is written as pending, so asking an accepted buddy again does not
    // throw it back from state 1.
    if (mine.followState == 0) { mine = ChatBuddy{username, 0, true}; }
    // This entry is what acceptBuddyRequest() and declineBuddyRequest() look for. It stays when
    // the other user is signed out and the notice below reaches nobody.
    them->second.requestsFrom.insert(username_);
    hub->tell(username, [from = username_, message](ChatBackendSink& sink) { sink.buddyRequested(from, message); });
    return base::Ok{};
  }

  base::Status acceptBuddyRequest(const std::string& username) {
    auto hub = hub_.lock();
    if (!hub) { return gone(); }
    auto me = hub->accounts_.find(username_);
    auto them = hub->accounts_.find(username);
    if (username_.empty() || me == hub->accounts_.end()) { return chatHubNotSignedIn(); }
    // The erase both tests for the request and uses it up, so a second accept finds none. The
    // account is tested first: when the requester no longer exists, the entry is left alone.
    if (them == hub->accounts_.end() || !me->second.requestsFrom.erase(username)) {
      return base::Error{kChatErrorNotFound, "no request from this user"};
    }
    // Both sides move to state 1 together, which replaces the requester's pending entry.
    me->second.contacts[username] = ChatBuddy{username, 1, false};
    them->second.contacts[username_] = ChatBuddy{username_, 1, false};
    hub->tell(username, [me = username_](ChatBackendSink& sink) { sink.buddyAccepted(me); });
    return base::Ok{};
  }

  base::Status declineBuddyRequest(const std::string& username, const std::string&) {
    auto hub = hub_.lock();
    if (!hub) { return gone(); }
    auto me = hub->accounts_.find(username_);
    if (username_.empty() || me == hub->accounts_.end()) { return chatHubNotSignedIn(); }
    if (!me->second.requestsFrom.erase(username)) {
      return base::Error{kChatErrorNotFound, "no request from this user"};
    }
    auto them = hub->accounts_.find(username);
    // Removes the entry the requester got from requestBuddy(). The requester is not told, and a
    // requester whose account is gone does not make the decline fail.
    if (them != hub->accounts_.end()) { them->second.contacts.erase(username_); }
    return base::Ok{};
  }

  const std::string& username() const { return username_; }
  void setUsername(std::string username) { username_ = std::move(username); }
  std::shared_ptr<ChatBackendSink> sink() const { return sink_.lock(); }
  // The server is back: a sign-in that waited for it goes on.
  void serverBack() {
    // Emptied before resume() runs, because resume() stores a new wait here if the server is out
    // of reach again, and clearing it afterwards would lose that one.
    if (auto waiting = std::exchange(waitingResume_, std::nullopt)) {
      resume(waiting->username, waiting->token, std::move(waiting->reply));
    }
  }

 private:
  struct WaitingResume {
    std::string username;
    std::string token;
    Reply<ChatSession> reply;
  };
  static base::Error gone() { return base::Error{kChatErrorNetwork, "the chat server is gone"}; }
  // Weak on both sides: the hub does not keep its sessions alive, nor they the hub. Requests made
  // after the hub is gone are answered by gone().
  std::weak_ptr<ChatHub> hub_;
  std::weak_ptr<ChatBackendSink> sink_;
  // Empty while signed out. The hub sets it through setUsername() when it starts a session or ends
  // one from its side.
  std::string username_;
  std::optional<WaitingResume> waitingResume_;
};

std::shared_ptr<ChatHub> ChatHub::create() {
  // The hub must be owned by a shared_ptr, since connect() and startSession() rely on
  // weak_from_this().
  return std::shared_ptr<ChatHub>(new ChatHub());
}

std::shared_ptr<ChatBackend> ChatHub::connect() {
  base::assertMainThread();
  auto session = std::make_shared<Session>(weak_from_this());
  // The caller alone owns the session, so entries of dropped clients are swept out whenever a new
  // one connects.
  std::erase_if(sessions_, [](const auto& s) { return s.expired(); });
  sessions_.push_back(session);
  return session;
}

// Also changes the password of an existing account, which keeps its contacts, waiting messages and
// device token.
void ChatHub::addAccount(const std::string& username, const std::string& password) {
  auto& account = accounts_[username];
  // As on a server whose kept sign-in is the password itself (XMPP): a new password ends
  // what was kept with the old one; sessions signed in stay.
  if (account.password != password) { account.token.clear(); }
  account.password = password;
}

bool ChatHub::hasAccount(const std::string& username) const {
  return accounts_.contains(username);
}

void ChatHub::removeAccount(const std::string& username) {
  // Erased before the sessions are told, so a client that tries to resume from the callback
  // already gets kChatErrorAccountRemoved.
  if (accounts_.erase(username) == 0) { return; }
  for (const auto& session : sessionsOf(username)) {
    session->setUsername({});
    if (auto sink = session->sink()) { sink->accountRemoved(); }
  }
}

void ChatHub::signInElsewhere(const std::string& username) {
  auto account = accounts_.find(username);
  if (account == accounts_.end()) { return; }
  // The new token ends the saved login on the devices signed out below: a client holding token-3
  // is refused once the account has token-4. No session is opened for the other device.
  account->second.token = fmt::format("token-{}", nextToken_++);
  for (const auto& session : sessionsOf(username)) {
    session->setUsername({});
    if (auto sink = session->sink()) { sink->loggedInElsewhere(); }
  }
}

void ChatHub::setReachable(bool reachable) {
  if (reachable_ == reachable) { return; }
  reachable_ = reachable;
  // Strong references are collected first, because a sink called below may connect or drop clients
  // and so change sessions_ during the loop.
  std::vector<std::shared_ptr<Session>> live;
  for (const auto& weak : sessions_) {
    if (auto session = weak.lock()) { live.push_back(std::move(session)); }
  }
  for (const auto& session : live) {
    if (session->username().empty()) { continue; }
    if (auto sink = session->sink()) {
      sink->connectionChanged(reachable ? ConnectionState::Connected : ConnectionState::Disconnected);
    }
  }
  if (!reachable) { return; }
  // Comes after the connection news, so sessions already signed in hear of the connection before
  // any waiting resume signs in and possibly replaces them.
  for (const auto& session : live) { session->serverBack(); }
}

void ChatHub::setStalled(bool stalled) {
  stalled_ = stalled;
  if (stalled) { return; }
  // The list is taken out before it is run, so a send that stalls again during the replay goes
  // into a fresh list. The sends run in the order they were made.
  for (auto& send : std::exchange(stalledSends_, {})) { send(); }
}

void ChatHub::failNext(Operation operation, base::Error error) {
  // Errors queue up per operation, and each answers one call: two queued for SendMessage fail the
  // next two sends, and the third goes through if the hub is reachable.
  failures_[operation].push_back(std::move(error));
}

// Returns the number of sinks reached, not of users. In a group where ann sends, bob is signed in
// on one client and cid is signed out, the result is 1 and the message waits in cid's account. A
// receiver without an account is passed over.
size_t ChatHub::deliver(const std::shared_ptr<ChatMessage>& message) {
  if (!message) { return 0; }
  size_t delivered = 0;
  for (const auto& receiver : receiversOf(*message)) {
    auto sessions = sessionsOf(receiver);
    if (sessions.empty()) {
      auto account = accounts_.find(receiver);
      if (account != accounts_.end()) { account->second.offline.push_back(message); }
      continue;
    }
    for (const auto& session : sessions) {
      if (auto sink = session->sink()) {
        sink->messageReceived(message);
        ++delivered;
      }
    }
  }
  return delivered;
}

std::vector<std::string> ChatHub::receiversOf(const ChatMessage& message) const {
  std::vector<std::string> receivers;
  if (message.kind == ChatKind::Single) {
    receivers.push_back(message.to);
  } else if (message.kind == ChatKind::Group) {
    for (const auto& group : groups_) {
      if (group.group.groupId != message.to) { continue; }
      for (const auto& member : group.members) {
        // The sender is left out, so no message comes back to its author through the group.
        if (member != message.from) { receivers.push_back(member); }
      }
    }
  } else {
    auto room = rooms_.find(message.to);
    if (room == rooms_.end()) { return receivers; }
    for (const auto& member : room->second) {
      // Room messages reach only who is there now: nothing waits in a temporary room.
      if (member != message.from && !sessionsOf(member).empty()) { receivers.push_back(member); }
    }
  }
  return receivers;
}

void ChatHub::sendOfflineBatch(const std::string& username, std::vector<std::shared_ptr<ChatMessage>> messages) {
  // Reaches only clients signed in now; unlike deliver(), it keeps nothing for a user who is away.
  tell(username, [messages](ChatBackendSink& sink) { sink.offlineMessagesReceived(messages); });
}

void ChatHub::applyToJoin(const std::string& groupId, const std::string& applicant, const std::string& reason) {
  auto* group = findGroup(groupId);
  if (!group) { return; }
  // The values are copied into the callback, so they hold even if the owner's client changes or
  // disbands the group while being told. An owner who is signed out misses the application.
  tell(group->owner, [g = group->group, applicant, reason](ChatBackendSink& sink) {
    sink.joinApplied(g.groupId, g.subject, applicant, reason);
  });
}

void ChatHub::refuseJoin(const std::string& applicant, const std::string& groupId, const std::string& reason) {
  auto* group = findGroup(groupId);
  if (!group) { return; }
  // The same event as declineJoinApplication() sends, but in the owner's name and without the
  // owner having to be signed in.
  tell(applicant, [owner = group->owner, subject = group->group.subject, reason](ChatBackendSink& sink) {
    sink.joinRefused(owner, subject, reason);
  });
}

void ChatHub::acceptInvitation(const std::string& groupId, const std::string& invitee) {
  auto* group = findGroup(groupId);
  if (!group) { return; }
  // The member is added once, but the owner is told on every call.
  if (std::find(group->members.begin(), group->members.end(), invitee) == group->members.end()) {
    group->members.push_back(invitee);
  }
  tell(group->owner, [g = group->group](ChatBackendSink& sink) { sink.invitationAccepted(g); });
}

void ChatHub::kickFromRoom(const std::string& roomId, const std::string& username) {
  auto room = rooms_.find(roomId);
  if (room == rooms_.end() || std::find(room->second.begin(), room->second.end(), username) == room->second.end()) {
    return;
  }
  // Removed before anyone is told, so the loop below does not reach the kicked user, who gets the
  // kick with reason 1 instead of a notice of leaving.
  std::erase(room->second, username);
  tell(username, [roomId](ChatBackendSink& sink) { sink.kickedFromRoom(ChatRoom{roomId, {}}, 1); });
  for (const auto& member : room->second) {
    tell(member, [roomId, username](ChatBackendSink& sink) { sink.roomMemberLeft(ChatRoom{roomId, {}}, username); });
  }
  if (room->second.empty()) { rooms_.erase(room); }
}

void ChatHub::enterRoom(const std::string& roomId, const std::string& username) {
  auto& members = rooms_[roomId];
  if (std::find(members.begin(), members.end(), username) != members.end()) { return; }
  // The others are told before the newcomer is added, so nobody hears of their own arrival.
  for (const auto& member : members) {
    tell(member, [roomId, username](ChatBackendSink& sink) { sink.roomMemberJoined(ChatRoom{roomId, {}}, username); });
  }
  members.push_back(username);
}

void ChatHub::exitRoom(const std::string& roomId, const std::string& username) {
  auto room = rooms_.find(roomId);
  if (room == rooms_.end()) { return; }
  // Someone who was not in the room leaves no trace: no member is told.
  if (std::erase(room->second, username) == 0) { return; }
  for (const auto& member : room->second) {
    tell(member, [roomId, username](ChatBackendSink& sink) { sink.roomMemberLeft(ChatRoom{roomId, {}}, username); });
  }
  if (room->second.empty()) { rooms_.erase(room); }  // temporary: gone with its last member
}

std::vector<std::string> ChatHub::roomMembers(const std::string& roomId) const {
  auto room = rooms_.find(roomId);
  return room == rooms_.end() ? std::vector<std::string>{} : room->second;
}

std::string ChatHub::putFile(std::string bytes) {
  // Each upload gets a new number, so equal files are stored twice and an address already handed
  // out keeps its content.
  std::string address = fmt::format("{}{}", kChatHubFilePrefix, nextFile_++);
  files_[address] = std::move(bytes);
  return address;
}

// The pointer leads into groups_ and holds only until a group is added or removed; copy what is
// needed beyond that, as disbandGroup() does.
ChatHub::Group* ChatHub::findGroup(const std::string& groupId) {
  for (auto& g : groups_) {
    if (g.group.groupId == groupId) { return &g; }
  }
  return nullptr;
}

// Runs `f` at once for each client signed in as this user, inside the call that caused it. It
// walks a list of strong references, so a sink may sign out or connect meanwhile. For a user who
// is away nothing happens and nothing is kept.
template <class F>
void ChatHub::tell(const std::string& username, F f) const {
  for (const auto& session : sessionsOf(username)) {
    if (auto sink = session->sink()) { f(*sink); }
  }
}

size_t ChatHub::signedInSessions(const std::string& username) const {
  return sessionsOf(username).size();
}

std::string ChatHub::deviceToken(const std::string& username) const {
  auto account = accounts_.find(username);
  // An unknown account and one without a bound token both give an empty string.
  return account == accounts_.end() ? std::string() : account->second.deviceToken;
}

std::vector<std::shared_ptr<ChatHub::Session>> ChatHub::sessionsOf(const std::string& username) const {
  std::vector<std::shared_ptr<Session>> out;
  // Signed-out sessions carry an empty name, so without this check an empty user name would match
  // all of them.
  if (username.empty()) { return out; }
  for (const auto& weak : sessions_) {
    auto session = weak.lock();
    if (session && session->username() == username) { out.push_back(std::move(session)); }
  }
  return out;
}

std::optional<base::Error> ChatHub::failureFor(Operation operation) {
  auto& queue = failures_[operation];
  // Injected errors come before the reachability test. With one queued while the hub is out of
  // reach, the first call gets that error and the second the network error.
  if (!queue.empty()) {
    base::Error error = queue.front();
    queue.pop_front();
    return error;
  }
  if (!reachable_) { return base::Error{kChatErrorNetwork, "the chat server cannot be reached"}; }
  return std::nullopt;
}

base::Result<ChatSession> ChatHub::startSession(Session& session, const std::string& username, bool newToken) {
  // One account, one device: whoever was signed in as this user elsewhere is told so.
  for (const auto& other : sessionsOf(username)) {
    // Signing in again on the same session must not sign it out, so it is told apart by identity
    // and not by name.
    if (other.get() == &session) { continue; }
    // The name is cleared before the sink is called, so the client is already signed out when it
    // hears of it.
    other->setUsername({});
    if (auto sink = other->sink()) { sink->loggedInElsewhere(); }
  }
  auto& account = accounts_[username];
  if (newToken) { account.token = fmt::format("token-{}", nextToken_++); }
  session.setUsername(username);
  // What waited for the account comes as one batch, after the sign-in's answer.
  base::RunLoop::main().post(
      [weak = std::weak_ptr<Session>(session.shared_from_this()), hub = weak_from_this(), username] {
        auto self = hub.lock();
        auto s = weak.lock();
        // Checked again on the later turn: if the session has signed out or changed user by then,
        // the messages stay in the account for the next sign-in.
        if (!self || !s || s->username() != username) { return; }
        auto& account = self->accounts_[username];
        auto batch = std::move(account.offline);
        // A moved-from container has no guaranteed content, so it is cleared to make sure no
        // message is handed out twice. The batch is sent even when empty.
        account.offline.clear();
        if (auto sink = s->sink()) { sink->offlineMessagesReceived(std::move(batch)); }
      });
  // The token is what the client passes to resume() on a later run.
  return ChatSession{username, account.token};
}

}  // namespace sdk
