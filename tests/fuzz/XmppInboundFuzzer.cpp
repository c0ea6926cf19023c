// What every account on the chat server can send the app: a <message/>, parsed as the
// connection parses it and read by the inbound path, for an account signed in with one
// group whose catch-up from the room's archive is under way. The same bytes answer what
// the rooms ask meanwhile, where they come from the address asked. The state lives on
// from input to input, and what it holds on to is counted: nothing kept may grow with what
// strangers send.
//
// "$cu" in an input stands for the catch-up's query id, which only the archive knows: so
// the pages the archive sends are reached too. "$n" stands for a number new at each run: a
// stranger names as many rooms or people as it likes, and what is kept for each shows at
// once.
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/XmppInbound.hpp"
#include "Platform/sdk/XmppMessageForm.hpp"
#include "Platform/sdk/XmppOccupants.hpp"
#include "Platform/sdk/XmppRequests.hpp"
#include "Platform/sdk/XmppRooms.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>
#include <strophe.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define VRQ_COUNTS_HEAP 1
#endif
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kDomain = "localhost";
constexpr const char* kConference = "conference.localhost";
constexpr const char* kUser = "bob";
constexpr const char* kGroup = "trip";  // a group of ours, whose room keeps an archive
constexpr const char* kGroupJid = "trip@conference.localhost";
constexpr const char* kChatRoom = "lobby";  // a chat room we are in, which writes no occupant ids
constexpr std::string_view kQueryToken = "$cu";
constexpr std::string_view kFreshToken = "$n";
// What the state may keep, all told: the address cache at its fullest (its strings, and
// a node of a few pointers and two strings per entry) and a little for the group.
constexpr long long kStateBytes = sdk::XmppAddressCache::kBytes + sdk::XmppAddressCache::kEntries * 256 + 64 * 1024;
// Requests asked again from an answer are answered again, this many times.
constexpr int kAnswerRounds = 3;

struct StanzaRelease {
  void operator()(xmpp_stanza_t* stanza) const { xmpp_stanza_release(stanza); }
};
using Stanza = std::unique_ptr<xmpp_stanza_t, StanzaRelease>;

long long heapBytes() {
#ifdef VRQ_COUNTS_HEAP
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return 0;  // without ASan only -rss_limit_mb watches the growth
#endif
}

// The connection as the rooms and the inbound path see it: requests go through the same
// book the connection keeps (an answer counts only from where its request went); the app
// keeps every message it is handed, and an entry into a room the fuzzer named is refused.
class Connection : public sdk::XmppRooms::Link, public sdk::XmppInbound::Link {
 public:
  Connection() {
    requests_.setAccount(std::string(kUser) + "@" + kDomain, kDomain);
    rooms_.setUser(kUser);
    occupants_.setUser(kUser);
    form_.setUser(kUser);
    // Ours since an earlier run, its room known to keep an archive.
    rooms_.setResumePoints({{kGroup, sdk::GroupResumePoint{"A0", 1'799'990'000'000, 1'799'990'000'000}}});
    rooms_.remember(sdk::ChatGroup{kGroup, "Trip", false});
    rooms_.entered(kGroup);
    answer({});
    // The group's room writes occupant ids and shows addresses, except where it hides one.
    occupants_.presence(kGroup, "bee", "alice@localhost", "occA", true, false);
    occupants_.presence(kGroup, "anon", "", "occN", true, false);
    occupants_.presence(kGroup, "cc", "carol@localhost", "", true, false);
    occupants_.presence(kGroup, "far", "dan@elsewhere.example", "occD", true, false);
    occupants_.presence(kGroup, "phone", "bob@localhost", "occB2", true, false);
    occupants_.entered(kGroup, kUser, "occBob");
    // In the chat room someone took our name while we were away.
    occupants_.presence(kChatRoom, "bee", "alice@localhost", "", true, false);
    occupants_.presence(kChatRoom, kUser, "", "", true, false);
    occupants_.entered(kChatRoom, "bob~0a1b", "");
    reconnect();
  }
  ~Connection() override { xmpp_ctx_free(ctx_); }

  void run(std::string input) {
    replace(input, kQueryToken, queryId_);
    replace(input, kFreshToken, std::to_string(++runs_));
    // Live, in the batch the server kept while we were away, and while the app takes none.
    readOnce(input, /*offlineBatch=*/false, /*taking=*/true);
    readOnce(input, /*offlineBatch=*/true, /*taking=*/true);
    readOnce(input, /*offlineBatch=*/false, /*taking=*/false);
    reconnect();
  }

  // ---- XmppRooms::Link
  void sendStanza(const std::string&) override {}
  void sendRequest(const std::string& to, std::string xml, std::function<void(xmpp_stanza_t*)> done) override {
    // Our group's room says what it is (nobody else can): it keeps an archive.
    const bool groupInfo = to == kGroupJid && xml.find("disco#info") != std::string::npos;
    std::string id = requests_.open(to, std::move(done));
    if (auto at = xml.find("{id}"); at != std::string::npos) { xml.replace(at, 4, id); }
    if (xml.find("urn:xmpp:mam:2") != std::string::npos) {
      const std::string_view mark = "queryid='";
      if (auto at = xml.find(mark); at != std::string::npos) {
        at += mark.size();
        queryId_ = xml.substr(at, xml.find('\'', at) - at);
      }
    }
    asked_.push_back(Asked{std::move(id), to, groupInfo});
  }
  void enterRoom(const std::string&, std::function<void(base::Status)> done) override {
    entries_.push_back(std::move(done));
  }
  bool inRoom(const std::string& room) const override { return room == kGroup || room == kChatRoom; }
  void tellSink(std::function<void(sdk::ChatBackendSink&)>) override {}
  xmpp_ctx_t* context() const override { return ctx_; }
  void leaveRoom(const std::string&) override {}
  void deliver(std::shared_ptr<sdk::ChatMessage> message) override { kept_.push_back(message->wireMark); }
  void letGo(std::uint64_t wireMark) override { dropped_.push_back(wireMark); }
  void later(double, std::function<void()>) override {}  // the connection is gone by then
  // ---- XmppInbound::Link
  std::uint64_t handOver(std::string) override { return ++marks_; }

 private:
  struct Asked {
    std::string id, to;
    bool groupInfo = false;
  };

  static void replace(std::string& text, std::string_view token, const std::string& by) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size())) {
      text.replace(at, token.size(), by);
    }
  }

  Stanza parse(const std::string& xml) const { return Stanza(xmpp_stanza_new_from_string(ctx_, xml.c_str())); }

  void readOnce(const std::string& xml, bool offlineBatch, bool taking) {
    if (Stanza stanza = parse(xml)) {
      const char* name = xmpp_stanza_get_name(stanza.get());
      if (name && std::string_view(name) == "message") {  // the connection hands only these to the path
        auto read = inbound_.read(stanza.get(), offlineBatch, taking);
        if (read.message) { kept_.push_back(read.message->wireMark); }
      }
    }
    answer(xml);
    settle();
  }

  // What was asked is answered by `xml` where it comes from the address asked; the rest
  // time out, and what that asks again finds nobody there. What asks on after that ends
  // with the connection.
  void answer(const std::string& xml) {
    Stanza stanza = parse(xml);
    Stanza groupInfo = parse(
        "<iq type='result' from='trip@conference.localhost'><query xmlns='http://jabber.org/protocol/disco#info'>"
        "<feature var='urn:xmpp:mam:2'/></query></iq>");
    Stanza timedOut = parse(
        "<iq type='error'><error type='wait'><remote-server-timeout xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
        "</error></iq>");
    for (int round = 0; round < kAnswerRounds && (!asked_.empty() || !entries_.empty()); ++round) {
      for (auto& asked : std::exchange(asked_, {})) {
        xmpp_stanza_t* reply = asked.groupInfo ? groupInfo.get() : stanza.get();
        if (auto done = reply ? requests_.take(asked.id, xmpp_stanza_get_from(reply)) : nullptr) {
          done(reply);
        } else if (auto expired = requests_.expire(asked.id)) {
          // First no word in time; asked again, the server says nobody is there.
          Stanza absent =
              parse(fmt::format("<iq type='error' from='{}'><error type='cancel'><item-not-found "
                                "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
                                sdk::xmppEscape(asked.to.empty() ? kDomain : asked.to)));
          expired(round == 0 ? timedOut.get() : absent.get());
        }
      }
      for (auto& done : std::exchange(entries_, {})) { done(base::Error{sdk::kChatErrorServer, "the room refused"}); }
    }
    for (auto& done : requests_.closeAll()) { done(nullptr); }
    asked_.clear();
  }

  // The app keeps whatever it is handed.
  void settle() { rooms_.settled(std::exchange(kept_, {}), std::exchange(dropped_, {})); }

  // The connection drops and comes back: the group is entered again, and its catch-up starts.
  void reconnect() {
    rooms_.disconnected();
    settle();
    (void)rooms_.joinPresence(kGroup);
    rooms_.entered(kGroup);
  }

  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  sdk::XmppRequests requests_;
  sdk::XmppRooms rooms_{*this, kDomain, kConference};
  sdk::XmppOccupants occupants_{kDomain, kConference};
  sdk::XmppMessageForm form_{kDomain, kConference};
  sdk::XmppInbound inbound_{*this, rooms_, occupants_, form_, kDomain, kConference};
  std::vector<Asked> asked_;
  std::vector<std::function<void(base::Status)>> entries_;
  std::vector<std::uint64_t> kept_, dropped_;
  std::uint64_t marks_ = 0;
  std::string queryId_;
  std::uint64_t runs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* env = [] {
    auto* e = new base::test::TaskEnvironment;
    e->setWallNow(1'800'000'000);
    return e;
  }();
  (void)env;
  static auto* connection = new Connection;
  static long long held = 0;  // bytes the state took and kept, over all inputs
  const long long before = heapBytes();
  connection->run(std::string(reinterpret_cast<const char*>(data), size));
  held += heapBytes() - before;
  if (held > kStateBytes) {
    std::fprintf(stderr, "the chat state keeps %lld bytes after this input\n", held);
    std::abort();
  }
  return 0;
}
