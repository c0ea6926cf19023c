#include "Platform/sdk/XmppOutbox.hpp"

#include "Platform/sdk/XmppMessageForm.hpp"
#include "Platform/sdk/XmppRoomPresence.hpp"
#include "Platform/sdk/XmppRooms.hpp"
#include "Platform/sdk/XmppStreamManagement.hpp"
#include "Platform/sdk/XmppUploads.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <chrono>
#include <utility>

namespace sdk {

XmppOutbox::XmppOutbox(Link& link, XmppUploads& uploads, const XmppMessageForm& form, XmppStreamManagement& stream,
                       XmppRooms& rooms, XmppRoomPresence& presence, std::string domain)
    : link_(link),
      uploads_(uploads),
      form_(form),
      stream_(stream),
      rooms_(rooms),
      presence_(presence),
      domain_(std::move(domain)) {}

void XmppOutbox::send(std::shared_ptr<ChatMessage> message, Reply reply) {
  if (!link_.signedIn()) { return reply(base::Error{kChatErrorNotLoggedIn, "not signed in"}); }
  queue_.push_back([this, message, reply] {
    if (!link_.signedIn()) {
      reply(base::Error{kChatErrorNotLoggedIn, "signed out"});
      sending_ = false;
      return;
    }
    auto receipt = std::make_shared<ChatSendReceipt>();
    receipt->timestamp = message->timestamp;
    sendingMessage_ = message.get();
    auto answer = [this, reply, sent = message.get()](base::Result<ChatSendReceipt> result) {
      reply(result);
      written(sent);  // a failure before the write
    };
    uploads_.upload(message, receipt, [this, message, receipt, answer](base::Status uploaded) {
      if (!uploaded.ok()) { return answer(uploaded.error()); }
      sendWhenOnline(message, receipt, answer);
    });
  });
  next();
}

void XmppOutbox::written(const ChatMessage* message) {
  if (!sending_ || sendingMessage_ != message) { return; }
  sending_ = false;
  sendingMessage_ = nullptr;
  next();
}

void XmppOutbox::next() {
  if (sending_ || queue_.empty()) { return; }
  sending_ = true;
  auto job = std::move(queue_.front());
  queue_.pop_front();
  job();
}

void XmppOutbox::signedOut() {
  while (!queue_.empty()) { next(); }  // each fails at once: not signed in
}

void XmppOutbox::sendWhenOnline(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                                Reply reply, bool anywhere) {
  auto write = [this, message, receipt, reply](bool online) {
    if (!online) { return reply(base::Error{kChatErrorNotLoggedIn, "signed out"}); }
    std::string xml = form_.stanza(*message);
    link_.sendStanza(xml);
    if (message->kind == ChatKind::Single) { sentSingles_[message->messageId] = message->to; }
    stream_.awaitAck(message, receipt, reply, std::move(xml), std::chrono::steady_clock::now());
    written(message.get());
  };
  if (!link_.signedIn()) { return write(false); }
  if (!link_.online()) {  // waits for the connection; the sender sees state 1 until then
    link_.whenOnline([this, message, receipt, reply, write](bool online) {
      if (!online) { return write(false); }
      sendWhenOnline(message, receipt, reply);
    });
    return;
  }
  const std::string room = message->to;
  if (anywhere || message->kind == ChatKind::Single || presence_.isIn(room)) { return write(true); }
  // A room takes a message only from an occupant: one sent while we are on our way in
  // (the sign-in's unsent ones go before the bookmarks are read) would be refused and lost.
  auto again = [this, message, receipt, reply](bool anywhere) { sendWhenOnline(message, receipt, reply, anywhere); };
  if (presence_.isEntering(room)) { return presence_.waitForEntry(room, again); }
  rooms_.fetch(
      [this, room, again](const base::Result<std::vector<ChatGroup>>&) {
        if (presence_.isEntering(room)) { return presence_.waitForEntry(room, again); }
        again(/*anywhere=*/!presence_.isIn(room));  // none of ours to enter: the server says
      },
      /*online=*/true);
}

std::optional<std::string> XmppOutbox::bounced(const std::string& id, const std::string& from) {
  auto sent = sentSingles_.find(id);
  if (sent == sentSingles_.end() || !xmppAnswersFor(from.c_str(), sent->second + "@" + domain_, /*room=*/false)) {
    return std::nullopt;
  }
  std::string peer = sent->second;
  sentSingles_.erase(sent);
  return peer;
}

void XmppOutbox::received(const std::string& id, const std::string& peer) {
  if (auto sent = sentSingles_.find(id); sent != sentSingles_.end() && sent->second == peer) {
    sentSingles_.erase(sent);
  }
}

}  // namespace sdk
