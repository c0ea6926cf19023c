// The files of a message on their way to the server's upload service, over a connection
// the test plays, and the transfers themselves against a real HTTP server on loopback.

#include "Platform/sdk/XmppUploads.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/XmppWire.hpp"
#include "tests/Platform/sdk/LoopbackListener.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <strophe.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using sdk::ChatBody;
using sdk::ChatKind;
using sdk::ChatMessage;

/// The connection as the uploads see it, played by the test: requests wait for an answer,
/// transfers for finishTransfers().
class PlayedLink : public sdk::XmppUploads::Link {
 public:
  PlayedLink() = default;
  ~PlayedLink() override { xmpp_ctx_free(ctx_); }

  void sendRequest(const std::string&, std::string xml, std::function<void(xmpp_stanza_t*)> done) override {
    requests.push_back(std::move(xml));
    answers_.push_back(std::move(done));
  }
  void whenOnline(std::function<void(bool online)> job) override {
    if (up_) { return job(true); }
    waiting_.push_back(std::move(job));
  }
  std::optional<std::uint64_t> connection() const override { return up_ ? std::optional(number_) : std::nullopt; }
  bool signedIn() const override { return signedIn_; }
  void offLoop(std::function<base::Status()> work, std::function<void(base::Status)> done) override {
    transfers_.emplace_back(std::move(work), std::move(done));
  }
  xmpp_ctx_t* context() const override { return ctx_; }

  // The oldest request still open gets `xml` as its answer (null: the connection ended).
  void answer(const std::string& xml) {
    ASSERT_FALSE(answers_.empty());
    auto done = std::move(answers_.front());
    answers_.pop_front();
    if (xml.empty()) { return done(nullptr); }
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx_, xml.c_str());
    ASSERT_NE(stanza, nullptr) << xml;
    done(stanza);
    xmpp_stanza_release(stanza);
  }
  // The connection ends: the open requests go unanswered.
  void drop() {
    up_ = false;
    while (!answers_.empty()) { answer({}); }
  }
  void reconnect() {
    up_ = true;
    ++number_;
    for (auto& job : std::exchange(waiting_, {})) { job(true); }
  }
  void signOut() {
    signedIn_ = up_ = false;
    for (auto& job : std::exchange(waiting_, {})) { job(false); }
  }
  // Runs the transfers asked for so far, as the files queue would, then their outcomes; what
  // each transfer came to.
  std::vector<base::Status> finishTransfers() {
    std::vector<base::Status> ended;
    for (auto& [work, done] : std::exchange(transfers_, {})) {
      ended.push_back(work());
      done(ended.back());
    }
    return ended;
  }
  size_t openTransfers() const { return transfers_.size(); }

  std::vector<std::string> requests;

 private:
  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  bool up_ = true, signedIn_ = true;
  std::uint64_t number_ = 1;
  std::deque<std::function<void(xmpp_stanza_t*)>> answers_;
  std::vector<std::function<void(bool)>> waiting_;
  std::vector<std::pair<std::function<base::Status()>, std::function<void(base::Status)>>> transfers_;
};

class XmppUploadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "xmppuploads.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    server_.setDefaultReply(net::test::ScriptedReply::text(201, "", ""));  // as an upload service answers a PUT
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string writeFile(const std::string& name, const std::string& bytes) {
    auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The service's answer to a slot request: PUT to `put` (with `headers`), GET from `get`.
  std::string slot(const std::string& put, const std::string& get, const std::string& headers = {}) const {
    return fmt::format(
        "<iq type='result' id='x'><slot xmlns='urn:xmpp:http:upload:0'><put url='{}'>{}</put><get url='{}'/>"
        "</slot></iq>",
        server_.url(put), headers, server_.url(get));
  }
  // Uploads `message`'s files; the outcome lands in `outcome_`.
  void upload(std::shared_ptr<ChatMessage> message) {
    receipt_ = std::make_shared<sdk::ChatSendReceipt>();
    uploads_.upload(std::move(message), receipt_, [this](base::Status status) { outcome_ = status; });
  }

  base::test::TaskEnvironment env_;
  net::test::FakeProductServer server_;
  std::filesystem::path dir_;
  PlayedLink link_;
  sdk::XmppUploads uploads_{link_, "upload.localhost"};
  std::shared_ptr<sdk::ChatSendReceipt> receipt_;
  std::optional<base::Status> outcome_;
};

// An upload service that answers the PUT with a page: the app's standard output, which
// carries the automation channel, gets none of it.
TEST_F(XmppUploadsTest, WhatTheServiceAnswersAnUploadWithStaysOffStandardOutput) {
  server_.setDefaultReply(net::test::ScriptedReply::text(201, "text/html", "<html>UPLOADED-PAGE</html>"));
  upload(ChatMessage::create("alice", ChatKind::Single,
                             {ChatBody::imageBody(writeFile("a.jpg", std::string(10, 'a')), "a.jpg")}));
  ASSERT_EQ(link_.requests.size(), 1u);
  link_.answer(slot("/put/a", "/get/a"));
  testing::internal::CaptureStdout();
  link_.finishTransfers();
  std::fflush(stdout);
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(outcome_.has_value());
  EXPECT_TRUE(outcome_->ok());
  EXPECT_EQ(printed.find("UPLOADED-PAGE"), std::string::npos) << printed;
}

// One slot per file, asked for in order and each once the file before it is up: the file
// of each body, then a video's picture. The slot's headers go with the PUT, and the
// message and the receipt carry the addresses (a picture is its own thumbnail).
TEST_F(XmppUploadsTest, EachFileGoesToASlotOfItsOwnInOrderAndTheMessageCarriesTheAddresses) {
  auto message = ChatMessage::create(
      "alice", ChatKind::Single,
      {ChatBody::imageBody(writeFile("a.jpg", std::string(100, 'a')), "a.jpg"), ChatBody::textBody("between"),
       ChatBody::videoBody(writeFile("v.mp4", std::string(300, 'v')), "v.mp4", writeFile("v.jpg", std::string(30, 't')),
                           3)});
  upload(message);
  const std::string expected[] = {"filename='a.jpg' size='100'", "filename='v.mp4' size='300'",
                                  "filename='thumb.jpg' size='30'"};
  const std::string paths[] = {"/a", "/v", "/t"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(link_.requests.size(), i + 1);
    EXPECT_NE(link_.requests[i].find("to='upload.localhost'"), std::string::npos) << link_.requests[i];
    EXPECT_NE(link_.requests[i].find(expected[i]), std::string::npos) << link_.requests[i];
    link_.answer(slot("/put" + paths[i], "/get" + paths[i], "<header name='Authorization'>Basic k</header>"));
    EXPECT_EQ(link_.requests.size(), i + 1);  // the next waits for this file
    link_.finishTransfers();
  }
  ASSERT_TRUE(outcome_.has_value());
  EXPECT_TRUE(outcome_->ok());
  ASSERT_EQ(server_.requestCount(), 3u);
  const size_t sizes[] = {100, 300, 30};
  for (size_t i = 0; i < 3; ++i) {
    auto put = server_.request(i);
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, "/put" + paths[i]);
    EXPECT_EQ(put.body.size(), sizes[i]);
    EXPECT_NE(std::find(put.headers.begin(), put.headers.end(),
                        std::pair<std::string, std::string>{"Authorization", "Basic k"}),
              put.headers.end());
  }
  const std::string a = server_.url("/get/a"), v = server_.url("/get/v"), t = server_.url("/get/t");
  EXPECT_EQ(receipt_->remotePaths, (std::vector<std::string>{a, "", v}));
  EXPECT_EQ(receipt_->thumbnailRemotePaths, (std::vector<std::string>{a, "", t}));
  EXPECT_EQ(message->bodies[0].remotePath, a);
  EXPECT_EQ(message->bodies[2].remotePath, v);
  EXPECT_EQ(message->bodies[2].thumbnailRemotePath, t);
  EXPECT_EQ(message->bodies[2].fileLength, 300);
}

// A slot request nobody answers in time is asked again; the end of the connection cuts a
// file's upload short (before the slot's answer, or during the PUT): a new slot is asked
// for once the connection is back, the server that went away may have lost the old one. A failure on the connection it
// started on is the service's, and ends the message; so does a sign-out.
TEST_F(XmppUploadsTest, AnUploadTheConnectionsEndCutShortStartsAgainOnTheNextOne) {
  net::test::RefusingPort refusing;
  const std::string refused = fmt::format(
      "<iq type='result' id='x'><slot xmlns='urn:xmpp:http:upload:0'><put url='{}'/><get url='{}'/>"
      "</slot></iq>",
      refusing.url("/put"), refusing.url("/get"));
  upload(ChatMessage::create("alice", ChatKind::Single,
                             {ChatBody::imageBody(writeFile("a.jpg", std::string(10, 'a')), "a.jpg")}));
  ASSERT_EQ(link_.requests.size(), 1u);
  // Nobody answered in time: asked again at once, nothing refused.
  link_.answer(
      fmt::format("<iq type='error' id='x'><error type='wait'><{} "
                  "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
                  sdk::kXmppTimedOut));
  EXPECT_FALSE(outcome_.has_value());
  ASSERT_EQ(link_.requests.size(), 2u);
  link_.drop();  // before the answer
  EXPECT_EQ(link_.requests.size(), 2u);
  link_.reconnect();
  ASSERT_EQ(link_.requests.size(), 3u);
  link_.answer(refused);
  link_.drop();  // during the PUT
  link_.finishTransfers();
  EXPECT_FALSE(outcome_.has_value());
  link_.reconnect();
  ASSERT_EQ(link_.requests.size(), 4u);
  link_.answer(slot("/put/a", "/get/a"));
  link_.finishTransfers();
  ASSERT_TRUE(outcome_.has_value());
  EXPECT_TRUE(outcome_->ok());
  EXPECT_EQ(receipt_->remotePaths, std::vector<std::string>{server_.url("/get/a")});

  outcome_.reset();
  upload(ChatMessage::create("alice", ChatKind::Single,
                             {ChatBody::imageBody(writeFile("c.jpg", std::string(10, 'c')), "c.jpg")}));
  link_.answer(refused);
  link_.finishTransfers();  // on the connection it started on
  ASSERT_TRUE(outcome_.has_value());
  ASSERT_FALSE(outcome_->ok());
  EXPECT_EQ(outcome_->error().code, sdk::kChatErrorNetwork);

  outcome_.reset();
  upload(ChatMessage::create("alice", ChatKind::Single,
                             {ChatBody::imageBody(writeFile("b.jpg", std::string(10, 'b')), "b.jpg")}));
  link_.drop();
  link_.signOut();
  ASSERT_TRUE(outcome_.has_value());
  ASSERT_FALSE(outcome_->ok());
  EXPECT_EQ(outcome_->error().code, sdk::kChatErrorNotLoggedIn);
  EXPECT_EQ(server_.requestCount(), 1u);  // the one PUT that got through
}

// What ends a message's uploads: each fails it with its own code, and nothing after it is
// asked for.
TEST_F(XmppUploadsTest, ARefusedSlotAnUnreadableFileOrAFailedPutFailsTheMessage) {
  server_.setReply("/put/full", net::test::ScriptedReply::text(413, "text/plain", "too large"));
  struct Case {
    const char* what;
    bool fileThere;
    std::string answer;  // to the slot request; none when no request is expected
    int code;
  };
  const Case cases[] = {
      {"the service refuses the slot", true,
       "<iq type='error' id='x'><error type='modify'><not-acceptable "
       "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
       sdk::kChatErrorTooLarge},
      {"the file is gone", false, "", sdk::kChatErrorFile},
      {"the PUT fails", true, slot("/put/full", "/get/full"), sdk::kChatErrorNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    outcome_.reset();
    link_.requests.clear();
    std::string path = c.fileThere ? writeFile("f.jpg", "f") : (dir_ / "gone.jpg").string();
    upload(ChatMessage::create(
        "alice", ChatKind::Group,
        {ChatBody::imageBody(path, "f.jpg"), ChatBody::imageBody(writeFile("next.jpg", "n"), "next.jpg")}));
    if (!c.answer.empty()) {
      ASSERT_EQ(link_.requests.size(), 1u);
      link_.answer(c.answer);
      link_.finishTransfers();
    }
    ASSERT_TRUE(outcome_.has_value());
    ASSERT_FALSE(outcome_->ok());
    EXPECT_EQ(outcome_->error().code, c.code);
    EXPECT_EQ(link_.requests.size(), c.answer.empty() ? 0u : 1u);
  }
}

// A sign-out stops the uploads under way, and none of them is answered (whoever asked has
// answered its sender already): a slot that comes after it starts no transfer, a transfer
// that ends after it asks for no next slot, and one still running stops at once, also against
// a service that never answers (which would hold it for a minute).
TEST_F(XmppUploadsTest, ASignOutStopsTheUploadsUnderWay) {
  sdk::test::LoopbackListener silent;  // takes connections, never answers
  ASSERT_NE(silent.port(), 0);
  const std::string stalled = fmt::format("http://127.0.0.1:{}/put", silent.port());
  auto twoPictures = [&] {
    return ChatMessage::create(
        "alice", ChatKind::Single,
        {ChatBody::imageBody(writeFile("a.jpg", "a"), "a.jpg"), ChatBody::imageBody(writeFile("b.jpg", "b"), "b.jpg")});
  };

  upload(twoPictures());
  uploads_.signedOut();
  link_.answer(slot("/put/a", "/get/a"));
  EXPECT_EQ(link_.openTransfers(), 0u) << "a slot that came after the sign-out";

  link_.requests.clear();
  upload(twoPictures());
  link_.answer(slot("/put/a", "/get/a"));
  uploads_.signedOut();
  link_.finishTransfers();
  EXPECT_EQ(link_.requests.size(), 1u) << "a transfer that ended after the sign-out";

  upload(twoPictures());
  link_.answer(fmt::format(
      "<iq type='result' id='x'><slot xmlns='urn:xmpp:http:upload:0'><put url='{}'/><get url='{}'/></slot></iq>",
      stalled, server_.url("/get/a")));
  uploads_.signedOut();
  const auto ended = link_.finishTransfers();
  ASSERT_EQ(ended.size(), 1u);
  ASSERT_FALSE(ended[0].ok());
  EXPECT_EQ(ended[0].error().code, sdk::kChatErrorCancelled);
  EXPECT_FALSE(outcome_.has_value());
}

// Quitting stops every transfer at once, an upload of the session or a download of none,
// under way or about to begin: none waits out a service that takes the connection and never
// answers (which would hold it for a minute, and the app's end with it).
TEST_F(XmppUploadsTest, QuittingStopsEveryTransferAtOnce) {
  sdk::test::LoopbackListener silent;
  ASSERT_NE(silent.port(), 0);
  const std::string stalled = fmt::format("http://127.0.0.1:{}/file", silent.port());
  upload(ChatMessage::create("alice", ChatKind::Single, {ChatBody::imageBody(writeFile("a.jpg", "a"), "a.jpg")}));
  link_.answer(fmt::format(
      "<iq type='result' id='x'><slot xmlns='urn:xmpp:http:upload:0'><put url='{}'/><get url='{}'/></slot></iq>",
      stalled, server_.url("/get/a")));
  ASSERT_EQ(link_.openTransfers(), 1u);

  const auto start = std::chrono::steady_clock::now();
  base::Status up = base::Ok{}, down = base::Ok{};
  std::thread uploading([&] { up = link_.finishTransfers().at(0); });
  std::thread downloading([&] {
    down = sdk::XmppUploads::transfer(stalled, (dir_ / "got").string(), /*upload=*/false, {}, uploads_.downloadStop());
  });
  uploads_.quit();
  uploading.join();
  downloading.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const base::Status* ended : {&up, &down}) {
    ASSERT_FALSE(ended->ok());
    EXPECT_EQ(ended->error().code, sdk::kChatErrorCancelled);
  }
  EXPECT_LT(seconds, 30) << "a transfer waited for the service";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "got"));
  // The message is left for the next launch: an outcome would send the outbox on to the next.
  EXPECT_FALSE(outcome_.has_value());
}

// A slot is taken only with HTTP addresses to put the file to and to fetch it from: any
// other refuses the file, and nothing is sent anywhere.
TEST_F(XmppUploadsTest, ASlotWithAnAddressThatIsNotHttpRefusesTheFile) {
  const std::string put = server_.url("/put/a"), get = server_.url("/get/a");
  struct Case {
    std::string put, get;
  };
  const Case cases[] = {
      {"ftp://127.0.0.1/put", get},
      {"file:///tmp/put", get},
      {put, "javascript:alert(1)"},
      {put, "file:///etc/passwd"},
      {"javascript:alert(1)", "ftp://127.0.0.1/get"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.put + " " + c.get);
    outcome_.reset();
    link_.requests.clear();
    auto message = ChatMessage::create("alice", ChatKind::Single,
                                       {ChatBody::imageBody(writeFile("a.jpg", std::string(10, 'a')), "a.jpg")});
    upload(message);
    ASSERT_EQ(link_.requests.size(), 1u);
    link_.answer(fmt::format(
        "<iq type='result' id='x'><slot xmlns='urn:xmpp:http:upload:0'><put url='{}'/><get url='{}'/></slot></iq>",
        c.put, c.get));
    EXPECT_EQ(link_.openTransfers(), 0u);
    link_.finishTransfers();
    ASSERT_TRUE(outcome_.has_value());
    ASSERT_FALSE(outcome_->ok());
    EXPECT_EQ(outcome_->error().code, sdk::kChatErrorTooLarge);
    EXPECT_TRUE(message->bodies[0].remotePath.empty());
  }
  EXPECT_EQ(server_.requestCount(), 0u);
}

// Of the slot's headers the PUT carries only those an upload service may ask for, and no
// line break of theirs: a header of the service's own choosing, or one smuggled into a
// value, goes nowhere.
TEST_F(XmppUploadsTest, ThePutCarriesOnlyTheAllowedHeadersOfTheSlotOnOneLineEach) {
  upload(ChatMessage::create("alice", ChatKind::Single,
                             {ChatBody::imageBody(writeFile("a.jpg", std::string(10, 'a')), "a.jpg")}));
  ASSERT_EQ(link_.requests.size(), 1u);
  link_.answer(slot("/put/a", "/get/a",
                    "<header name='X-Evil'>1</header><header name='Host'>evil.example</header>"
                    "<header name='authorization'>a&#13;&#10;X-Injected: b</header>"
                    "<header name='COOKIE'>c=1&#10;</header><header name='Expires'>Tue, 1 Jan 2030</header>"));
  link_.finishTransfers();
  ASSERT_TRUE(outcome_.has_value());
  EXPECT_TRUE(outcome_->ok());
  ASSERT_EQ(server_.requestCount(), 1u);
  std::map<std::string, std::vector<std::string>> got;
  for (auto [name, value] : server_.request(0).headers) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    got[name].push_back(value);
  }
  EXPECT_EQ(got["authorization"], std::vector<std::string>{"aX-Injected: b"});
  EXPECT_EQ(got["cookie"], std::vector<std::string>{"c=1"});
  EXPECT_EQ(got["expires"], std::vector<std::string>{"Tue, 1 Jan 2030"});
  EXPECT_EQ(got["host"], std::vector<std::string>{fmt::format("127.0.0.1:{}", server_.port())});
  EXPECT_FALSE(got.contains("x-evil"));
  EXPECT_FALSE(got.contains("x-injected"));
}

// A sender's server may send a file without saying how long it is (chunked) and go on:
// the download stops at the cap and leaves nothing behind; a file of the cap is kept.
TEST_F(XmppUploadsTest, ADownloadStopsAtTheCapWhetherOrNotTheServerSaysItsLength) {
  constexpr size_t kCap = size_t{20} << 20;
  const std::string chunk(size_t{64} << 10, 'x');
  httplib::Server server;
  // `/chunked/N`: N bytes in chunks, no length; `/sized/N`: N bytes with their length.
  server.Get(R"(/chunked/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    const size_t total = std::stoul(req.matches[1]);
    res.set_chunked_content_provider("application/octet-stream",
                                     [&chunk, total](size_t offset, httplib::DataSink& sink) {
                                       if (offset >= total) {
                                         sink.done();
                                         return true;
                                       }
                                       return sink.write(chunk.data(), std::min(chunk.size(), total - offset));
                                     });
  });
  server.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  struct Case {
    const char* route;
    size_t size;
    int code;  // 0: kept
  };
  const Case cases[] = {
      {"chunked", kCap + (size_t{1} << 20), sdk::kChatErrorTooLarge},
      {"sized", kCap + 1, sdk::kChatErrorTooLarge},
      {"chunked", kCap, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.route, c.size));
    auto path = dir_ / "big.bin";
    std::filesystem::remove(path);
    auto status = sdk::XmppUploads::transfer(fmt::format("http://127.0.0.1:{}/{}/{}", port, c.route, c.size),
                                             path.string(), /*upload=*/false);
    EXPECT_EQ(status.ok() ? 0 : status.error().code, c.code);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    if (c.code == 0) {
      EXPECT_EQ(std::filesystem::file_size(path), c.size);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
  server.stop();
  serving.join();
}

// A download never replaces a file already there: that one belongs to another message.
TEST_F(XmppUploadsTest, ADownloadNeverReplacesAFileAlreadyThere) {
  server_.setReply("/file", net::test::ScriptedReply::text(200, "application/octet-stream", "new bytes"));
  auto path = writeFile("kept.jpg", "old bytes");
  auto status = sdk::XmppUploads::transfer(server_.url("/file"), path, /*upload=*/false);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().code, sdk::kChatErrorFile);
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "old bytes");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// A download lands whole or not at all; each failure has its own code.
TEST_F(XmppUploadsTest, ADownloadLandsWholeOrNotAtAll) {
  server_.setReply("/file", net::test::ScriptedReply::text(200, "application/octet-stream", "the bytes"));
  server_.setReply("/missing", net::test::ScriptedReply::text(404, "text/plain", "no"));
  net::test::RefusingPort refusing;
  struct Case {
    const char* what;
    std::string url;
    int code;  // 0: ok
  };
  const Case cases[] = {
      {"a file", server_.url("/file"), 0},
      {"no such file", server_.url("/missing"), sdk::kChatErrorNotFound},
      {"no server", refusing.url("/file"), sdk::kChatErrorNetwork},
      {"not an HTTP address", "ftp://127.0.0.1/file", sdk::kChatErrorNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = dir_ / "got.bin";
    std::filesystem::remove(path);
    auto status = sdk::XmppUploads::transfer(c.url, path.string(), /*upload=*/false);
    EXPECT_EQ(status.ok() ? 0 : status.error().code, c.code);
    EXPECT_EQ(std::filesystem::exists(path), c.code == 0);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    if (c.code == 0) {
      std::ifstream file(path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the bytes");
    }
  }
}

}  // namespace
