#pragma once

#include "Platform/sdk/ChatBackend.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
  // with why it failed.
  void send(std::shared_ptr<ChatMessage> message, Reply reply);
  // Writes `message` once online and, for a room's, once we are in the room (`anywhere`: even
  // while we are not, and the server says what it makes of it).
  void sendWhenOnline(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt, Reply reply,
                      bool anywhere = false);
  // Our one-to-one message `id` came back as an error from `from`: the peer it went to when
  // it came from that peer's address (the server answers from there), else none.
  std::optional<std::string> bounced(const std::string& id, const std::string& from);
  // `peer` has our message `id`.
  void received(const std::string& id, const std::string& peer);
  // The session ended: each queued message fails.
  void signedOut();

 private:
  // The next may go once this one is on the wire; its count comes later and holds nothing up.
  void written(const ChatMessage* message);
  void next();

  Link& link_;
  XmppUploads& uploads_;
  const XmppMessageForm& form_;
  XmppStreamManagement& stream_;
  XmppRooms& rooms_;
  XmppRoomPresence& presence_;
  std::deque<std::function<void()>> queue_;
  bool sending_ = false;
  const ChatMessage* sendingMessage_ = nullptr;     // compared only: the queue's message in progress
  std::map<std::string, std::string> sentSingles_;  // one-to-one messages sent: id → peer
  const std::string domain_;
};

}  // namespace sdk
