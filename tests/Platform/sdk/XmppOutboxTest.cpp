// The person's messages on their way out: in order, when online, into a room once in it.

#include "Platform/sdk/XmppOutbox.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/XmppMessageForm.hpp"
#include "Platform/sdk/XmppOccupants.hpp"
#include "Platform/sdk/XmppRoomPresence.hpp"
#include "Platform/sdk/XmppRooms.hpp"
#include "Platform/sdk/XmppStreamManagement.hpp"
#include "Platform/sdk/XmppUploads.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <strophe.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace outbox_test {

class XmppOutboxTest : public ::testing::Test,
                       public sdk::XmppOutbox::Link,
                       public sdk::XmppUploads::Link,
                       public sdk::XmppStreamManagement::Link,
                       public sdk::XmppRooms::Link,
                       public sdk::XmppRoomPresence::Link {
 protected:
  XmppOutboxTest() {
    rooms_.setUser("bob");
    occupants_.setUser("bob");
    form_.setUser("bob");
  }
  ~XmppOutboxTest() override { xmpp_ctx_free(ctx_); }

  // ---- The links: what goes out is recorded; no request is answered; no stream counting.
  void sendStanza(const std::string& xml) override { sent_.push_back(xml); }
  void sendNonza(const std::string&) override {}
  bool signedIn() const override { return signedIn_; }
  bool online() const override { return online_; }
  void whenOnline(std::function<void(bool online)> job) override {
    if (online_) { return job(true); }
    waiting_.push_back(std::move(job));
  }
  void sendAgain(std::shared_ptr<sdk::ChatMessage> message, std::shared_ptr<sdk::ChatSendReceipt> receipt,
                 sdk::ChatBackend::Reply<sdk::ChatSendReceipt> reply) override {
    outbox_.sendAgain(std::move(message), std::move(receipt), std::move(reply));
  }
  void settled(const std::vector<std::uint64_t>&, const std::vector<std::uint64_t>&) override {}
  void sendRequest(const std::string&, std::string xml, std::function<void(xmpp_stanza_t*)> done) override {
    requests_.emplace_back(std::move(xml), std::move(done));
  }
  std::optional<std::uint64_t> connection() const override {
    return online_ ? std::optional<std::uint64_t>(1) : std::nullopt;
  }
  void offLoop(std::function<base::Status()>, std::function<void(base::Status)> done) override {
    transfers_.push_back(std::move(done));
  }
  xmpp_ctx_t* context() const override { return ctx_; }
  void enterRoom(const std::string& room, std::function<void(base::Status)> done) override {
    presence_.enter(room, std::move(done));
  }
  bool inRoom(const std::string& room) const override { return presence_.isIn(room) || presence_.isEntering(room); }
  void tellSink(std::function<void(sdk::ChatBackendSink&)>) override {}
  void leaveRoom(const std::string& room) override { presence_.leave(room); }
  void deliver(std::shared_ptr<sdk::ChatMessage>) override {}
  void letGo(std::uint64_t) override {}
  void later(double, std::function<void()>) override {}

  // Sends a text to `to`; what the sender hears is kept in `heard_`.
  void send(const std::string& id, const std::string& to, sdk::ChatKind kind = sdk::ChatKind::Single) {
    auto message = std::make_shared<sdk::ChatMessage>();
    message->messageId = id;
    message->from = "bob";
    message->to = message->conversationId = to;
    message->kind = kind;
    message->bodies = {sdk::ChatBody::textBody("hi")};
    outbox_.send(message, [this, id](base::Result<sdk::ChatSendReceipt> result) {
      heard_.push_back(id + (result.ok() ? " sent" : " failed: " + result.error().text));
    });
  }
  // Sends the picture `path` to `to` as message `id`.
  void sendPicture(const std::string& id, const std::string& to, const std::string& path) {
    auto message = std::make_shared<sdk::ChatMessage>();
    message->messageId = id;
    message->from = "bob";
    message->to = message->conversationId = to;
    message->bodies = {sdk::ChatBody::imageBody(path, "image.jpg")};
    outbox_.send(message, [this, id](base::Result<sdk::ChatSendReceipt> result) {
      heard_.push_back(id + (result.ok() ? " sent" : " failed: " + result.error().text));
    });
  }
  // The oldest request still open gets `xml` as its answer.
  void answerRequest(const std::string& xml) {
    ASSERT_FALSE(requests_.empty());
    auto done = std::move(requests_.front().second);
    requests_.erase(requests_.begin());
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx_, xml.c_str());
    ASSERT_NE(stanza, nullptr) << xml;
    done(stanza);
    xmpp_stanza_release(stanza);
  }
  static std::string slotFor(const std::string& request) {
    const auto at = request.find("id='") + 4;
    return fmt::format(
        "<iq type='result' from='upload.localhost' id='{}'><slot xmlns='urn:xmpp:http:upload:0'>"
        "<put url='http://127.0.0.1:9/p'/><get url='http://127.0.0.1:9/g'/></slot></iq>",
        request.substr(at, request.find('\'', at) - at));
  }
  void presenceFromRoom(const std::string& xml) {
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx_, xml.c_str());
    presence_.presence(stanza);
    xmpp_stanza_release(stanza);
  }
  // How many stanzas went out that carry `text`.
  int sentWith(const std::string& text) const {
    return static_cast<int>(std::count_if(sent_.begin(), sent_.end(),
                                          [&](const std::string& xml) { return xml.find(text) != std::string::npos; }));
  }

  base::test::TaskEnvironment env_;
  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  bool signedIn_ = true, online_ = true;
  sdk::XmppRooms rooms_{*this, "localhost", "conference.localhost"};
  sdk::XmppOccupants occupants_{"localhost", "conference.localhost"};
  sdk::XmppRoomPresence presence_{*this, rooms_, occupants_, "conference.localhost"};
  sdk::XmppMessageForm form_{"localhost", "conference.localhost"};
  sdk::XmppUploads uploads_{*this, "upload.localhost"};
  sdk::XmppStreamManagement stream_{*this, "localhost", "conference.localhost"};
  sdk::XmppOutbox outbox_{*this, uploads_, form_, stream_, rooms_, presence_, "localhost"};
  std::vector<std::string> sent_, heard_;
  std::vector<std::function<void(bool)>> waiting_;
  std::vector<std::pair<std::string, std::function<void(xmpp_stanza_t*)>>> requests_;
  std::vector<std::function<void(base::Status)>> transfers_;
};

// In order, each once: now when online; while offline, once the connection is back; and
// when the session ends first, failed.
TEST_F(XmppOutboxTest, MessagesGoInOrderOnceOnlineOrFailWhenSignedOut) {
  send("m1", "alice");
  send("m2", "alice");
  EXPECT_EQ(heard_, (std::vector<std::string>{"m1 sent", "m2 sent"}));
  EXPECT_EQ(sentWith("id='m1'"), 1);
  EXPECT_EQ(sentWith("id='m2'"), 1);

  online_ = false;
  send("m3", "alice");
  send("m4", "alice");
  EXPECT_EQ(sentWith("id='m3'"), 0);
  ASSERT_EQ(waiting_.size(), 1u) << "the second waits behind the first";
  online_ = true;
  for (auto& job : std::exchange(waiting_, {})) { job(true); }
  EXPECT_EQ(heard_, (std::vector<std::string>{"m1 sent", "m2 sent", "m3 sent", "m4 sent"}));
  auto at = [&](const std::string& id) {
    return std::find_if(sent_.begin(), sent_.end(),
                        [&](const std::string& xml) { return xml.find("id='" + id + "'") != std::string::npos; }) -
           sent_.begin();
  };
  EXPECT_LT(at("m3"), at("m4"));
  EXPECT_EQ(sentWith("id='m4'"), 1);

  online_ = false;
  send("m5", "alice");
  signedIn_ = false;
  for (auto& job : std::exchange(waiting_, {})) { job(false); }
  EXPECT_EQ(heard_.back(), "m5 failed: signed out");
  send("m6", "alice");
  EXPECT_EQ(heard_.back(), "m6 failed: not signed in");
}

// A room takes a message only from an occupant: one sent on our way in waits for the room's
// word, and goes when in, or anyway when refused (the server says why).
TEST_F(XmppOutboxTest, ARoomsMessageWaitsForOurEntry) {
  presence_.enter("trip", [](base::Status) {});
  send("g1", "trip", sdk::ChatKind::Group);
  EXPECT_EQ(sentWith("id='g1'"), 0);
  EXPECT_TRUE(heard_.empty());
  presenceFromRoom(
      "<presence from='trip@conference.localhost/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
      "<status code='110'/></x></presence>");
  EXPECT_EQ(sentWith("id='g1'"), 1);
  EXPECT_EQ(heard_, std::vector<std::string>{"g1 sent"});

  presence_.enter("hill", [](base::Status) {});
  send("g2", "hill", sdk::ChatKind::Group);
  presenceFromRoom(
      "<presence from='hill@conference.localhost/bob' type='error'><error type='auth'>"
      "<forbidden xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>");
  EXPECT_EQ(sentWith("id='g2'"), 1);
}

// Only the peer a one-to-one message went to answers it, with an error from its address or a
// receipt; after either, nothing more.
TEST_F(XmppOutboxTest, OnlyThePeerItWentToAnswersAOneToOneMessage) {
  send("m1", "alice");
  send("m2", "alice");
  send("g1", "trip", sdk::ChatKind::Group);
  struct Case {
    const char* id;
    const char* from;
    const char* peer;  // empty: none
  };
  const Case cases[] = {
      {"m1", "alice@evil.example", ""},        {"m1", "ALICE@localhost", ""},
      {"m1", "carol@localhost", ""},           {"m1", "alice@localhost/phone", "alice"},
      {"m1", "alice@localhost", ""},            // answered already
      {"g1", "trip@conference.localhost", ""},  // a room's: not one of these
      {"m9", "alice@localhost", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " from " + c.from);
    EXPECT_EQ(outbox_.bounced(c.id, c.from).value_or(""), c.peer);
  }
  outbox_.received("m2", "carol");
  EXPECT_EQ(outbox_.bounced("m2", "alice@localhost").value_or(""), "alice");
  send("m3", "alice");
  outbox_.received("m3", "alice");
  EXPECT_FALSE(outbox_.bounced("m3", "alice@localhost"));
}

// A sign-out ends the send under way at once, as not written, wherever it waits (its upload
// slot not answered, its file on its way, our entry to its room), and each one queued behind
// it; what comes for them later (the slot, the transfer's end, the entry), also in a session
// begun since, writes nothing and answers nobody again.
TEST_F(XmppOutboxTest, ASignOutEndsTheSendUnderWayWhereverItWaitsAndTheQueueBehindIt) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "xmppoutbox-picture.jpg";
  std::ofstream(picture, std::ios::binary) << "picture";
  const std::string slot = "slot", transfer = "transfer", room = "room";
  for (const std::string& waits : {slot, transfer, room}) {
    SCOPED_TRACE("waiting for its " + waits);
    signedIn_ = online_ = true;
    heard_.clear();
    sent_.clear();
    requests_.clear();
    transfers_.clear();
    if (waits == room) {
      presence_.enter("trip", [](base::Status) {});
      send("p1", "trip", sdk::ChatKind::Group);
    } else {
      sendPicture("p1", "alice", picture.string());
      ASSERT_EQ(requests_.size(), 1u) << "the slot is asked for";
      if (waits == transfer) {
        answerRequest(slotFor(requests_.front().first));
        ASSERT_EQ(transfers_.size(), 1u);
      }
    }
    send("t1", "alice");
    EXPECT_TRUE(heard_.empty());

    signedIn_ = online_ = false;
    outbox_.signedOut();
    EXPECT_EQ(heard_, (std::vector<std::string>{"p1 failed: signed out", "t1 failed: signed out"}));

    signedIn_ = online_ = true;  // the next session, maybe another account's
    send("n1", "alice");
    if (waits == slot) { answerRequest(slotFor(requests_.front().first)); }
    EXPECT_TRUE(transfers_.size() <= 1u) << "no transfer of it starts";
    for (auto& done : std::exchange(transfers_, {})) { done(base::Ok{}); }
    presenceFromRoom(
        "<presence from='trip@conference.localhost/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
        "<status code='110'/></x></presence>");
    EXPECT_EQ(sentWith("id='p1'"), 0);
    EXPECT_EQ(sentWith("id='t1'"), 0);
    EXPECT_EQ(heard_, (std::vector<std::string>{"p1 failed: signed out", "t1 failed: signed out", "n1 sent"}));
    presence_.leave("trip");
    outbox_.signedOut();
  }
  std::filesystem::remove(picture);
}

// A refusal from the peer is final: the server's count that comes after it does not report
// the message sent, and a send again after a cut does not write it; the person's own resend
// does.
TEST_F(XmppOutboxTest, AMessageItsPeerRefusedStaysRefused) {
  stream_.enable();
  xmpp_stanza_t* enabled = xmpp_stanza_new_from_string(ctx_, "<enabled xmlns='urn:xmpp:sm:3'/>");
  stream_.element(enabled);
  xmpp_stanza_release(enabled);
  send("m1", "alice");
  EXPECT_TRUE(heard_.empty()) << "waits for the server's count";
  EXPECT_EQ(outbox_.bounced("m1", "alice@localhost/phone").value_or(""), "alice");
  xmpp_stanza_t* counted = xmpp_stanza_new_from_string(ctx_, "<a xmlns='urn:xmpp:sm:3' h='1'/>");
  stream_.element(counted);
  xmpp_stanza_release(counted);
  EXPECT_EQ(heard_, std::vector<std::string>{"m1 failed: the server could not deliver it"});

  auto message = std::make_shared<sdk::ChatMessage>();
  message->messageId = "m1";
  message->to = message->conversationId = "alice";
  message->bodies = {sdk::ChatBody::textBody("hi")};
  outbox_.sendAgain(message, std::make_shared<sdk::ChatSendReceipt>(),
                    [this](base::Result<sdk::ChatSendReceipt> result) {
                      heard_.push_back(result.ok() ? "again sent" : "again failed: " + result.error().text);
                    });
  EXPECT_EQ(heard_.back(), "again failed: the server could not deliver it");
  EXPECT_EQ(sentWith("id='m1'"), 1);

  send("m1", "alice");
  EXPECT_EQ(sentWith("id='m1'"), 2) << "the person sends it anew";
}

}  // namespace outbox_test
