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
  refused_.erase(message->messageId);  // the person sends it anew
  queue_.push_back(Send{std::move(message), std::move(reply)});
  next();
}

void XmppOutbox::next() {
  if (current_ || queue_.empty()) { return; }
  current_ = std::make_shared<Send>(std::move(queue_.front()));
  queue_.pop_front();
  auto send = current_;
  auto message = send->message;
  auto receipt = std::make_shared<ChatSendReceipt>();
  receipt->timestamp = message->timestamp;
  // Once; nothing once the sign-out has answered it.
  auto answer = [this, send](base::Result<ChatSendReceipt> result) {
    if (!send->reply) { return; }
    std::exchange(send->reply, nullptr)(result);
    written(send.get());  // a failure before the write
  };
  uploads_.upload(message, receipt, [this, send, message, receipt, answer](base::Status uploaded) {
    if (!send->reply) { return; }  // ended by the sign-out
    if (!uploaded.ok()) { return answer(uploaded.error()); }
    writeWhenOnline(Write{message, receipt, answer, session_, /*before=*/false});
  });
}

void XmppOutbox::written(const Send* send) {
  if (!current_ || current_.get() != send) { return; }
  current_.reset();
  next();
}

void XmppOutbox::signedOut() {
  ++session_;
  refused_.clear();
  const base::Error notSent{kChatErrorNotLoggedIn, "signed out"};
  // Taken out first: a reply may queue more, which fails at once (not signed in).
  auto current = std::exchange(current_, nullptr);
  auto queued = std::exchange(queue_, {});
  if (current && current->reply) { std::exchange(current->reply, nullptr)(notSent); }
  for (auto& send : queued) { send.reply(notSent); }
}

void XmppOutbox::sendAgain(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                           Reply reply) {
  writeWhenOnline(Write{std::move(message), std::move(receipt), std::move(reply), session_, /*before=*/true});
}

void XmppOutbox::writeWhenOnline(Write w, bool anywhere) {
  auto write = [this, w](bool online) {
    // A wait of a session that has ended goes nowhere, also once another has begun.
    if (!online || w.session != session_) {
      return w.reply(w.before ? base::Error{kChatErrorNetwork, "signed out before the server said it had it"}
                              : base::Error{kChatErrorNotLoggedIn, "signed out"});
    }
    const auto& message = w.message;
    if (message->kind == ChatKind::Single && refused_.contains(message->messageId)) {
      return w.reply(base::Error{kChatErrorServer, "the server could not deliver it"});
    }
    std::string xml = form_.stanza(*message);
    link_.sendStanza(xml);
    if (message->kind == ChatKind::Single) { sentSingles_[message->messageId] = message->to; }
    // A refusal that comes before the server's count stands: the count does not undo it.
    auto counted = [this, id = message->messageId, reply = w.reply](base::Result<ChatSendReceipt> result) {
      if (result.ok() && refused_.contains(id)) {
        return reply(base::Error{kChatErrorServer, "the server could not deliver it"});
      }
      reply(std::move(result));
    };
    stream_.awaitAck(message, w.receipt, counted, std::move(xml), std::chrono::steady_clock::now());
    if (current_ && current_->message == message) { written(current_.get()); }
  };
  if (!link_.signedIn() || w.session != session_) { return write(false); }
  if (!link_.online()) {  // waits for the connection; the sender sees state 1 until then
    link_.whenOnline([this, w, write](bool online) {
      if (!online) { return write(false); }
      writeWhenOnline(w);
    });
    return;
  }
  const std::string room = w.message->to;
  if (anywhere || w.message->kind == ChatKind::Single || presence_.isIn(room)) { return write(true); }
  // A room takes a message only from an occupant: one sent while we are on our way in
  // (the sign-in's unsent ones go before the bookmarks are read) would be refused and lost.
  auto again = [this, w](bool anywhere) { writeWhenOnline(w, anywhere); };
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
  refused_.insert(id);
  return peer;
}

void XmppOutbox::received(const std::string& id, const std::string& peer) {
  if (auto sent = sentSingles_.find(id); sent != sentSingles_.end() && sent->second == peer) {
    sentSingles_.erase(sent);
  }
}

}  // namespace sdk
