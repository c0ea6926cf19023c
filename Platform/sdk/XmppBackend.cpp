#include "Platform/sdk/XmppBackend.hpp"

#include "Platform/base/BeforeExit.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/XmppContacts.hpp"
#include "Platform/sdk/XmppInbound.hpp"
#include "Platform/sdk/XmppLoop.hpp"
#include "Platform/sdk/XmppMemory.hpp"
#include "Platform/sdk/XmppMessageForm.hpp"
#include "Platform/sdk/XmppOccupants.hpp"
#include "Platform/sdk/XmppOutbox.hpp"
#include "Platform/sdk/XmppRequests.hpp"
#include "Platform/sdk/XmppRoomPresence.hpp"
#include "Platform/sdk/XmppRooms.hpp"
#include "Platform/sdk/XmppSession.hpp"
#include "Platform/sdk/XmppStreamManagement.hpp"
#include "Platform/sdk/XmppUploads.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strophe.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace sdk {

namespace {

// The socket of the loop thread's connection, which the loop waits on beside its wake
// descriptor. Recorded as libstrophe makes it; each backend has a loop thread of its own.
thread_local int xmppLoopSocket = -1;

int xmppNoDelay(xmpp_conn_t* conn, void* sock) {
  int fd = *static_cast<int*>(sock);
  xmppLoopSocket = fd;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return xmpp_sockopt_cb_keepalive(conn, sock);
}

bool xmppReachable(const std::string& host, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) { return false; }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (!ok && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    ok = poll(&p, 1, 2000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  close(fd);
  return ok;
}

// A request nobody answers ends as a failure after this long (on the app's clock).
constexpr double kRequestTimeoutSeconds = 60;

using Steady = std::chrono::steady_clock;

// libstrophe ends a connection this long after xmpp_disconnect when the server has not
// closed it (its one timer the loop relies on; it says of none when it is due). Looked at
// again this often should it not have ended then.
constexpr auto kLibraryCloseDeadline = std::chrono::milliseconds(2000);
constexpr auto kLibraryCloseRetry = std::chrono::milliseconds(100);

}  // namespace

class XmppBackend : public ChatBackend,
                    public std::enable_shared_from_this<XmppBackend>,
                    private XmppRooms::Link,
                    private XmppUploads::Link,
                    private XmppInbound::Link,
                    private XmppContacts::Link,
                    private XmppRoomPresence::Link,
                    private XmppOutbox::Link,
                    private XmppStreamManagement::Link,
                    private XmppSession::Link {
 public:
  explicit XmppBackend(XmppServerConfig config) : config_(std::move(config)) {}
  ~XmppBackend() override { stop(); }

  // Ends every transfer, then the loop thread (leaving the server as a closed app does):
  // nothing of the chat runs on after it, nor waits on a stalled transfer. Idempotent.
  void stop() {
    uploads_.quit();
    loop_.stop();
  }

  void start() {
    static std::once_flag once;
    std::call_once(once, [] { xmpp_initialize(); });
    files_ = base::SerialQueue::create("xmpp-files");
    loop_.start([this] { loop(); });
    // The loop parses what the server sends: it must end before the program's statics.
    base::registerStopBeforeExit(shared_from_this(), [weak = weak_from_this()] {
      if (auto self = weak.lock()) { self->stop(); }
    });
  }

  // ---- ChatBackend, main thread.
  void setSink(std::weak_ptr<ChatBackendSink> sink) override {
    hasSink_ = !sink.expired();
    sink_ = std::move(sink);
  }
  bool hasWorkInFlight() const override { return inFlight_->load() > 0; }

  // The reply counted as work in flight until it is called, or dropped unanswered
  // (its copies may go on any thread, hence the shared atomic count).
  template <class T>
  Reply<T> tracked(Reply<T> reply) {
    struct Pending {
      explicit Pending(std::shared_ptr<std::atomic<int>> count) : count(std::move(count)) { ++*this->count; }
      ~Pending() { finish(); }
      void finish() {
        if (!done.exchange(true)) { --*count; }
      }
      std::shared_ptr<std::atomic<int>> count;
      std::atomic<bool> done{false};
    };
    auto pending = std::make_shared<Pending>(inFlight_);
    return [pending, reply = std::move(reply)](base::Result<T> result) {
      pending->finish();
      reply(std::move(result));
    };
  }

  void signIn(const std::string& username, const std::string& password, Reply<ChatSession> reply) override {
    post([this, username, password, reply = tracked(std::move(reply))] {
      session_.signIn(username, password, reply, /*waitForServer=*/false);
    });
  }
  void resume(const std::string& username, const std::string& token, Reply<ChatSession> reply) override {
    post([this, username, token, reply = tracked(std::move(reply))] {
      session_.signIn(username, token, reply, /*waitForServer=*/true);
    });
  }
  void signOut(bool, Reply<base::Ok> reply) override {
    post([this, reply = tracked(std::move(reply))] {
      const bool was = session_.signOut();
      replyWith(reply, was ? base::Result<base::Ok>(base::Ok{}) : notSignedIn());
    });
  }
  void bindDeviceToken(const std::string&, Reply<base::Ok> reply) override {
    // No push service on this server: the token has nowhere to go, which is not an error.
    post([this, reply = tracked(std::move(reply))] {
      replyWith(reply, session_.wanted() ? base::Result<base::Ok>(base::Ok{}) : notSignedIn());
    });
  }

  void createGroup(const ChatGroupRequest& request, Reply<ChatGroup> reply) override {
    post([this, request, reply = tracked(std::move(reply))] {
      if (!session_.wanted()) { return replyWith(reply, notSignedIn()); }
      if (request.subject.empty()) {
        return replyWith(reply, base::Error{kChatErrorInvalidArgument, "a group needs a subject"});
      }
      rooms_.create(request, [this, reply](base::Result<ChatGroup> made) { replyWith(reply, made); });
    });
  }

  void sendMessage(const ChatMessage& message, Reply<ChatSendReceipt> reply) override {
    auto copy = std::make_shared<ChatMessage>(message);
    copy->store.reset();
    post([this, copy, reply = tracked(std::move(reply))] {
      outbox_.send(copy, [this, reply](base::Result<ChatSendReceipt> result) { replyWith(reply, result); });
    });
  }

  base::Status sendReadAck(const ChatMessage& message) override {
    if (message.kind != ChatKind::Single) { return base::Ok{}; }
    std::string xml = fmt::format("<message to='{}' type='chat' id='rd{}'><displayed xmlns='{}' id='{}'/></message>",
                                  xmppEscape(userJid(message.from)), newChatMessageId(), kXmppMarkersNs,
                                  xmppEscape(message.messageId));
    post([this, xml] { sm_.sendKept(xml); });
    return base::Ok{};
  }

  void messagesKept(std::vector<std::uint64_t> kept, std::vector<std::uint64_t> dropped) override {
    // Read by the loop's next pass; woken only when a receipt or the server waits for it.
    if (sm_.noteKept(std::move(kept), std::move(dropped))) { wake(); }
  }

  void messagesNotKept(std::vector<std::uint64_t> marks) override {
    post([this, marks = std::move(marks)] { rooms_.notKept(marks); });
  }

  void download(const std::string& remotePath, const std::string& destination, Reply<base::Ok> reply) override {
    files_->async([remotePath, destination, stop = uploads_.downloadStop(), reply = tracked(std::move(reply))] {
      auto status = XmppUploads::transfer(remotePath, destination, /*upload=*/false, {}, stop);
      base::RunLoop::main().postFromAnyThread([reply, status] {
        reply(status.ok() ? base::Result<base::Ok>(base::Ok{}) : base::Result<base::Ok>(status.error()));
      });
    });
  }

  void fetchMyGroups(Reply<std::vector<ChatGroup>> reply) override {
    post([this, reply = tracked(std::move(reply))] {
      if (!session_.wanted()) { return replyWith(reply, notSignedIn()); }
      rooms_.fetch([this, reply](base::Result<std::vector<ChatGroup>> list) { replyWith(reply, list); },
                   session_.online());
    });
  }

  void disbandGroup(const std::string& groupId, Reply<base::Ok> reply) override {
    post([this, groupId, reply = tracked(std::move(reply))] {
      sendIq(roomJid(groupId),
             fmt::format("<iq type='set' to='{}' id='{{id}}'><query xmlns='http://jabber.org/protocol/muc#owner'>"
                         "<destroy/></query></iq>",
                         xmppEscape(roomJid(groupId))),
             [this, groupId, reply](xmpp_stanza_t* result) {
               bool ok =
                   result && std::string(xmpp_stanza_get_type(result) ? xmpp_stanza_get_type(result) : "") == "result";
               if (ok) {
                 rooms_.forget(groupId);
                 roomPresence_.forget(groupId);
               }
               replyWith(reply,
                         ok ? base::Result<base::Ok>(base::Ok{}) : base::Error{kChatErrorServer, "the server refused"});
             });
    });
  }

  void perform(const ChatAction& action, Reply<base::Ok> reply) override {
    post([this, action, reply = tracked(std::move(reply))] { performWhenOnline(action, reply); });
  }
  void setGroupResumePoints(std::map<std::string, GroupResumePoint> points) override {
    post([this, points = std::move(points)]() mutable { rooms_.setResumePoints(std::move(points)); });
  }

  void joinChatRoom(const std::string& roomId, Reply<ChatRoom> reply) override {
    post([this, roomId, reply = tracked(std::move(reply))] {
      if (!session_.wanted()) { return replyWith(reply, notSignedIn()); }
      if (roomId.empty() || roomId.find_first_of("@/ '\"<>&") != std::string::npos) {
        return replyWith(reply, base::Error{kChatErrorInvalidArgument, "not a room id"});
      }
      if (roomPresence_.isIn(roomId)) {
        return replyWith(reply, base::Error{kChatErrorAlreadyJoined, "already in the room"});
      }
      roomPresence_.enter(roomId, [this, roomId, reply](base::Status status) {
        replyWith(reply, status.ok() ? base::Result<ChatRoom>(ChatRoom{roomId, {}}) : status.error());
      });
    });
  }

  void leaveChatRoom(const std::string& roomId, Reply<base::Ok> reply) override {
    post([this, roomId, reply = tracked(std::move(reply))] {
      roomPresence_.leave(roomId);
      replyWith(reply, base::Ok{});
    });
  }

  void fetchContacts(Reply<std::vector<ChatBuddy>> reply) override {
    post([this, reply = tracked(std::move(reply))] {
      sendIq(
          {}, "<iq type='get' id='{id}'><query xmlns='jabber:iq:roster'/></iq>", [this, reply](xmpp_stanza_t* result) {
            auto list = XmppContacts::roster(result);
            replyWith(reply,
                      list ? base::Result<std::vector<ChatBuddy>>(*list) : base::Error{kChatErrorNetwork, "no roster"});
          });
    });
  }

 private:
  using Task = std::function<void()>;

  // ---- What the parts use of the connection, loop thread. One override serves every part's
  // Link that names it: one way to send (sendStanza), one to ask (sendRequest), one to tell
  // the app (tellSink), one to wait for the connection (whenOnline).
  void sendStanza(const std::string& xml) override { sendXml(xml); }
  void sendRequest(const std::string& to, std::string xml, std::function<void(xmpp_stanza_t*)> done) override {
    sendIq(to, std::move(xml), std::move(done));
  }
  void enterRoom(const std::string& room, std::function<void(base::Status)> done) override {
    roomPresence_.enter(room, std::move(done));
  }
  bool inRoom(const std::string& room) const override {
    return roomPresence_.isIn(room) || roomPresence_.isEntering(room);
  }
  void leaveRoom(const std::string& room) override { roomPresence_.leave(room); }
  void tellSink(std::function<void(ChatBackendSink&)> event) override { toSink(std::move(event)); }
  xmpp_ctx_t* context() const override { return ctx_; }
  void deliver(std::shared_ptr<ChatMessage> message) override {
    toMain([message](XmppBackend& self) {
      if (auto sink = self.sink_.lock()) { return sink->messageReceived(message); }
      self.messagesKept({}, {message->wireMark});  // nobody to keep it any more
    });
  }
  void letGo(std::uint64_t wireMark) override { messagesKept({}, {wireMark}); }
  void later(double seconds, std::function<void()> task) override {
    // On the app's clock, as the rest of its waits are; the rooms drop a task whose
    // connection has gone.
    toMain([seconds, task = std::move(task)](XmppBackend& self) {
      base::RunLoop::main().postDelayed(seconds, [weak = self.weak_from_this(), task] {
        if (auto backend = weak.lock()) { backend->post(task); }
      });
    });
  }

  std::uint64_t handOver(std::string receipt) override { return sm_.handOver(std::move(receipt)); }

  void whenOnline(std::function<void(bool online)> job) override { session_.whenOnline(std::move(job)); }
  std::optional<std::uint64_t> connection() const override { return session_.connection(); }
  bool signedIn() const override { return session_.wanted(); }
  void offLoop(std::function<base::Status()> work, std::function<void(base::Status)> done) override {
    files_->async([weak = weak_from_this(), work = std::move(work), done = std::move(done)]() mutable {
      auto status = work();
      auto self = weak.lock();
      if (!self) { return; }
      self->post([status, done = std::move(done)] { done(status); });
    });
  }

  void sendNonza(const std::string& xml) override { out_ += xml; }
  bool online() const override { return session_.online(); }
  void sendAgain(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                 Reply<ChatSendReceipt> reply) override {
    outbox_.sendAgain(std::move(message), std::move(receipt), std::move(reply));
  }
  void settled(const std::vector<std::uint64_t>& kept, const std::vector<std::uint64_t>& dropped) override {
    rooms_.settled(kept, dropped);
  }

  std::string userJid(const std::string& user) const { return user + "@" + config_.domain; }
  std::string roomJid(const std::string& room) const { return room + "@" + config_.conference; }

  // ---- Thread hops.
  void post(Task task) { loop_.post(std::move(task)); }
  void wake() { loop_.wake(); }
  // Sleeps until a task is posted, the server sends something, the socket can take what
  // it did not take before (ours, or libstrophe's) or its connect ends, or `ms` pass (-1: no
  // limit). Whether the socket is ready. A connected socket can always be written to: it is
  // asked only with bytes to write, else the loop would never sleep.
  bool waitForWork(int ms) {
    const auto phase = session_.phase();
    const int socket = phase == XmppSession::Phase::Idle ? -1 : xmppLoopSocket;
    const bool tcpConnecting = phase == XmppSession::Phase::Connecting && !reachedServer_;
    const bool backlog = socket >= 0 && (!out_.empty() || xmpp_conn_send_queue_len(conn_) > 0 || libraryQueued());
    return loop_.wait(socket, static_cast<short>(POLLIN | (backlog || tcpConnecting ? POLLOUT : 0)), ms);
  }
  // Whether libstrophe may have queued bytes of its own since its last run wrote its queue:
  // the stream's header and the sign-in's steps while connecting, its close. Its queue length
  // counts only what was given to it, so this is told by the memory it took meanwhile (it
  // queues nothing without). Online it queues nothing of its own.
  bool libraryQueued() const {
    return (session_.phase() == XmppSession::Phase::Connecting || closeDue_) && memory_->taken() != takenAtRun_;
  }
  // libstrophe's pass: it writes what it queued before, reads, connects, and fires its timers.
  void runLibrary() {
    // Looked at first: a connect that completes while the library runs is then seen by it.
    noteServerReached();
    takenAtRun_ = memory_->taken();
    xmpp_run_once(ctx_, 0);
  }
  // How long the loop may sleep for libstrophe's sake: until its close deadline.
  int libraryWaitMs(Steady::time_point now) const {
    if (!closeDue_) { return -1; }
    return static_cast<int>(
        std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(*closeDue_ - now).count()));
  }
  // From the loop thread, collected and handed over in one post after the pass has written
  // what it queued: a stanza (a receipt, a message) leaves before the main thread is woken,
  // and a burst of stanzas wakes it once.
  template <class F>
  void toMain(F f) {
    loop_.toMain([weak = weak_from_this(), f = std::move(f)]() mutable {
      if (auto self = weak.lock()) { f(*self); }
    });
  }
  // `reply` hears `result` there.
  template <class T, class R>
  void replyWith(const Reply<T>& reply, R&& result) {
    toMain([reply, result = base::Result<T>(std::forward<R>(result))](XmppBackend&) { reply(result); });
  }
  static base::Error notSignedIn() { return base::Error{kChatErrorNotLoggedIn, "not signed in"}; }
  template <class F>
  void toSink(F f) {
    toMain([f = std::move(f)](XmppBackend& self) mutable {
      if (auto sink = self.sink_.lock()) { f(*sink); }
    });
  }
  // An event the app writes down (a receipt, a read marker): the stanza counts as handled
  // for the server once what the event changed is kept, as a message does.
  template <class F>
  void toSinkKept(F f) {
    std::uint64_t mark = sm_.handOver();
    toMain([f = std::move(f), mark](XmppBackend& self) mutable {
      auto confirm = [weak = self.weak_from_this(), mark] {
        if (auto backend = weak.lock()) { backend->messagesKept({mark}, {}); }
      };
      auto sink = self.sink_.lock();
      if (!sink) { return confirm(); }
      sink->whenKept([&] { f(*sink); }, confirm);
    });
  }

  // ---- The loop thread.
  void loop() {
    // libstrophe writes to the socket without MSG_NOSIGNAL: a write into a connection the
    // server has reset must fail with EPIPE (a lost connection), not kill the app. The
    // signal a write raises goes to the writing thread, and only this one writes.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    XmppMemory memory;  // outlives the context: given back after it
    memory_ = &memory;
    openLibrary(memory);
    bool socketReady = false;
    while (!loop_.stopping()) {
      loop_.runTasks();
      sm_.settle();
      session_.connectIfDue(Steady::now());
      // libstrophe reads (and connects, and writes what the socket did not take) only
      // inside xmpp_run_once, which polls the socket again: it runs when the wait said the
      // socket is ready, or a timer of its own is due, so a pass that only sends costs no
      // poll of its own. Then what the pass queued leaves in one write, before the main
      // thread hears of it.
      const auto phase = session_.phase();
      const bool libraryDue = closeDue_ && Steady::now() >= *closeDue_;
      if (phase != XmppSession::Phase::Idle && (socketReady || phase == XmppSession::Phase::Connecting || libraryDue)) {
        runLibrary();
        if (libraryDue && closeDue_) { closeDue_ = Steady::now() + kLibraryCloseRetry; }  // not ended yet
      }
      keepTime(Steady::now());
      flushOut();
      loop_.flushToMain();
      const auto now = Steady::now();
      const int sessionMs = session_.waitMs(now), libraryMs = libraryWaitMs(now);
      socketReady =
          waitForWork(sessionMs < 0 || libraryMs < 0 ? std::max(sessionMs, libraryMs) : std::min(sessionMs, libraryMs));
    }
    // What the app said it kept before it closed counts: the server need not hand it out
    // again.
    loop_.runTasks();
    if (session_.phase() != XmppSession::Phase::Idle) {
      sm_.settle();
      if (session_.online()) { sm_.closingAnswer(); }
      disconnect();
      for (int i = 0; i < 20 && session_.phase() != XmppSession::Phase::Idle; ++i) { xmpp_run_once(ctx_, 10); }
    }
    loop_.flushToMain();
    xmpp_conn_release(conn_);
    xmpp_ctx_free(ctx_);
  }

  // The session's clock on the connection: one overdue is cut, a quiet spell has the server
  // asked (a ping, which every server answers), and an ack asked for starts the wait for its
  // answer.
  void keepTime(Steady::time_point now) {
    if (session_.phase() == XmppSession::Phase::Idle) { closeDue_.reset(); }
    session_.cutIfOverdue(now);
    if (session_.quiet(now)) { askServer(); }
    if (sm_.requestAck()) { session_.asked(now); }
  }
  // A question whose answer shows the path to the server works. Its answer is an answer
  // whatever it says; none is one only when the connection ended first.
  void askServer() {
    session_.asked(Steady::now());
    sendIq(config_.domain,
           "<iq type='get' to='" + xmppEscape(config_.domain) + "' id='{id}'><ping xmlns='urn:xmpp:ping'/></iq>",
           [this](xmpp_stanza_t* answer) {
             if (answer && !xmppTimedOut(answer)) { session_.answered(Steady::now()); }
           });
  }

  // The library's context and the one connection, each stanza routed to its reader.
  void openLibrary(XmppMemory& memory) {
    ctx_ = xmpp_ctx_new(memory.table(), nullptr);
    conn_ = xmpp_conn_new(ctx_);
    xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_DISABLE_TLS | XMPP_CONN_FLAG_DISABLE_SM);
    xmpp_conn_set_sockopt_callback(conn_, xmppNoDelay);
    xmpp_handler_add(conn_, &XmppBackend::onMessageStanza, nullptr, "message", nullptr, this);
    xmpp_handler_add(conn_, &XmppBackend::onPresenceStanza, nullptr, "presence", nullptr, this);
    xmpp_handler_add(conn_, &XmppBackend::onIqStanza, nullptr, "iq", nullptr, this);
    xmpp_handler_add(conn_, &XmppBackend::onSmElement, kXmppSmNs, nullptr, nullptr, this);
  }

  // ---- The session's beginning and end (see XmppSession): what it does to the connection
  // and to the parts.
  bool serverReachable() override { return xmppReachable(config_.host, config_.port); }
  bool connect(const std::string& user, const std::string& password) override {
    reachedServer_ = false;
    closeDue_.reset();
    xmppLoopSocket = -1;  // until libstrophe makes the new one
    std::string jid = userJid(user) + "/" + config_.resource;
    xmpp_conn_set_jid(conn_, jid.c_str());
    xmpp_conn_set_pass(conn_, password.c_str());
    return xmpp_connect_client(conn_, config_.host.c_str(), static_cast<unsigned short>(config_.port),
                               &XmppBackend::onConnection, this) == XMPP_EOK;
  }
  void disconnect() override {
    flushOut(/*closing=*/true);
    if (closeDue_) { return; }  // closing already
    xmpp_disconnect(conn_);
    closeDue_ = Steady::now() + kLibraryCloseDeadline;
  }
  void cut() override {
    // Nothing more is written to a server that does not answer: libstrophe reads the end of
    // the socket at once, or ends the connection at its close deadline (one still connecting).
    out_.clear();
    if (xmppLoopSocket >= 0) { shutdown(xmppLoopSocket, SHUT_RDWR); }
    disconnect();
  }
  bool reachedServer() const override { return reachedServer_; }
  void sessionBegins(const std::string& user) override {
    rooms_.setUser(user);
    occupants_.setUser(user);
    requests_.setAccount(userJid(user), config_.domain);
    form_.setUser(user);
  }
  void connectionUp() override {
    sm_.enable();
    // The roster first: subscription answers reach only sessions that asked for it, and
    // the requests the server hands out again are told from answers by it.
    sendIq({}, "<iq type='get' id='{id}'><query xmlns='jabber:iq:roster'/></iq>",
           [this](xmpp_stanza_t* result) { contacts_.rosterLoaded(result); });
    askServerTime();
    sendXml("<presence/>");
    collectOffline();
    roomPresence_.connected();
    rooms_.connected();
  }
  void connectionDown(bool resend) override {
    out_.clear();  // written for the connection that ended
    closeDue_.reset();
    collectingOffline_ = false;
    sm_.stop();
    occupants_.clear();
    rooms_.disconnected();
    for (auto& done : requests_.closeAll()) { done(nullptr); }
    roomPresence_.disconnected();  // what waited for an entry goes to the next connection's outbox
    sm_.cut(resend);
  }
  void sessionEnds(bool online) override {
    // Nothing here waits on the server: the send under way ends first, as not written (it
    // goes at the next sign-in of the account), then every wait the session held, and every
    // request still unanswered, as if the connection had ended now.
    uploads_.signedOut();
    outbox_.signedOut();
    roomPresence_.signedOut();
    occupants_.clear();
    rooms_.signedOut();
    contacts_.clear();
    sm_.signedOut();
    for (auto& done : requests_.closeAll()) { done(nullptr); }
    if (online) {
      sm_.settle();
      sm_.closingAnswer();
      sendXml("<presence type='unavailable'/>");
    }
  }
  void answer(const Reply<ChatSession>& reply, base::Result<ChatSession> result) override {
    replyWith(reply, std::move(result));
  }
  void tell(std::function<void(ChatBackendSink&)> event) override { toSink(std::move(event)); }

  // Whether the connection under way got through to the server (libstrophe tells no
  // refused connection from a refused account): its socket has a peer.
  void noteServerReached() {
    if (session_.phase() != XmppSession::Phase::Connecting || reachedServer_ || xmppLoopSocket < 0) { return; }
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    reachedServer_ = getpeername(xmppLoopSocket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
  }

  static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t* error, void* data) {
    auto& session = static_cast<XmppBackend*>(data)->session_;
    if (event == XMPP_CONN_CONNECT) { return session.connected(); }
    if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
      session.connectionEnded(/*elsewhere=*/error && error->type == XMPP_SE_CONFLICT);
    }
  }

  // The server answers the ping after it has pushed what it kept offline. A connection
  // that ends first still hands over what arrived: the server has let go of it. A
  // sign-in ends with the answer, not before: until the server has taken the presence,
  // what a peer sends goes to offline storage, so the account is not reachable yet.
  void collectOffline() {
    collectingOffline_ = true;
    session_.asked(Steady::now());
    sendIq(config_.domain,
           "<iq type='get' to='" + xmppEscape(config_.domain) + "' id='{id}'><ping xmlns='urn:xmpp:ping'/></iq>",
           [this](xmpp_stanza_t* answer) {
             collectingOffline_ = false;
             if (answer && !xmppTimedOut(answer)) { session_.answered(Steady::now()); }
             if (answer) { session_.signInAnswered(); }
             if (!answer && offline_.empty()) { return; }
             toMain([batch = std::exchange(offline_, {})](XmppBackend& self) {
               if (auto sink = self.sink_.lock()) { return sink->offlineMessagesReceived(batch); }
               std::vector<std::uint64_t> marks;
               for (const auto& message : batch) { marks.push_back(message->wireMark); }
               self.messagesKept({}, std::move(marks));
             });
           });
  }

  // `xml` is written by this file with every value escaped, so it goes out as it is:
  // parsing it into a stanza tree only to serialise it again cost more than the send.
  void sendXml(const std::string& xml) {
    out_ += xml;
    sm_.countOutgoing();
  }

  // What the pass queued, in one write straight to the socket (the stream is plain TCP:
  // libstrophe would only copy it and write it a stanza at a time, one more poll each).
  // What the socket does not take stays here, ahead of what later passes queue, until the
  // socket is writable again: once a part of it went to libstrophe, nothing could tell
  // when libstrophe has written the whole (its queue length leaves out an element it has
  // begun), and a write of ours in between would land inside it. Before the stream is up,
  // and when it closes, everything goes through libstrophe, which writes its own there.
  void flushOut(bool closing = false) {
    if (out_.empty()) { return; }
    if (session_.online() && xmppLoopSocket >= 0 && xmpp_conn_send_queue_len(conn_) == 0) {
      ssize_t n = ::send(xmppLoopSocket, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        out_.erase(0, static_cast<size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        closing = true;  // a refused write: libstrophe finds the error itself
      }
      if (!closing) { return; }
    } else if (session_.online() && !closing) {
      return;  // behind what libstrophe still has to write
    }
    if (!out_.empty()) { xmpp_send_raw(conn_, out_.data(), out_.size()); }
    out_.clear();
  }

  // ---- Stream management (XEP-0198): its elements go to sm_, which counts both ways.
  static int onSmElement(xmpp_conn_t*, xmpp_stanza_t* element, void* data) {
    auto* self = static_cast<XmppBackend*>(data);
    const char* name = xmpp_stanza_get_name(element);
    if (name && std::string_view(name) == "a") {
      self->session_.answered(Steady::now());
    } else {
      self->session_.heard(Steady::now());
    }
    self->sm_.element(element);
    return 1;
  }

  // ---- Friend requests, roster and room answers: sent once online (a group's once this connection has
  // read the bookmarks, so that a group of ours is known as ours), and answered once the
  // server has counted them; a connection that ends first sends them again on the next.
  void performWhenOnline(const ChatAction& action, const Reply<base::Ok>& reply) {
    if (!session_.wanted()) { return replyWith(reply, notSignedIn()); }
    if (!session_.online()) {
      session_.whenOnline([this, action, reply](bool) { performWhenOnline(action, reply); });
      return;
    }
    if (contacts_.perform(action)) { return awaitAction(action, reply); }
    rooms_.fetch(
        [this, action, reply](const base::Result<std::vector<ChatGroup>>& listed) {
          if (!session_.online() || !listed.ok()) { return performWhenOnline(action, reply); }
          if (!groups_.contains(action.groupId)) {
            return replyWith(reply, base::Error{kChatErrorNotFound, "not a group of ours"});
          }
          if (action.kind == ChatAction::Kind::AcceptJoin) {
            rooms_.acceptApplication(action.groupId, action.user);
          } else if (action.kind == ChatAction::Kind::DeclineJoin) {
            rooms_.declineApplication(action.groupId, action.user, action.text);
          } else {
            roomPresence_.leave(action.groupId);
            rooms_.forget(action.groupId);
          }
          awaitAction(action, reply);
        },
        /*online=*/true);
  }

  // Answered once the server has counted it; a connection that ends first sends it again.
  void awaitAction(const ChatAction& action, const Reply<base::Ok>& reply) {
    sm_.awaitAction([this, action, reply](bool counted) {
      if (!counted) { return performWhenOnline(action, reply); }
      replyWith(reply, base::Ok{});
    });
  }

  // A request to `to` (empty: the person's own account). `xml` holds "{id}" where the
  // request id goes; `done` gets the answer from `to`, an error of our own when none came in
  // time, or null when the connection ended first.
  void sendIq(const std::string& to, std::string xml, std::function<void(xmpp_stanza_t*)> done) {
    std::string id = requests_.open(to, std::move(done));
    auto at = xml.find("{id}");
    if (at != std::string::npos) { xml.replace(at, 4, id); }
    sendXml(xml);
    later(kRequestTimeoutSeconds, [this, id] {
      auto done = requests_.expire(id);
      if (!done) { return; }
      const std::string text = fmt::format(
          "<iq type='error' id='{}'><error type='wait'><{} xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
          id, kXmppTimedOut);
      xmpp_stanza_t* timedOut = xmpp_stanza_new_from_string(ctx_, text.c_str());
      done(timedOut);
      if (timedOut) { xmpp_stanza_release(timedOut); }
    });
  }

  static int onIqStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<XmppBackend*>(data);
    self->session_.heard(Steady::now());
    self->sm_.countIncoming();
    const char* id = xmpp_stanza_get_id(stanza);
    const char* type = xmpp_stanza_get_type(stanza);
    std::string t = type ? type : "";
    if (id && (t == "result" || t == "error")) {
      // Only from whom it was asked: any account can send the app an answer.
      if (auto done = self->requests_.take(id, xmpp_stanza_get_from(stanza))) { done(stanza); }
    }
    return 1;
  }

  // How far this device's clock is from the server's (XEP-0202): where a room sent no
  // stamp, the rooms place a message by the server's time, never by this device's alone.
  void askServerTime() {
    const double askedAt = base::Clock::current().now();
    sendIq(config_.domain,
           "<iq type='get' to='" + xmppEscape(config_.domain) + "' id='{id}'><time xmlns='urn:xmpp:time'/></iq>",
           [this, askedAt](xmpp_stanza_t* answer) {
             xmpp_stanza_t* time =
                 answer ? xmpp_stanza_get_child_by_name_and_ns(answer, "time", "urn:xmpp:time") : nullptr;
             const std::string utc = time ? xmppChildText(ctx_, time, "utc", nullptr) : "";
             const std::int64_t server = xmppStampMs(utc.empty() ? nullptr : utc.c_str(), 0);
             if (server <= 0) { return; }
             // Taken as the server's time halfway through the round trip.
             rooms_.setServerClock(server, (askedAt + base::Clock::current().now()) / 2);
           });
  }

  static int onPresenceStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<XmppBackend*>(data);
    self->session_.heard(Steady::now());
    self->sm_.countIncoming();
    const char* from = xmpp_stanza_get_from(stanza);
    if (!from) { return 1; }
    if (xmppSameAddress(xmppDomain(from), self->config_.conference)) {
      self->roomPresence_.presence(stanza);
    } else {
      self->contacts_.presence(stanza);
    }
    return 1;
  }

  static int onMessageStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    static_cast<XmppBackend*>(data)->session_.heard(Steady::now());
    static_cast<XmppBackend*>(data)->sm_.countIncoming();
    static_cast<XmppBackend*>(data)->message(stanza);
    return 1;
  }

  void message(xmpp_stanza_t* stanza) {
    auto in = inbound_.read(stanza, collectingOffline_, hasSink_);
    using Kind = XmppInbound::Read::Kind;
    switch (in.kind) {
      case Kind::Error:
        return bounced(in.id, in.from);
      case Kind::Receipt:
        return received(in.id, in.from);
      case Kind::Displayed:
        return toSinkKept([receipt = ChatReceipt{in.id, in.from}](ChatBackendSink& sink) { sink.readAcked(receipt); });
      case Kind::Message:
        return deliver(std::move(in.message));
      case Kind::Offline:
        return offline_.push_back(std::move(in.message));
      case Kind::None:
        return;
    }
  }

  // One of ours came back as an error: a send ends only by an error from where it went.
  void bounced(const std::string& id, const std::string& from) {
    sm_.refused(id, from.c_str());
    if (auto peer = outbox_.bounced(id, from)) {
      toSinkKept([id, peer = *peer](ChatBackendSink& sink) {
        sink.deliveryAcked(id, peer, base::Error{kChatErrorServer, "the server could not deliver it"});
      });
    }
  }

  void received(const std::string& id, const std::string& peer) {
    sm_.receiptCame(id, peer);
    outbox_.received(id, peer);
    toSinkKept([id, peer](ChatBackendSink& sink) { sink.deliveryAcked(id, peer, base::Ok{}); });
  }

  const XmppServerConfig config_;
  XmppRooms rooms_{*this, config_.domain, config_.conference};
  XmppMessageForm form_{config_.domain, config_.conference};
  XmppUploads uploads_{*this, config_.upload};
  std::map<std::string, ChatGroup>& groups_ = rooms_.groups();  // the rooms' list, by room id
  std::weak_ptr<ChatBackendSink> sink_;                         // main thread
  // Whether a sink takes messages in: without one the loop thread hands nothing over, and
  // holds no receipt (a receipt leaves only once the app has kept the message).
  std::atomic<bool> hasSink_{false};
  std::shared_ptr<base::SerialQueue> files_;
  XmppLoop loop_;
  std::string out_;  // loop thread: what the pass sends, see flushOut

  // Loop thread only.
  xmpp_ctx_t* ctx_ = nullptr;
  xmpp_conn_t* conn_ = nullptr;
  XmppSession session_{*this, {config_.connectTimeout, config_.answerTimeout, config_.quietSpell}};
  bool reachedServer_ = false;                  // the connection under way got through to the server
  std::optional<Steady::time_point> closeDue_;  // libstrophe's close deadline, while it closes
  const XmppMemory* memory_ = nullptr;          // the context's, while the loop runs
  std::uint64_t takenAtRun_ = 0;                // memory_->taken() as libstrophe last ran
  bool collectingOffline_ = false;
  std::vector<std::shared_ptr<ChatMessage>> offline_;
  XmppRequests requests_;
  XmppOccupants occupants_{config_.domain, config_.conference};
  XmppRoomPresence roomPresence_{*this, rooms_, occupants_, config_.conference};
  XmppInbound inbound_{*this, rooms_, occupants_, form_, config_.domain, config_.conference};
  XmppContacts contacts_{*this, config_.domain};
  XmppStreamManagement sm_{*this, config_.domain, config_.conference};
  XmppOutbox outbox_{*this, uploads_, form_, sm_, rooms_, roomPresence_, config_.domain};
  std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
};

std::shared_ptr<ChatBackend> createXmppBackend(XmppServerConfig config) {
  auto backend = std::make_shared<XmppBackend>(std::move(config));
  backend->start();
  return backend;
}

}  // namespace sdk
