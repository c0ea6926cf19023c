#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatBackend.hpp"

#include <strophe.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

/// The files of the messages an XMPP account sends, and those it fetches. Each file of a
/// message (and a video's picture) goes, in order, to an upload slot the server's HTTP
/// upload service hands out (XEP-0363), PUT with libcurl off the loop; the message then
/// carries the addresses. A download GETs such an address. Loop thread only, but for the
/// transfers themselves.
class XmppUploads {
 public:
  /// What stops a transfer, read from its thread: the end of its session, or the app's.
  struct TransferStop {
    std::shared_ptr<const std::atomic<bool>> sessionEnded;
    std::shared_ptr<const std::atomic<bool>> quitting;
    bool any() const { return sessionEnded || quitting; }
    bool now() const { return (sessionEnded && sessionEnded->load()) || (quitting && quitting->load()); }
  };

  /// What the uploads use of the connection they ride on.
  class Link {
   public:
    virtual ~Link() = default;
    // `xml` holds "{id}" where the request id goes; `done` gets the answer from `to` (no
    // answer in time: an error answer), or null when the connection ended first. Sent at
    // once: only while online.
    virtual void sendRequest(const std::string& to, std::string xml, std::function<void(xmpp_stanza_t*)> done) = 0;
    // `job` runs once online (true; at once when online now), or with false when the
    // session ends first.
    virtual void whenOnline(std::function<void(bool online)> job) = 0;
    // The connection that is up (a number no later connection has), none while offline.
    virtual std::optional<std::uint64_t> connection() const = 0;
    virtual bool signedIn() const = 0;
    // Runs `work` off the loop thread (a transfer may take a minute), then `done` with its
    // outcome on the loop thread; neither runs once the connection's owner is gone.
    virtual void offLoop(std::function<base::Status()> work, std::function<void(base::Status)> done) = 0;
    virtual xmpp_ctx_t* context() const = 0;
  };

  // `service`: the address of the server's upload service.
  XmppUploads(Link& link, std::string service);

  // Uploads each file of `message` in order and writes the addresses into the message and
  // `receipt`; then `done` (ok: the message may go). A slot the server refuses, or one
  // whose addresses are not HTTP, fails it (kChatErrorTooLarge); of a slot's headers the
  // PUT carries Authorization, Cookie and Expires only, each on one line. A file that
  // cannot be read fails it too (kChatErrorFile), as does an upload
  // the service fails. One the end of the connection cut short is asked for again once the
  // connection is back, since the server that went away may have lost the slot; signed out
  // meanwhile: kChatErrorNotLoggedIn.
  void upload(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
              std::function<void(base::Status)> done);
  // The session ended: the transfers under way stop, and no upload of it goes on; their
  // `done` is not called (whoever asked has answered its sender already).
  void signedOut();
  // The app quits (any thread): every transfer, under way or still to come, uploads and
  // downloads alike, stops at once (kChatErrorCancelled), so that no worker outlives the
  // app; what they were for goes at the next launch.
  void quit() { quitting_->store(true); }
  // What stops a download, which belongs to no session: only the app's quitting.
  TransferStop downloadStop() const { return TransferStop{nullptr, quitting_}; }

  // PUTs the file at `path` to `url` with those headers (upload), or GETs `url` into
  // `path` (no headers): the file appears there whole or not at all, never in place of a
  // file already there, and a download larger than the server would take (said or not
  // by the answer) stops there with kChatErrorTooLarge. An address that is not HTTP or an
  // HTTP error gives kChatErrorNotFound, a file that cannot be opened or kept (or a name
  // already taken) kChatErrorFile, anything else kChatErrorNetwork; `stop` set (from any
  // thread) stops it within a second, kChatErrorCancelled. Blocks: any thread but the loop's.
  static base::Status transfer(const std::string& url, const std::string& path, bool upload,
                               const std::vector<std::string>& headers = {}, const TransferStop& stop = {});

 private:
  // Step `index` of the message's uploads: two per body, the file, then a video's picture;
  // none once `session` has ended.
  void uploadStep(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt, size_t index,
                  std::function<void(base::Status)> done, std::uint64_t session);

  Link& link_;
  const std::string service_;
  std::uint64_t session_ = 0;  // moves on at each sign-out
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);  // this session's
  // Set once, from any thread; the pointer itself never changes.
  const std::shared_ptr<std::atomic<bool>> quitting_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace sdk
