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

namespace sdk {

class XmppMessageForm;
class XmppRoomPresence;
class XmppRooms;
class XmppStreamManagement;
class XmppUploads;

/// The person's messages on their way out: one at a time, so that uploads never reorder
/// what was sent; each waits for the connection, and a room's for our entry (a room takes
/// a message only from an occupant); once written, the stream's count tells it arrived.
/// Also which one-to-one messages went to whom, so that only that peer's receipt or error
/// answers one. Loop thread only.
class XmppOutbox {
 public:
  /// What it uses of the connection.
  class Link {
   public:
    virtual ~Link() = default;
    virtual void sendStanza(const std::string& xml) = 0;
    virtual bool signedIn() const = 0;
    virtual bool online() const = 0;
    // `job` runs once online (true), or when the session ends first (false).
    virtual void whenOnline(std::function<void(bool online)> job) = 0;
  };
  using Reply = ChatBackend::Reply<ChatSendReceipt>;  // called on the loop thread

  XmppOutbox(Link& link, XmppUploads& uploads, const XmppMessageForm& form, XmppStreamManagement& stream,
             XmppRooms& rooms, XmppRoomPresence& presence, std::string domain);

  // Queues `message` (its files uploaded first); `reply` once the server has counted it, or
  // with why it failed. A message sent anew after the peer refused it goes again.
  void send(std::shared_ptr<ChatMessage> message, Reply reply);
  // Writes again, once online, a message a cut left without the server's count (and, for a
  // room's, once we are in the room). It was written before: a session that ends first fails
  // it as maybe taken (kChatErrorNetwork). One its peer refused is not written again: its
  // reply hears the refusal.
  void sendAgain(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt, Reply reply);
  // Our one-to-one message `id` came back as an error from `from`: the peer it went to when
  // it came from that peer's address (the server answers from there), else none. A refusal
  // is final: the message is not written again, and a count of the server's that comes
  // after it does not report it sent.
  std::optional<std::string> bounced(const std::string& id, const std::string& from);
  // `peer` has our message `id`.
  void received(const std::string& id, const std::string& peer);
  // The session ended: the send under way and each queued one fail at once (kChatErrorNotLoggedIn:
  // not written), whatever they waited for (a slot, a transfer, the connection, a room), and
  // nothing of them goes later, under this account or another.
  void signedOut();

 private:
  // A message of the queue and its reply, taken when answered.
  struct Send {
    std::shared_ptr<ChatMessage> message;
    Reply reply;
  };
  void next();
  // The next may go once this one is on the wire; its count comes later and holds nothing up.
  void written(const Send* send);
  // Writes `message` once online and, for a room's, once we are in the room (`anywhere`: even
  // while we are not, and the server says what it makes of it), unless `session` has ended
  // first; `before`: it was written before (see sendAgain).
  struct Write {
    std::shared_ptr<ChatMessage> message;
    std::shared_ptr<ChatSendReceipt> receipt;
    Reply reply;
    std::uint64_t session = 0;
    bool before = false;
  };
  void writeWhenOnline(Write write, bool anywhere = false);

  Link& link_;
  XmppUploads& uploads_;
  const XmppMessageForm& form_;
  XmppStreamManagement& stream_;
  XmppRooms& rooms_;
  XmppRoomPresence& presence_;
  std::deque<Send> queue_;
  std::shared_ptr<Send> current_;                   // the send under way, until written
  std::uint64_t session_ = 0;                       // moves on at each sign-out: what waited for the last goes nowhere
  std::map<std::string, std::string> sentSingles_;  // one-to-one messages sent: id → peer
  std::set<std::string> refused_;                   // one-to-one messages their peer refused, this session
  const std::string domain_;
};

}  // namespace sdk
