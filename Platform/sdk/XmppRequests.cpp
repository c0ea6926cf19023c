#include "Platform/sdk/XmppRequests.hpp"

#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <utility>

namespace sdk {

namespace {

// 128 bits from the system's random source: a counter on a fixed resource is guessable by
// anyone, and a guessed id would let an answer in from whoever can reach the address.
std::string unguessableId() {
  static thread_local std::random_device device;
  std::string id = "q";
  for (int i = 0; i < 4; ++i) { id += fmt::format("{:08x}", static_cast<unsigned>(device())); }
  return id;
}

}  // namespace

void XmppRequests::setAccount(std::string bareJid, std::string domain) {
  account_ = std::move(bareJid);
  domain_ = std::move(domain);
}

std::string XmppRequests::open(const std::string& to, Done done) {
  std::string id = unguessableId();
  while (open_.contains(id)) { id = unguessableId(); }
  open_.emplace(id, Open{to, std::move(done), sent_++});
  return id;
}

XmppRequests::Done XmppRequests::take(std::string_view id, const char* from) {
  auto it = open_.find(id);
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
  std::sort(all.begin(), all.end(), [](const Open& a, const Open& b) { return a.order < b.order; });
  std::vector<Done> dones;
  for (auto& request : all) { dones.push_back(std::move(request.done)); }
  return dones;
}

bool XmppRequests::answersFor(const std::string& to, const char* from) const {
  if (to.empty() || xmppSameAddress(to, account_)) {
    // The server answers for the account: without a `from`, or as the account or itself.
    return !from || xmppSameAddress(from, account_) || xmppSameAddress(from, domain_);
  }
  if (!from) { return xmppSameAddress(to, domain_); }  // only the server itself leaves it out
  return xmppSameAddress(from, to);
}

}  // namespace sdk
