// The chat service against a loopback Prosody started by tools/chat-server with message
// archiving on (set CHAT_SERVER_ARCHIVE=0 to measure without), next to a bare libstrophe
// client pair in the same run (both with delivery receipts and TCP_NODELAY): messages per second with 100 in flight,
// and the serial round trip (post, then the peer's receipt), in interleaved rounds (argument: how many, 5 by default)
// with medians, and the client CPU per message. Then loadMessages(20, before) on a 10,000-message conversation (target:
// under 5 ms).
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatStore.hpp"
#include "Platform/sdk/XmppBackend.hpp"

#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <stdlib.h>
#include <strophe.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThroughputMessages = 2000;
constexpr int kInFlight = 100;
constexpr int kRoundTrips = 200;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds this process has used (every thread), to tell our cost from the server's.
double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct BenchServer {
  std::filesystem::path dir;
  int port = 0;
  bool start() {
    std::string pattern = (std::filesystem::temp_directory_path() / "chatbench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) { return false; }
    dir = pattern;
    auto script = std::filesystem::path(VRQ_RESOURCES_DIR).parent_path() / "tools" / "chat-server" / "chat-server";
    const char* archive = std::getenv("CHAT_SERVER_ARCHIVE");
    if (std::system(fmt::format("CHAT_SERVER_ARCHIVE={} '{}' start '{}' >/dev/null", archive ? archive : "1",
                                script.string(), dir.string())
                        .c_str()) != 0) {
      return false;
    }
    std::ifstream(dir / "ports") >> port;
    for (const char* user : {"b1", "b2", "c1", "c2"}) {
      std::system(fmt::format("'{}' register '{}' {} pw", script.string(), dir.string(), user).c_str());
    }
    this->script = script;
    return port > 0;
  }
  void stop() {
    std::system(fmt::format("'{}' stop '{}'", script.string(), dir.string()).c_str());
    std::error_code ignored;  // the server may still be removing its own files
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path script;
};

// ---- The bare pair: one thread, one context, two connections.
struct BarePair {
  xmpp_ctx_t* ctx = nullptr;
  xmpp_conn_t* sender = nullptr;
  xmpp_conn_t* receiver = nullptr;
  int connected = 0;
  int acked = 0;

  static int noDelay(xmpp_conn_t* conn, void* sock) {
    int one = 1;
    setsockopt(*static_cast<int*>(sock), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return xmpp_sockopt_cb_keepalive(conn, sock);
  }
  static void onConn(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* data) {
    auto* self = static_cast<BarePair*>(data);
    if (event != XMPP_CONN_CONNECT) { return; }
    xmpp_stanza_t* presence = xmpp_presence_new(self->ctx);
    xmpp_send(conn, presence);
    xmpp_stanza_release(presence);
    ++self->connected;
  }
  // The receiver answers every message with a receipt; the sender counts them.
  static int onMessage(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<BarePair*>(data);
    if (conn == self->sender) {
      if (xmpp_stanza_get_child_by_name_and_ns(stanza, "received", "urn:xmpp:receipts")) { ++self->acked; }
      return 1;
    }
    const char* id = xmpp_stanza_get_id(stanza);
    if (!id || !xmpp_stanza_get_child_by_name_and_ns(stanza, "request", "urn:xmpp:receipts")) { return 1; }
    std::string xml =
        fmt::format("<message to='b1@localhost'><received xmlns='urn:xmpp:receipts' id='{}'/></message>", id);
    xmpp_stanza_t* receipt = xmpp_stanza_new_from_string(self->ctx, xml.c_str());
    xmpp_send(conn, receipt);
    xmpp_stanza_release(receipt);
    return 1;
  }
  xmpp_conn_t* connect(const char* jid, int port) {
    xmpp_conn_t* conn = xmpp_conn_new(ctx);
    xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_DISABLE_TLS | XMPP_CONN_FLAG_DISABLE_SM);
    xmpp_conn_set_sockopt_callback(conn, noDelay);
    xmpp_conn_set_jid(conn, jid);
    xmpp_conn_set_pass(conn, "pw");
    xmpp_handler_add(conn, onMessage, nullptr, "message", nullptr, this);
    xmpp_connect_client(conn, "127.0.0.1", static_cast<unsigned short>(port), onConn, this);
    return conn;
  }
  void send(int n) {
    std::string xml = fmt::format(
        "<message to='b2@localhost' type='chat' id='m{}'><body>message {}</body>"
        "<request xmlns='urn:xmpp:receipts'/></message>",
        n, n);
    xmpp_stanza_t* m = xmpp_stanza_new_from_string(ctx, xml.c_str());
    xmpp_send(sender, m);
    xmpp_stanza_release(m);
  }
  void runUntil(const std::function<bool()>& done) {
    while (!done()) { xmpp_run_once(ctx, 1); }
  }
};

void benchBare(int port, double& perSecond, double& roundTripMs, double& cpuUs) {
  xmpp_initialize();
  BarePair pair;
  pair.ctx = xmpp_ctx_new(nullptr, nullptr);
  pair.sender = pair.connect("b1@localhost/bench", port);
  pair.receiver = pair.connect("b2@localhost/bench", port);
  pair.runUntil([&] { return pair.connected == 2; });
  int sent = 0;
  auto start = Clock::now();
  double cpu = processCpuSeconds();
  pair.runUntil([&] {
    while (sent < kThroughputMessages && sent - pair.acked < kInFlight) { pair.send(sent++); }
    return pair.acked >= kThroughputMessages;
  });
  perSecond = kThroughputMessages / secondsSince(start);
  cpuUs = (processCpuSeconds() - cpu) * 1e6 / kThroughputMessages;
  pair.acked = 0;
  start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    pair.send(100000 + i);
    pair.runUntil([&] { return pair.acked > i; });
  }
  roundTripMs = secondsSince(start) * 1000.0 / kRoundTrips;
  xmpp_disconnect(pair.sender);
  xmpp_disconnect(pair.receiver);
  for (int i = 0; i < 20; ++i) { xmpp_run_once(pair.ctx, 5); }
  xmpp_conn_release(pair.sender);
  xmpp_conn_release(pair.receiver);
  xmpp_ctx_free(pair.ctx);
}

class BenchAcks : public sdk::ChatClientObserver {
 public:
  void onDeliveryAck(const std::string&, const std::string&, const base::Status&) override { ++acked; }
  int acked = 0;
};

void benchOurs(int port, const std::filesystem::path& dir, double& perSecond, double& roundTripMs, double& cpuUs) {
  base::test::TaskEnvironment env;
  sdk::XmppServerConfig config;
  config.port = port;
  auto sender = sdk::ChatClient::create(sdk::createXmppBackend(config), dir / "c1" / "account.json");
  auto receiver = sdk::ChatClient::create(sdk::createXmppBackend(config), dir / "c2" / "account.json");
  auto acks = std::make_shared<BenchAcks>();
  sender->addObserver(acks);
  int signedIn = 0;
  sender->signIn("c1", "pw", [&](const auto& r) { signedIn += r.ok(); });
  receiver->signIn("c2", "pw", [&](const auto& r) { signedIn += r.ok(); });
  env.runUntil([&] { return signedIn == 2; }, 10);
  auto post = [&](int n) {
    sender->postMessage(sdk::ChatMessage::create("c2", sdk::ChatKind::Single,
                                                 {sdk::ChatBody::textBody(fmt::format("message {}", n))},
                                                 base::Value::dictionary()));
  };
  int sent = 0;
  auto start = Clock::now();
  double cpu = processCpuSeconds();
  while (acks->acked < kThroughputMessages) {
    while (sent < kThroughputMessages && sent - acks->acked < kInFlight) { post(sent++); }
    env.runUntil([&] { return sent - acks->acked < kInFlight || acks->acked >= kThroughputMessages; }, 30);
  }
  perSecond = kThroughputMessages / secondsSince(start);
  cpuUs = (processCpuSeconds() - cpu) * 1e6 / kThroughputMessages;
  acks->acked = 0;
  start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    post(100000 + i);
    env.runUntil([&] { return acks->acked > i; }, 10);
  }
  roundTripMs = secondsSince(start) * 1000.0 / kRoundTrips;
}

void benchPaging(const std::filesystem::path& dir) {
  auto store = sdk::ChatStore::open(dir / "paging").value();
  sdk::ChatMessage m;
  m.conversationId = "peer";
  m.from = "peer";
  m.to = "me";
  m.ext = base::Value::dictionary({{"nickname", "车友"}, {"avator", "http://127.0.0.1/a.png"}});
  auto fill = Clock::now();
  for (int i = 0; i < 10000; ++i) {
    m.messageId = fmt::format("m{}", i);
    m.timestamp = 1700000000000LL + i * 1000;
    m.bodies = {sdk::ChatBody::textBody(fmt::format("message number {}", i))};
    store->saveMessage(m);
  }
  double fillSeconds = secondsSince(fill);
  constexpr int kReads = 500;
  auto start = Clock::now();
  size_t rows = 0;
  for (int i = 0; i < kReads; ++i) {
    rows += store->loadMessages("peer", 20, 1700000000000LL + (9999 - i * 19) * 1000LL).size();
  }
  double ms = secondsSince(start) * 1000.0 / kReads;
  std::printf("loadMessages(20, before) on 10,000 messages: %.3f ms per page (%zu rows read; filling took %.1f s)\n",
              ms, rows / kReads, fillSeconds);
}

double chatBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

// Rounds of the bare pair then ours, interleaved so both see the same machine; medians.
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  BenchServer server;
  if (!server.start()) {
    std::fprintf(stderr, "cannot start Prosody (tools/chat-server)\n");
    return 1;
  }
  std::vector<double> bareRates, bareTrips, bareCpus, ourRates, ourTrips, ourCpus, rateRatios, tripRatios;
  for (int round = 0; round < rounds; ++round) {
    double bareRate = 0, bareTrip = 0, bareCpu = 0, ourRate = 0, ourTrip = 0, ourCpu = 0;
    benchBare(server.port, bareRate, bareTrip, bareCpu);
    benchOurs(server.port, server.dir, ourRate, ourTrip, ourCpu);
    std::printf("round %d: bare %.0f msg/s %.2f ms, ours %.0f msg/s %.2f ms (%.2fx, %.2fx)\n", round + 1, bareRate,
                bareTrip, ourRate, ourTrip, ourRate / bareRate, ourTrip / bareTrip);
    bareRates.push_back(bareRate);
    bareTrips.push_back(bareTrip);
    bareCpus.push_back(bareCpu);
    ourRates.push_back(ourRate);
    ourTrips.push_back(ourTrip);
    ourCpus.push_back(ourCpu);
    rateRatios.push_back(ourRate / bareRate);
    tripRatios.push_back(ourTrip / bareTrip);
  }
  std::printf("medians of %d rounds:\n", rounds);
  std::printf("bare libstrophe pair: %.0f messages/s with %d in flight, %.2f ms serial round trip\n",
              chatBenchMedian(bareRates), kInFlight, chatBenchMedian(bareTrips));
  std::printf("ChatClient over XMPP: %.0f messages/s with %d in flight (%.2fx), %.2f ms serial round trip (%.2fx)\n",
              chatBenchMedian(ourRates), kInFlight, chatBenchMedian(rateRatios), chatBenchMedian(ourTrips),
              chatBenchMedian(tripRatios));
  std::printf("client CPU per message, both ends: bare %.0f us, ours %.0f us\n", chatBenchMedian(bareCpus),
              chatBenchMedian(ourCpus));
  benchPaging(server.dir);
  server.stop();
  return 0;
}
