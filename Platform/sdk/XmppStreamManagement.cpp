#include "Platform/sdk/XmppStreamManagement.hpp"

#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

namespace sdk {

XmppStreamManagement::XmppStreamManagement(Link& link, std::string domain, std::string conference)
    : link_(link), domain_(std::move(domain)), conference_(std::move(conference)) {}

void XmppStreamManagement::enable() {
  on_ = true;
  sent_ = 0;
  acks_.restart();
  ackWanted_ = requested_ = false;
  link_.sendNonza(fmt::format("<enable xmlns='{}'/>", kXmppSmNs));
}

void XmppStreamManagement::awaitAck(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                                    ChatBackend::Reply<ChatSendReceipt> reply, std::string xml, TimePoint at) {
  if (message->kind == ChatKind::Single) {
    while (!unreceipted_.empty() && at - unreceipted_.front().sentAt > kReceiptWindow) {
      unreceiptedById_.erase(unreceipted_.front().id);
      unreceipted_.pop_front();
    }
    if (auto known = unreceiptedById_.find(message->messageId); known != unreceiptedById_.end()) {
      unreceipted_.erase(known->second);  // sent again: it counts from now
    }
    unreceipted_.push_back(Unreceipted{message->messageId, message->to, std::move(xml), at});
    unreceiptedById_[message->messageId] = std::prev(unreceipted_.end());
  }
  if (!on_) { return reply(*receipt); }
  waiting_.push_back(Waiting{sent_, std::move(message), std::move(receipt), std::move(reply), {}, nullptr});
  ackWanted_ = true;
}

void XmppStreamManagement::awaitAction(std::function<void(bool counted)> action) {
  if (!on_) { return action(true); }
  waiting_.push_back(Waiting{sent_, nullptr, nullptr, nullptr, {}, std::move(action)});
  ackWanted_ = true;
}

void XmppStreamManagement::sendKept(const std::string& xml) {
  if (!link_.online()) {
    if (!link_.signedIn()) { return; }
    link_.whenOnline([this, xml](bool online) {
      if (online) { sendKept(xml); }
    });
    return;
  }
  link_.sendStanza(xml);
  if (!on_) { return; }
  waiting_.push_back(Waiting{sent_, nullptr, nullptr, nullptr, xml, nullptr});
  constexpr size_t kKeptBacklog = 64;
  if (waiting_.size() >= kKeptBacklog) { ackWanted_ = true; }
}

bool XmppStreamManagement::requestAck() {
  if (!ackWanted_ || requested_ || !link_.online()) { return false; }
  ackWanted_ = false;
  requested_ = true;
  link_.sendNonza(fmt::format("<r xmlns='{}'/>", kXmppSmNs));
  return true;
}

bool XmppStreamManagement::refused(const std::string& id, const char* from) {
  // Never written again after a cut, whenever the refusal came: the peer has said no.
  if (auto known = unreceiptedById_.find(id);
      known != unreceiptedById_.end() && xmppAnswersFor(from, known->second->peer + "@" + domain_, /*room=*/false)) {
    unreceipted_.erase(known->second);
    unreceiptedById_.erase(known);
  }
  // It comes back before the count that covers it: that must not report it sent after all.
  auto refused = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& waiting) {
    return waiting.message && waiting.message->messageId == id;
  });
  if (refused == waiting_.end() || !cameFromWhereItWent(from, *refused->message)) { return false; }
  auto reply = std::move(refused->reply);
  waiting_.erase(refused);
  reply(base::Error{kChatErrorServer, "the server could not deliver it"});
  return true;
}

bool XmppStreamManagement::cameFromWhereItWent(const char* from, const ChatMessage& message) const {
  const bool room = message.kind != ChatKind::Single;
  return xmppAnswersFor(from, message.to + "@" + (room ? conference_ : domain_), room);
}

void XmppStreamManagement::receiptCame(const std::string& id, const std::string& peer) {
  auto known = unreceiptedById_.find(id);
  if (known == unreceiptedById_.end() || known->second->peer != peer) { return; }
  unreceipted_.erase(known->second);
  unreceiptedById_.erase(known);
}

std::uint64_t XmppStreamManagement::handOver(std::string receipt) {
  const std::uint64_t mark = acks_.handOver(std::move(receipt));
  if (acks_.holdsReceipts()) { wordWanted_ = true; }
  return mark;
}

bool XmppStreamManagement::noteKept(std::vector<std::uint64_t> kept, std::vector<std::uint64_t> dropped) {
  {
    std::lock_guard lock(wordsMutex_);
    words_.emplace_back(std::move(kept), std::move(dropped));
  }
  return wordWanted_.load();
}

void XmppStreamManagement::settle() {
  // The debt is noted before the words are read: a word that comes after it sees the debt
  // and wakes the loop (noteKept), so none is missed while it sleeps.
  std::vector<Word> words;
  {
    std::lock_guard lock(wordsMutex_);
    words.swap(words_);
  }
  for (auto& [kept, dropped] : words) {
    link_.settled(kept, dropped);
    for (auto& receipt : acks_.settle(std::move(kept), dropped)) { sendKept(receipt); }
  }
  if (auto count = acks_.dueAnswer()) { answer(*count); }
  wordWanted_ = acks_.holdsReceipts() || acks_.answerOwed();
}

void XmppStreamManagement::closingAnswer() {
  if (auto count = acks_.closingAnswer()) { answer(*count); }
}

void XmppStreamManagement::element(xmpp_stanza_t* element) {
  const char* name = xmpp_stanza_get_name(element);
  std::string_view what = name ? name : "";
  if (what == "enabled") {
    acks_.startCounting();
  } else if (what == "failed") {
    // Not served: messages count as delivered once written.
    on_ = false;
    acks_.stopCounting();
    acked(~std::uint64_t{0});
  } else if (what == "r") {
    asked();
  } else if (what == "a") {
    const char* h = xmpp_stanza_get_attribute(element, "h");
    if (!h) { return; }
    // The server's count is modulo 2^32; ours is wide: take the nearest value at or below
    // what was sent.
    std::uint64_t count = std::strtoull(h, nullptr, 10) & 0xFFFFFFFFu;
    std::uint64_t handled = (sent_ & ~std::uint64_t{0xFFFFFFFFu}) | count;
    if (handled > sent_) { handled -= std::uint64_t{1} << 32; }
    requested_ = false;
    acked(handled);
    if (!waiting_.empty()) { ackWanted_ = true; }
  }
}

void XmppStreamManagement::stop() {
  on_ = false;
  acks_.stopCounting();
}

void XmppStreamManagement::cut(bool resend) {
  resendUnreceipted(resend);
  letGo(resend);
}

void XmppStreamManagement::signedOut() {
  acks_.clear();
  letGo(/*resend=*/false);
  // Now, not at the connection's end: a sign-in may come first, and what goes again then
  // would go under its account.
  resendUnreceipted(/*resend=*/false);
}

void XmppStreamManagement::acked(std::uint64_t handled) {
  while (!waiting_.empty() && waiting_.front().count <= handled) {
    auto done = std::move(waiting_.front());
    waiting_.pop_front();
    if (done.message) { done.reply(*done.receipt); }
    if (done.action) { done.action(true); }
  }
}

void XmppStreamManagement::letGo(bool resend) {
  for (auto& done : std::exchange(waiting_, {})) {
    if (done.action) {
      done.action(false);
      continue;
    }
    if (!done.message) {
      if (resend) { sendKept(done.stanza); }
      continue;
    }
    if (!resend) {
      // Written, and maybe taken: not a message that never left (kChatErrorNotLoggedIn).
      done.reply(base::Error{kChatErrorNetwork, "signed out before the server said it had it"});
      continue;
    }
    link_.sendAgain(std::move(done.message), std::move(done.receipt), std::move(done.reply));
  }
}

void XmppStreamManagement::answer(std::uint64_t count) {
  link_.sendNonza(fmt::format("<a xmlns='{}' h='{}'/>", kXmppSmNs, count & 0xFFFFFFFFu));
}

void XmppStreamManagement::asked() {
  // Answered once the app has kept what came before the request (the server waits, and
  // asks nothing more meanwhile), so that one answer does.
  acks_.asked();
  wordWanted_ = true;
  settle();
}

void XmppStreamManagement::resendUnreceipted(bool resend) {
  // What the server acknowledged without a receipt coming back goes again first (the
  // unacknowledged, sent again after it, follow in order).
  std::set<std::string> unacknowledged;
  for (const auto& waiting : waiting_) {
    if (waiting.message) { unacknowledged.insert(waiting.message->messageId); }
  }
  for (auto& entry : std::exchange(unreceipted_, {})) {
    if (resend && !unacknowledged.contains(entry.id)) { sendKept(entry.xml); }
  }
  unreceiptedById_.clear();
}

}  // namespace sdk
