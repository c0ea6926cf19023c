#pragma once

#include "Platform/sdk/ChatBackend.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace sdk {

/// Where the XMPP server listens. Users are "<name>@<domain>", rooms
/// "<id>@<conference>"; files go through the server's HTTP upload service.
struct XmppServerConfig {
  std::string host = "127.0.0.1";
  int port = 5222;
  std::string domain = "localhost";
  std::string conference = "conference.localhost";
  std::string upload = "upload.localhost";
  std::string resource = "velotrix";  // one per account: a second sign-in replaces the first
  // How long the connection waits on the server: to come up, for the answer to a question
  // (an ack asked for, a ping), and with nothing heard before it asks one. One that waits
  // longer is cut and made again: a path that died without a word is found this way.
  std::chrono::milliseconds connectTimeout{15'000};
  std::chrono::milliseconds answerTimeout{15'000};
  std::chrono::milliseconds quietSpell{45'000};
};

/// The chat backend over XMPP (libstrophe): single chats are chat messages, groups
/// persistent multi-user rooms, chat rooms temporary ones; bodies and the extension
/// dictionary travel as namespaced JSON children beside the plain body, locations as a
/// geolocation element, files as upload URLs; receipts and displayed markers carry the
/// acknowledgements; friend requests are presence subscriptions. The libstrophe loop runs
/// on a thread of its own; every reply and event reaches the app on the main run loop.
/// A lost connection is retried with back-off; messages posted meanwhile wait and go
/// out on reconnect. One that stops answering counts as lost. The resume token is the account's password.
std::shared_ptr<ChatBackend> createXmppBackend(XmppServerConfig config);

}  // namespace sdk
