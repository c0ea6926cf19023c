/*
 * Runs each action through add, send and answered, with queued_ holding it until it ends. A reply
 * comes back tagged with the opened_ and rounds_ values of its send: the first tells whether the
 * queue has been reopened since, the second whether a sendAll passed while the action was out. Not
 * signed in, network and cancelled errors keep the action; success or another error ends it.
 */
#include "Platform/sdk/ChatActionQueue.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatStore.hpp"

#include <utility>

namespace sdk {

std::shared_ptr<ChatActionQueue> ChatActionQueue::create(Perform perform, Ended ended) {
  return std::shared_ptr<ChatActionQueue>(new ChatActionQueue(std::move(perform), std::move(ended)));
}

void ChatActionQueue::open(std::shared_ptr<ChatStore> store) {
  base::assertMainThread();
  ++opened_;
  queued_.clear();
  store_ = std::move(store);
  if (!store_) { return; }
  // Restored actions have no done callbacks, so their end is reported through ended_ alone. They
  // wait for the next sendAll.
  for (auto& [row, action] : store_->actions()) { queued_[row].action = std::move(action); }
}

base::Status ChatActionQueue::add(ChatAction action, Done done, bool sendNow) {
  base::assertMainThread();
  for (auto& [row, queued] : queued_) {
    // A match returns without looking at sendNow, so joining a waiting action doesn't send it.
    if (queued.action != action) { continue; }
    if (done) { queued.waiting.push_back(std::move(done)); }
    return base::Ok{};
  }
  // The first action without a store gets row -1, the next -2. The counter runs on across open
  // calls.
  std::int64_t row = -static_cast<std::int64_t>(++unstored_);
  if (store_) {
    auto kept = store_->addAction(action);
    if (!kept.ok()) { return kept.error(); }
    row = kept.value();
  }
  auto& queued = queued_[row];
  queued.action = std::move(action);
  if (done) { queued.waiting.push_back(std::move(done)); }
  if (sendNow) { send(row); }
  return base::Ok{};
}

void ChatActionQueue::sendAll() {
  base::assertMainThread();
  // Raised before the sends so that they carry the new number, while an action already out keeps
  // its older one.
  ++rounds_;
  for (auto& [row, queued] : queued_) {
    // The reply must come on a later turn: answered can erase from queued_, which would break this
    // loop.
    if (!queued.onItsWay) { send(row); }
  }
}

bool ChatActionQueue::answerWaits(const std::string& groupId, const std::string& user) const {
  // Answered here already, the answer still on its way: the server hands a request it has
  // no answer to out again at each sign-in.
  for (const auto& [row, queued] : queued_) {
    const auto kind = queued.action.kind;
    const bool buddy = kind == ChatAction::Kind::AcceptBuddy || kind == ChatAction::Kind::DeclineBuddy;
    const bool join = kind == ChatAction::Kind::AcceptJoin || kind == ChatAction::Kind::DeclineJoin;
    if ((groupId.empty() ? buddy : join) && queued.action.groupId == groupId && queued.action.user == user) {
      return true;
    }
  }
  return false;
}

std::vector<ChatAction> ChatActionQueue::pending() const {
  std::vector<ChatAction> out;
  for (const auto& [row, queued] : queued_) { out.push_back(queued.action); }
  return out;
}

void ChatActionQueue::send(std::int64_t row) {
  auto it = queued_.find(row);
  if (it == queued_.end()) { return; }
  it->second.onItsWay = true;
  perform_(it->second.action,
           [weak = weak_from_this(), row, round = rounds_, opened = opened_](const base::Result<base::Ok>& result) {
             auto self = weak.lock();
             if (!self || self->opened_ != opened) { return; }  // another account's now
             self->answered(row, round, result);
           });
}

void ChatActionQueue::answered(std::int64_t row, std::uint64_t round, const base::Result<base::Ok>& result) {
  auto queued = queued_.find(row);
  if (queued == queued_.end()) { return; }
  const int code = result.ok() ? 0 : result.error().code;
  if (code == kChatErrorNotLoggedIn || code == kChatErrorNetwork || code == kChatErrorCancelled) {
    // Kept: the next sign-in or connection sends it, or the one that came while this
    // refusal was on its way.
    queued->second.onItsWay = false;
    // Sent in round 1 and refused after sendAll made it 2: that sendAll skipped the action, so it
    // goes again now, tagged 2. Refused again with no new round, it waits.
    if (rounds_ != round) { send(row); }
    return;
  }
  // Taken out of the queue and the store before any callback runs, so a handler can add the same
  // action afresh or reopen the queue.
  auto waiting = std::move(queued->second.waiting);
  const ChatAction action = std::move(queued->second.action);
  queued_.erase(queued);
  if (store_) { store_->removeAction(row); }
  const base::Status status = result.ok() ? base::Status(base::Ok{}) : base::Status(result.error());
  auto keep = shared_from_this();  // a handler may drop the queue's owner
  for (const auto& done : waiting) { done(status); }
  if (ended_) { ended_(action, status); }
}

}  // namespace sdk
