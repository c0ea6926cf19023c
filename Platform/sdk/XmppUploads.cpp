#include "Platform/sdk/XmppUploads.hpp"

#include "Platform/net/CurlLibrary.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace sdk {

namespace {

constexpr const char* kXmppUploadNs = "urn:xmpp:http:upload:0";
constexpr long long kXmppDownloadLimit = 20LL * 1024 * 1024;  // above the server's upload cap

bool xmppHttpAddress(std::string_view url) {
  return xmppEqualNoCase(url.substr(0, 7), "http://") || xmppEqualNoCase(url.substr(0, 8), "https://");
}

// The one line a slot's header adds to the PUT, if any: only those XEP-0363 lets a slot
// ask for, on one line. Any other (Host, one of the service's choosing) or a line break in
// a value would let whoever answered the slot aim the request elsewhere or add headers.
std::optional<std::string> xmppSlotHeader(std::string_view name, std::string value) {
  static constexpr std::string_view kAllowed[] = {"Authorization", "Cookie", "Expires"};
  for (std::string_view allowed : kAllowed) {
    if (!xmppEqualNoCase(name, allowed)) { continue; }
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    if (value.empty()) { return std::nullopt; }  // "Name:" alone tells libcurl to drop it
    return std::string(allowed) + ": " + value;
  }
  return std::nullopt;
}

// A download as it arrives. libcurl's own cap (CURLOPT_MAXFILESIZE_LARGE) holds only for an
// answer that says its length: one without (chunked) is counted here, and cut at the cap.
struct XmppDownload {
  std::FILE* file = nullptr;
  std::uint64_t received = 0;
  bool tooLarge = false;
};

size_t xmppCurlWrite(char* data, size_t size, size_t count, void* user) {
  auto* download = static_cast<XmppDownload*>(user);
  const size_t bytes = size * count;
  if (download->received + bytes > static_cast<std::uint64_t>(kXmppDownloadLimit)) {
    download->tooLarge = true;
    return 0;  // a short count ends the transfer (CURLE_WRITE_ERROR)
  }
  download->received += bytes;
  return std::fwrite(data, 1, bytes, download->file);
}

// Moves the finished download to `path`, never over a file already there: that one is
// another message's, or this one's already whole.
bool xmppKeepWithoutReplacing(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) { return true; }
  if (errno != EINVAL && errno != ENOSYS) { return false; }
  // A file system without the flag: a link fails as well when the name is taken.
  if (::link(temp.c_str(), path.c_str()) != 0) { return false; }
  std::remove(temp.c_str());
  return true;
}

// What an upload service answers a PUT with is not ours to keep: by default libcurl would
// print it to standard output, which the automation channel speaks on.
size_t xmppCurlDiscard(char*, size_t size, size_t count, void*) {
  return size * count;
}

// libcurl asks at least once a second, also while the other side sends nothing: a non-zero
// answer ends the transfer.
int xmppCurlCancelled(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const XmppUploads::TransferStop*>(stop)->now() ? 1 : 0;
}

}  // namespace

XmppUploads::XmppUploads(Link& link, std::string service) : link_(link), service_(std::move(service)) {}

void XmppUploads::upload(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                         std::function<void(base::Status)> done) {
  uploadStep(std::move(message), std::move(receipt), 0, std::move(done), session_);
}

void XmppUploads::signedOut() {
  ++session_;
  cancelled_->store(true);
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
}

void XmppUploads::uploadStep(std::shared_ptr<ChatMessage> message, std::shared_ptr<ChatSendReceipt> receipt,
                             size_t index, std::function<void(base::Status)> done, std::uint64_t session) {
  if (session != session_) { return; }
  size_t bodyIndex = index / 2;
  bool thumb = index % 2 == 1;
  if (bodyIndex >= message->bodies.size()) { return done(base::Ok{}); }
  receipt->remotePaths.resize(message->bodies.size());
  receipt->thumbnailRemotePaths.resize(message->bodies.size());
  auto& body = message->bodies[bodyIndex];
  std::string path = thumb ? body.thumbnailPath : body.localPath;
  bool wanted = body.hasFile() && (!thumb || body.kind == ChatBodyKind::Video) && !path.empty();
  if (!wanted) {
    if (thumb && body.kind == ChatBodyKind::Image) {
      receipt->thumbnailRemotePaths[bodyIndex] = receipt->remotePaths[bodyIndex];
    }
    return uploadStep(message, receipt, index + 1, done, session);
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) { return done(base::Error{kChatErrorFile, "cannot read " + path}); }
  if (!thumb) { body.fileLength = static_cast<std::int64_t>(size); }
  auto name = std::filesystem::path(thumb ? "thumb.jpg" : (body.displayName.empty() ? "file" : body.displayName))
                  .filename()
                  .string();
  // A file whose upload the end of the connection cut short is uploaded again once the
  // connection is back (the server that went away may have lost the slot), as a message
  // waits then: the messages after it wait behind it, so nothing overtakes it.
  const std::optional<std::uint64_t> connection = link_.connection();
  auto again = [this, message, receipt, index, done, session] {
    if (session != session_) { return; }
    if (!link_.signedIn()) { return done(base::Error{kChatErrorNotLoggedIn, "signed out"}); }
    uploadStep(message, receipt, index, done, session);
  };
  // The link calls back on the loop thread while it (and so these uploads) lives.
  auto afterSlot = [this, message, receipt, index, done, path, bodyIndex, thumb, connection, again,
                    session](xmpp_stanza_t* result) {
    if (session != session_) { return; }
    xmpp_stanza_t* slot = result ? xmpp_stanza_get_child_by_name_and_ns(result, "slot", kXmppUploadNs) : nullptr;
    xmpp_stanza_t* put = slot ? xmpp_stanza_get_child_by_name(slot, "put") : nullptr;
    xmpp_stanza_t* get = slot ? xmpp_stanza_get_child_by_name(slot, "get") : nullptr;
    const char* putUrl = put ? xmpp_stanza_get_attribute(put, "url") : nullptr;
    const char* getUrl = get ? xmpp_stanza_get_attribute(get, "url") : nullptr;
    // No answer: the connection ended, or the service said nothing in time.
    if (!result || xmppTimedOut(result)) { return again(); }
    // Only HTTP addresses: the file goes nowhere else, and the receivers are sent nowhere else.
    if (!putUrl || !getUrl || !xmppHttpAddress(putUrl) || !xmppHttpAddress(getUrl)) {
      return done(base::Error{kChatErrorTooLarge, "the server refused the file"});
    }
    std::vector<std::string> headers{"Content-Type: application/octet-stream", "Expect:"};
    for (xmpp_stanza_t* h = xmpp_stanza_get_children(put); h; h = xmpp_stanza_get_next(h)) {
      const char* element = xmpp_stanza_get_name(h);
      const char* headerName = xmpp_stanza_get_attribute(h, "name");
      if (!element || std::string_view(element) != "header" || !headerName) { continue; }
      char* value = xmpp_stanza_get_text(h);
      if (!value) { continue; }
      if (auto line = xmppSlotHeader(headerName, value)) { headers.push_back(std::move(*line)); }
      xmpp_free(link_.context(), value);
    }
    std::string url = putUrl, address = getUrl;
    auto uploaded = [this, address, message, receipt, index, done, bodyIndex, thumb, connection, again,
                     session](base::Status status) {
      // A quit leaves the message as it stands, for the next launch: ending it here would
      // have the outbox write the next message into a connection about to close, unrecorded.
      if (session != session_ || quitting_->load()) { return; }
      auto now = link_.connection();
      bool cutShort = !status.ok() && status.error().code == kChatErrorNetwork && (!now || *now != connection);
      if (cutShort) { return again(); }
      if (!status.ok()) { return done(status.error()); }
      auto& sent = message->bodies[bodyIndex];
      (thumb ? receipt->thumbnailRemotePaths : receipt->remotePaths)[bodyIndex] = address;
      (thumb ? sent.thumbnailRemotePath : sent.remotePath) = address;
      uploadStep(message, receipt, index + 1, done, session);
    };
    link_.offLoop(
        [url, path, headers, stop = TransferStop{cancelled_, quitting_}] {
          return transfer(url, path, /*upload=*/true, headers, stop);
        },
        uploaded);
  };
  auto request = fmt::format(
      "<iq type='get' to='{}' id='{{id}}'><request xmlns='{}' filename='{}' size='{}' "
      "content-type='application/octet-stream'/></iq>",
      xmppEscape(service_), kXmppUploadNs, xmppEscape(name), size);
  link_.whenOnline([this, request, afterSlot, done](bool online) {
    if (!online) { return done(base::Error{kChatErrorNotLoggedIn, "signed out"}); }
    link_.sendRequest(service_, request, afterSlot);
  });
}

base::Status XmppUploads::transfer(const std::string& url, const std::string& path, bool upload,
                                   const std::vector<std::string>& headers, const TransferStop& stop) {
  if (stop.now()) { return base::Error{kChatErrorCancelled, "stopped before it began"}; }
  const net::CurlLibrary& lib = net::CurlLibrary::get();
  if (!lib.loaded) { return base::Error{kChatErrorNetwork, "no HTTP library: " + lib.error}; }
  if (!xmppHttpAddress(url)) { return base::Error{kChatErrorNotFound, "not a file address"}; }
  std::string temp = path + ".part";
  std::FILE* file = std::fopen(upload ? path.c_str() : temp.c_str(), upload ? "rb" : "wb");
  if (!file) { return base::Error{kChatErrorFile, "cannot open " + path}; }
  XmppDownload download{file};
  CURL* curl = lib.curl_easy_init();
  curl_slist* list = nullptr;
  for (const auto& h : headers) { list = lib.curl_slist_append(list, h.c_str()); }
  lib.curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 60000L);
  lib.curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  lib.curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  lib.curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  if (stop.any()) {
    lib.curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, xmppCurlCancelled);
    lib.curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);
  }
  if (upload) {
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    lib.curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    lib.curl_easy_setopt(curl, CURLOPT_READDATA, file);
    lib.curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    lib.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, xmppCurlDiscard);
  } else {
    lib.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, xmppCurlWrite);
    lib.curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    lib.curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kXmppDownloadLimit));
  }
  CURLcode rc = lib.curl_easy_perform(curl);
  lib.curl_slist_free_all(list);
  lib.curl_easy_cleanup(curl);
  std::fclose(file);
  if (rc != CURLE_OK) {
    if (!upload) { std::remove(temp.c_str()); }
    if (rc == CURLE_ABORTED_BY_CALLBACK) { return base::Error{kChatErrorCancelled, "the session or the app ended"}; }
    int code = rc == CURLE_FILESIZE_EXCEEDED || download.tooLarge ? kChatErrorTooLarge
               : rc == CURLE_HTTP_RETURNED_ERROR                  ? kChatErrorNotFound
                                                                  : kChatErrorNetwork;
    return base::Error{code, download.tooLarge ? "larger than a file may be" : lib.curl_easy_strerror(rc)};
  }
  if (!upload && !xmppKeepWithoutReplacing(temp, path)) {
    std::remove(temp.c_str());
    return base::Error{kChatErrorFile, "cannot keep " + path};
  }
  return base::Ok{};
}

}  // namespace sdk
