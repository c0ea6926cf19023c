/*
 * Keeps two books by mark: the counts of stanzas still open and the receipts waiting on them.
 * handOver fills both, settle empties them, and the answers to the server are worked out from what
 * is left.
 */
#include "Platform/sdk/XmppAckLedger.hpp"

#include <algorithm>
#include <utility>

namespace sdk {

void XmppAckLedger::restart() {
  counting_ = owed_ = false;
  seen_ = answered_ = owedUntil_ = 0;
  open_.clear();  // the server hands out again what the old stream did not hear handled
}

void XmppAckLedger::clear() {
  restart();
  receipts_.clear();
}

std::uint64_t XmppAckLedger::handOver(std::string receipt) {
  const std::uint64_t mark = ++marks_;
  if (counting_) { open_.emplace(mark, seen_); }
  if (!receipt.empty()) { receipts_.emplace(mark, std::move(receipt)); }
  return mark;
}

std::vector<std::string> XmppAckLedger::settle(std::vector<std::uint64_t> kept,
                                               const std::vector<std::uint64_t>& dropped) {
  // Marks grow in order of arrival, so sorting them puts the receipts in that order.
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> leaving;
  for (std::uint64_t mark : kept) {
    open_.erase(mark);
    if (auto held = receipts_.find(mark); held != receipts_.end()) {
      leaving.push_back(std::move(held->second));
      receipts_.erase(held);
    }
  }
  for (std::uint64_t mark : dropped) {
    open_.erase(mark);
    receipts_.erase(mark);
  }
  return leaving;
}

std::uint64_t XmppAckLedger::handled() const {
  // Counts rise with marks, so the first entry is the lowest: with 7 seen and 5 and 7 open this is
  // 4, then 6 once 5 is settled.
  return open_.empty() ? seen_ : open_.begin()->second - 1;
}

void XmppAckLedger::asked() {
  owedUntil_ = seen_;
  owed_ = true;
}

std::optional<std::uint64_t> XmppAckLedger::dueAnswer() {
  // Asked at 5 with 4 open, handled() is 3 and the answer waits.
  if (!owed_ || handled() < owedUntil_) { return std::nullopt; }
  return answer();
}

std::optional<std::uint64_t> XmppAckLedger::closingAnswer() {
  if (!counting_ || handled() <= answered_) { return std::nullopt; }
  return answer();
}

std::uint64_t XmppAckLedger::answer() {
  owed_ = false;
  answered_ = handled();
  return answered_;
}

}  // namespace sdk
