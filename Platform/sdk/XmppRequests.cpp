/*
 * Holds each request's callback under its id until an answer, a time-out or the connection's end
 * takes it out, whichever comes first; callbacks are returned rather than run here, so the entry
 * is already gone when the caller runs one.
 */
#include "Platform/sdk/XmppRequests.hpp"

#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace sdk {

void XmppRequests::setAccount(std::string bareJid, std::string domain) {
  account_ = std::move(bareJid);
  domain_ = std::move(domain);
}

std::string XmppRequests::open(const std::string& to, Done done) {
  std::string id = xmppUnguessableId("q");
  // On a duplicate id emplace would keep the old entry and drop the new callback.
  while (open_.contains(id)) { id = xmppUnguessableId("q"); }
  open_.emplace(id, Open{to, std::move(done), sent_++});
  return id;
}

XmppRequests::Done XmppRequests::take(std::string_view id, const char* from) {
  auto it = open_.find(id);
  // A mismatched sender leaves the request open, so the real answer can still take it.
  if (it == open_.end() || !answersFor(it->second.to, from)) { return {}; }
  Done done = std::move(it->second.done);
  open_.erase(it);
  return done;
}

XmppRequests::Done XmppRequests::expire(const std::string& id) {
  auto it = open_.find(id);
  if (it == open_.end()) { return {}; }
  Done done = std::move(it->second.done);
  open_.erase(it);
  return done;
}

std::vector<XmppRequests::Done> XmppRequests::closeAll() {
  std::vector<Open> all;
  for (auto& [id, request] : open_) { all.push_back(std::move(request)); }
  open_.clear();
  // The map iterates by id, so the send counter restores the order.
  std::sort(all.begin(), all.end(), [](const Open& a, const Open& b) { return a.order < b.order; });
  std::vector<Done> dones;
  for (auto& request : all) { dones.push_back(std::move(request.done)); }
  return dones;
}

bool XmppRequests::answersFor(const std::string& to, const char* from) const {
  if (to.empty() || xmppSameAddress(xmppPrepared(to), account_)) {
    // The server answers for the account: without a `from`, or as the account or itself.
    return !from || xmppSameAddress(from, account_) || xmppSameAddress(from, domain_);
  }
  // So a room's answer without a sender is refused.
  if (!from) { return xmppSameAddress(xmppPrepared(to), domain_); }  // only the server itself leaves it out
  return xmppSameAddress(from, to);
}

}  // namespace sdk
