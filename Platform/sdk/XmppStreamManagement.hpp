#pragma once

#include "Platform/sdk/ChatBackend.hpp"
#include "Platform/sdk/XmppAckLedger.hpp"

#include <strophe.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sdk {

inline constexpr const char* kXmppSmNs = "urn:xmpp:sm:3";

/// Stream management (XEP-0198) of one account's connections: a message counts as delivered
/// once the server says it has handled it, not when the socket took it. Only the counts are
/// used, no resumption: a connection that ends sends the unacknowledged messages (and
/// receipts and read markers) again, and the messages of the last kReceiptWindow still
/// without a receipt (a server that crashes loses what it acknowledged but had not passed
/// on). The other way, the server hears a stanza handled once the app has kept it (see
/// XmppAckLedger). The server's <failed/> makes the write all there is to go by; an error
/// from where a message went ends it as refused. Loop thread only, but for noteKept.
class XmppStreamManagement {
 public:
  /// What stream management uses of the connection it rides on.
  class Link {
   public:
    virtual ~Link() = default;
    // A stanza the server counts (a message, a receipt), written as it is; the connection
    // counts it through countOutgoing, as it does every stanza it sends.
    virtual void sendStanza(const std::string& xml) = 0;
    // An element of stream management itself, which neither side counts.
    virtual void sendNonza(const std::string& xml) = 0;
    // The stream is up: what is sent now goes on it.
    virtual bool online() const = 0;
    virtual bool signedIn() const = 0;
    // `job` runs once online (true), or with false when the session ends first.
    virtual void whenOnline(std::function<void(bool online)> job) = 0;
    // A message the connection's end cut short goes again, now or on the next connection,
    // and `reply` hears of it as of the first send.
    virtual void sendAgain(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                           ChatBackend::Reply<ChatSendReceipt> reply) = 0;
    // The app's word on what it was handed (see noteKept), before the receipts it frees leave.
    virtual void settled(const std::vector<std::uint64_t>& kept, const std::vector<std::uint64_t>& dropped) = 0;
  };

  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds kReceiptWindow{30};

  // `domain`, `conference`: where a one-to-one message and a room's message go.
  XmppStreamManagement(Link& link, std::string domain, std::string conference);

  // ---- Ours, counted by the server.
  // Sent first on each connection: the server counts our stanzas from here, ours from its
  // <enabled/>.
  void enable();
  // Every stanza the connection sends.
  void countOutgoing() {
    if (on_) { ++sent_; }
  }
  // As if `stanzas` more had been sent (a long stream, whose count passed 2^32).
  void countOutgoingForTesting(std::uint64_t stanzas) {
    if (on_) { sent_ += stanzas; }
  }
  // `message`, just written as `xml` at `at`, waits for the server's count to reach it, and
  // `reply` hears of it then (at once without stream management: a server that refused it).
  // A one-to-one message also waits for its receipt for kReceiptWindow.
  void awaitAck(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                ChatBackend::Reply<ChatSendReceipt> reply, std::string xml, TimePoint at);
  // What was just sent (an answer, a friend request) is told true once counted, false when
  // the connection ended first; true at once without stream management.
  void awaitAction(std::function<void(bool counted)> action);
  // A stanza that must not be lost with the connection (a receipt, a read marker): sent
  // once online (dropped when signed out), kept until the server counts it, and sent again
  // on the next connection, else. It asks for no count of its own: the messages' requests
  // cover it, or a backlog.
  void sendKept(const std::string& xml);
  // Once per pass, after the pass's messages: one request at a time, the answer covers
  // everything sent before it. Whether a request went out now.
  bool requestAck();
  // An error message with `id` from `from`: it ends the send of ours it names (the server
  // refused it, before its count would report it sent) only from where that message went:
  // the room's own address, or the peer's account (any of its resources). A member of the
  // room, or anyone else who read the id, ends nothing. A one-to-one message its peer refused
  // is not sent again after a cut, also when the count came first. Whether it ended a send.
  bool refused(const std::string& id, const char* from);
  // A receipt for `id` from `peer` (the account's name): it came, if that is who it went to.
  void receiptCame(const std::string& id, const std::string& peer);

  // ---- The server's, counted by us.
  void countIncoming() { acks_.countIncoming(); }
  // The stanza counted last goes to the app: until it settles it, the count stops short of
  // it, and `receipt` (empty: none) waits. Its mark for noteKept.
  std::uint64_t handOver(std::string receipt = {});
  // The app's word on what it was handed, from any thread; read by settle. Whether the
  // loop must wake for it (a receipt or the server's count waits on it).
  bool noteKept(std::vector<std::uint64_t> kept, std::vector<std::uint64_t> dropped);
  // The words since the last pass: receipts of what the app kept leave, and the count the
  // server asked for once it covers what came before the request.
  void settle();
  // The count the server has not heard yet, as the stream closes.
  void closingAnswer();

  // <enabled/>, <failed/>, <r/> and <a/> of the stream management namespace.
  void element(xmpp_stanza_t* element);

  // ---- Ends.
  // The stream ended: neither side counts any more.
  void stop();
  // After stop: what waited for the server's count, and the messages without a receipt,
  // go again (`resend`) or fail (kChatErrorNetwork: written, maybe taken).
  void cut(bool resend);
  // The session ended: what waited for the count fails (kChatErrorNetwork), nothing is held,
  // and nothing of it goes again on a later connection (a later session's, maybe another
  // account's).
  void signedOut();

 private:
  struct Waiting {
    std::uint64_t count = 0;  // ours sent when it was
    std::shared_ptr<ChatMessage> message;
    std::shared_ptr<ChatSendReceipt> receipt;
    ChatBackend::Reply<ChatSendReceipt> reply;
    std::string stanza;                // or a stanza sent again as it is (no message)
    std::function<void(bool)> action;  // or an action told whether it was counted
  };
  struct Unreceipted {
    std::string id;
    std::string peer;  // who it went to
    std::string xml;
    TimePoint sentAt;
  };
  using Word = std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>>;

  void acked(std::uint64_t handled);
  void letGo(bool resend);
  void answer(std::uint64_t count);
  void asked();
  void resendUnreceipted(bool resend);
  // Whether `from` is where `message` went, as the server writes it.
  bool cameFromWhereItWent(const char* from, const ChatMessage& message) const;

  Link& link_;
  const std::string domain_, conference_;
  // Ours: counted (on_) once the stream is enabled, until it ends or the server refuses.
  bool on_ = false;
  std::uint64_t sent_ = 0;
  bool ackWanted_ = false;
  bool requested_ = false;  // a request is out, its answer still to come
  std::deque<Waiting> waiting_;
  // The server's.
  XmppAckLedger acks_;
  // The app's words on what it was handed (noteKept), and whether one must wake the loop.
  std::mutex wordsMutex_;
  std::vector<Word> words_;
  std::atomic<bool> wordWanted_{false};
  // One-to-one messages of the last kReceiptWindow without a receipt, oldest first.
  std::list<Unreceipted> unreceipted_;
  std::unordered_map<std::string, std::list<Unreceipted>::iterator> unreceiptedById_;
};

}  // namespace sdk
