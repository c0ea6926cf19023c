#include "Platform/sdk/ChatClient.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/PostedOnce.hpp"

namespace sdk {

namespace {

const base::Error kCancelled{kChatErrorCancelled, "the chat client went away before the server answered"};

}  // namespace

/// Server events for the client, which may be gone by then. A client that logged off
/// hears nothing more, even when the server missed the log-off (it failed, or never
/// reached it) and still counts the old session as signed in.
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
      client->notifyLater([state](ChatClientObserver& o) { o.onConnectionChanged(state); });
    }
  }
  void messageReceived(std::shared_ptr<ChatMessage> message) override {
    if (auto client = signedInClient()) {
      client->notifyLater([message](ChatClientObserver& o) { o.onMessage(message); });
    }
  }

 private:
  std::shared_ptr<ChatClient> signedInClient() const {
    auto client = client_.lock();
    return client && client->account_ ? client : nullptr;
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
  auto handle = [weak = weak_from_this(), completion](const base::Result<ChatSession>& result) {
    if (auto self = weak.lock()) {
      self->signInPending_ = false;
      if (result.ok()) {
        self->account_ = AccountInfo{result.value().username};
        self->token_ = result.value().token;
        self->loggedIn_ = true;
        self->saveAccount();
        self->bindDeviceTokenIfSignedIn();
      }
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
  // signed in again automatically on the next launch.
  auto signedOut = account_;
  forgetAccount();
  auto handle = [completion, signedOut](const base::Result<base::Ok>& result) {
    if (!completion) { return; }
    if (!result.ok()) { return completion(result.error()); }
    // No account was known here: not signed in, rather than a success without an account.
    completion(signedOut ? base::Result<AccountInfo>(*signedOut)
                         : base::Result<AccountInfo>(base::Error{kChatErrorNotLoggedIn, "not signed in"}));
  };
  backend_->signOut(unbindDeviceToken,
                    postedOnce<base::Result<base::Ok>>(std::move(handle), base::Result<base::Ok>(kCancelled)));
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
  auto handle = [completion](const base::Result<ChatGroup>& result) {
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
    self->backend_->resume(username, token,
                           postedOnce<base::Result<ChatSession>>(std::move(handle),
                                                                 base::Result<ChatSession>(kCancelled)));
  });
}

void ChatClient::finishAutoLogin(const base::Result<ChatSession>& result) {
  auto keep = shared_from_this();
  signInPending_ = false;
  if (!account_) { return; }  // logged off meanwhile: the answer no longer matters
  AccountInfo info = *account_;
  if (result.ok()) {
    token_ = result.value().token;
    loggedIn_ = true;
    saveAccount();
    observers_.notify([&](ChatClientObserver& o) { o.onAutoLoginFinished(info, base::Ok{}); });
    bindDeviceTokenIfSignedIn();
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
  account_.reset();
  token_.clear();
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
