#pragma once

#include <strophe.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

/// What each request the app sends over XMPP is owed. The server hands an <iq/> answer to
/// the app's address from any account, so an answer counts only from the address its
/// request went to: the room for its archive, the upload service for a slot, and for a
/// request to the person's own account (no `to`) only the server speaking for it (no
/// `from`, the bare account or the server's domain). Its id is one nobody can guess, and
/// a request nobody answers ends after a time-out. Plain data: the caller's thread only.
class XmppRequests {
 public:
  // The answer, or null when the connection ended first.
  using Done = std::function<void(xmpp_stanza_t*)>;

  // The account the requests are sent as ("name@domain").
  void setAccount(std::string bareJid, std::string domain);

  // A request to `to` (empty: the person's own account): its id, to put in the stanza.
  std::string open(const std::string& to, Done done);
  // The open request an <iq type='result'/'error'> answers: its Done, taken out; empty when
  // none has that id or the answer comes from another address than its request went to.
  Done take(std::string_view id, const char* from);
  // The request went unanswered for too long: its Done, taken out (empty when answered).
  Done expire(const std::string& id);
  // The connection ended: every open request, taken out in the order they were sent.
  std::vector<Done> closeAll();
  size_t openCount() const { return open_.size(); }

 private:
  bool answersFor(const std::string& to, const char* from) const;

  struct Open {
    std::string to;
    Done done;
    unsigned long long order;
  };
  std::string account_, domain_;
  std::map<std::string, Open, std::less<>> open_;  // by id
  unsigned long long sent_ = 0;
};

}  // namespace sdk
