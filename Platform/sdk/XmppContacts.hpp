#pragma once

#include "Platform/sdk/ChatBackend.hpp"

#include <strophe.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sdk {

/// The person's friends as the server keeps them: the roster, and the presences that ask
/// for, grant and refuse a friendship. Friendship is both ways: whom we asked (or follow
/// already) is remembered, so that their request back is the other half of a friendship,
/// approved here rather than shown as a new request (the server would hand it out again at
/// every sign-in). Loop thread only.
class XmppContacts {
 public:
  /// What the contacts use of the connection.
  class Link {
   public:
    virtual ~Link() = default;
    virtual void sendStanza(const std::string& xml) = 0;
    // The event goes to the app's sink on the main thread.
    virtual void tellSink(std::function<void(ChatBackendSink&)> event) = 0;
    virtual xmpp_ctx_t* context() const = 0;
  };

  XmppContacts(Link& link, std::string domain);

  // The roster in the server's answer; none when it is no answer (an error, a time-out):
  // that must not read as a list emptied.
  static std::optional<std::vector<ChatBuddy>> roster(xmpp_stanza_t* result);
  // The roster read at sign-in: whom we asked or follow.
  void rosterLoaded(xmpp_stanza_t* result);
  // A presence from a person (not a room's): a request for friendship, or an answer to ours.
  void presence(xmpp_stanza_t* stanza);
  // Sends what a friendship action says; false when it is none (a group's action).
  bool perform(const ChatAction& action);
  // The session ended.
  void clear() { asked_.clear(); }

 private:
  std::string userJid(const std::string& user) const { return user + "@" + domain_; }

  Link& link_;
  const std::string domain_;
  std::set<std::string> asked_;  // users we asked for friendship or follow
};

}  // namespace sdk
