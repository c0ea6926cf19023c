// The chat service against a loopback Prosody started by tools/chat-server with message
// archiving on (set CHAT_SERVER_ARCHIVE=0 to measure without), next to a bare libstrophe
// client pair in the same run (both with delivery receipts and TCP_NODELAY): messages per
// second with 100 in flight, and the serial round trip (post, then the peer's receipt), in
// interleaved rounds (argument: how many, 5 by default) with medians, the client CPU and the
// server CPU per message. The bare pair runs twice: with the smallest receipted message, and
// with the message our client sends (body, extension with the time, receipt request, chat
// marker), so that the server's share of the difference shows apart from the client's.
// Then loadMessages(20, before) on a 10,000-message conversation (target: under 5 ms).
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
#include <sstream>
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

// CPU seconds the server process has used, from /proc (0 when it cannot be read).
double serverCpuSeconds(int pid) {
  std::ifstream in(fmt::format("/proc/{}/stat", pid));
  std::string line;
  std::getline(in, line);
  auto close = line.rfind(')');
  if (close == std::string::npos) { return 0; }
  std::istringstream fields(line.substr(close + 2));  // from the third field, the state
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) { ticks += std::stod(field); }  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One run's figures.
struct Figures {
  double perSecond = 0;
  double roundTripMs = 0;
  double clientCpuUs = 0;  // per message, both ends
  double serverCpuUs = 0;  // per message
};

struct BenchServer {
  std::filesystem::path dir;
  int port = 0;
  int pid = 0;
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
    std::ifstream(dir / "server.pid") >> pid;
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
  bool ourStanza = false;  // the message our client sends, else the smallest receipted one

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
    std::string xml =
        ourStanza ? fmt::format(
                        "<message to='b2@localhost' type='chat' id='2ed04db778ce-6627ad1c0fbd3-{}'>"
                        "<body>message {}</body><ext xmlns='urn:velotrix:chat:ext' ts='1767225600000'>{{}}</ext>"
                        "<request xmlns='urn:xmpp:receipts'/><markable xmlns='urn:xmpp:chat-markers:0'/></message>",
                        n, n)
                  : fmt::format(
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

Figures benchBare(const BenchServer& server, bool ourStanza) {
  xmpp_initialize();
  Figures figures;
  BarePair pair;
  pair.ourStanza = ourStanza;
  pair.ctx = xmpp_ctx_new(nullptr, nullptr);
  pair.sender = pair.connect("b1@localhost/bench", server.port);
  pair.receiver = pair.connect("b2@localhost/bench", server.port);
  pair.runUntil([&] { return pair.connected == 2; });
  int sent = 0;
  auto start = Clock::now();
  double cpu = processCpuSeconds();
  double serverCpu = serverCpuSeconds(server.pid);
  pair.runUntil([&] {
    while (sent < kThroughputMessages && sent - pair.acked < kInFlight) { pair.send(sent++); }
    return pair.acked >= kThroughputMessages;
  });
  figures.perSecond = kThroughputMessages / secondsSince(start);
  figures.clientCpuUs = (processCpuSeconds() - cpu) * 1e6 / kThroughputMessages;
  figures.serverCpuUs = (serverCpuSeconds(server.pid) - serverCpu) * 1e6 / kThroughputMessages;
  pair.acked = 0;
  start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    pair.send(100000 + i);
    pair.runUntil([&] { return pair.acked > i; });
  }
  figures.roundTripMs = secondsSince(start) * 1000.0 / kRoundTrips;
  xmpp_disconnect(pair.sender);
  xmpp_disconnect(pair.receiver);
  for (int i = 0; i < 20; ++i) { xmpp_run_once(pair.ctx, 5); }
  xmpp_conn_release(pair.sender);
  xmpp_conn_release(pair.receiver);
  xmpp_ctx_free(pair.ctx);
  return figures;
}

class BenchAcks : public sdk::ChatClientObserver {
 public:
  void onDeliveryAck(const std::string&, const std::string&, const base::Status&) override { ++acked; }
  int acked = 0;
};

Figures benchOurs(const BenchServer& server) {
  base::test::TaskEnvironment env;
  Figures figures;
  const auto& dir = server.dir;
  sdk::XmppServerConfig config;
  config.port = server.port;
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
  double serverCpu = serverCpuSeconds(server.pid);
  while (acks->acked < kThroughputMessages) {
    while (sent < kThroughputMessages && sent - acks->acked < kInFlight) { post(sent++); }
    env.runUntil([&] { return sent - acks->acked < kInFlight || acks->acked >= kThroughputMessages; }, 30);
  }
  figures.perSecond = kThroughputMessages / secondsSince(start);
  figures.clientCpuUs = (processCpuSeconds() - cpu) * 1e6 / kThroughputMessages;
  figures.serverCpuUs = (serverCpuSeconds(server.pid) - serverCpu) * 1e6 / kThroughputMessages;
  acks->acked = 0;
  start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    post(100000 + i);
    env.runUntil([&] { return acks->acked > i; }, 10);
  }
  figures.roundTripMs = secondsSince(start) * 1000.0 / kRoundTrips;
  return figures;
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

// The figures of several rounds of one contender, and ours relative to it round by round.
struct Series {
  std::vector<double> rates, trips, clientCpus, serverCpus, rateRatios, tripRatios;
  void add(const Figures& f, const Figures& ours) {
    rates.push_back(f.perSecond);
    trips.push_back(f.roundTripMs);
    clientCpus.push_back(f.clientCpuUs);
    serverCpus.push_back(f.serverCpuUs);
    rateRatios.push_back(ours.perSecond / f.perSecond);
    tripRatios.push_back(ours.roundTripMs / f.roundTripMs);
  }
  void print(const char* name) const {
    std::printf("%-34s %5.0f messages/s, %.2f ms round trip; server %4.0f us, client %3.0f us per message\n", name,
                chatBenchMedian(rates), chatBenchMedian(trips), chatBenchMedian(serverCpus),
                chatBenchMedian(clientCpus));
  }
};

}  // namespace

// Rounds of the two bare runs then ours, interleaved so all see the same machine; medians.
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  BenchServer server;
  if (!server.start()) {
    std::fprintf(stderr, "cannot start Prosody (tools/chat-server)\n");
    return 1;
  }
  Series bare, bareOurStanza, ours;
  for (int round = 0; round < rounds; ++round) {
    Figures b = benchBare(server, false);
    Figures s = benchBare(server, true);
    Figures o = benchOurs(server);
    std::printf("round %d: bare %.0f msg/s %.2f ms, bare with our stanza %.0f msg/s %.2f ms, ours %.0f msg/s %.2f ms\n",
                round + 1, b.perSecond, b.roundTripMs, s.perSecond, s.roundTripMs, o.perSecond, o.roundTripMs);
    bare.add(b, o);
    bareOurStanza.add(s, o);
    ours.add(o, o);
  }
  std::printf("medians of %d rounds (%d messages, %d in flight; %d serial round trips):\n", rounds, kThroughputMessages,
              kInFlight, kRoundTrips);
  bare.print("bare pair, smallest message:");
  bareOurStanza.print("bare pair, our client's message:");
  ours.print("ChatClient over XMPP:");
  std::printf("ours against the bare pair, smallest message: %.2fx messages/s, %.2fx round trip\n",
              chatBenchMedian(bare.rateRatios), chatBenchMedian(bare.tripRatios));
  std::printf("ours against the bare pair, our client's message: %.2fx messages/s, %.2fx round trip\n",
              chatBenchMedian(bareOurStanza.rateRatios), chatBenchMedian(bareOurStanza.tripRatios));
  benchPaging(server.dir);
  server.stop();
  return 0;
}
