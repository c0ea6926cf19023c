#pragma once

#include "Platform/sdk/ChatBackend.hpp"
#include "Platform/sdk/ChatHub.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace sdk::test {

/// A chat server the contract suite runs against: the in-process hub, or a Prosody on
/// loopback spoken to over XMPP. Accounts are made by the test.
class ChatTestServer {
 public:
  virtual ~ChatTestServer() = default;
  virtual const char* name() const = 0;
  // False when the server cannot run on this machine (the suite then skips).
  virtual bool available() const { return true; }
  virtual void addAccount(const std::string& username, const std::string& password) = 0;
  virtual std::shared_ptr<ChatBackend> connect() = 0;
  // The hub, for failure injection and server events; null for a real server.
  virtual ChatHub* hub() { return nullptr; }
  // The applicant (an account with that password) asks the owner of the group to let them
  // in, as any client of this server would.
  virtual void applyToJoin(const std::string& owner, const std::string& groupId, const std::string& applicant,
                           const std::string& password, const std::string& reason) = 0;
  // Stops the server, and starts it again with its data; false when it cannot.
  virtual bool stop() { return false; }
  virtual bool start() { return false; }
  // Ends the server at once, as a crash does (a stalled one too); start() brings it back;
  // false when it cannot.
  virtual bool crash() { return false; }
  // A stalled server keeps its connections open and answers nothing until woken; false
  // when it cannot.
  virtual bool stall(bool /*stalled*/) { return false; }
  // Where a real server takes clients (0 for the hub).
  virtual int port() const { return 0; }
  // A server of the same kind that keeps bookmarks only in the older private-storage list
  // (a second one, started on first use); null when there is none.
  virtual std::unique_ptr<ChatTestServer> withPrivateBookmarksOnly() { return nullptr; }
  // One that asks a client for its count of the stanzas it sent only once 1000 wait, so that
  // what a client kept stays uncounted (a second one, started on first use); null when none.
  virtual std::unique_ptr<ChatTestServer> withLateCounts() { return nullptr; }
  // A different user name per call, so tests sharing one server never meet.
  std::string uniqueName(const std::string& stem);
};

std::unique_ptr<ChatTestServer> makeHubTestServer();
// The one Prosody of this test run, started on first use.
std::unique_ptr<ChatTestServer> makeXmppTestServer();

}  // namespace sdk::test
