// The chat service's cost per message against a bare libstrophe client pair that sends the
// very stanza our client sends (body, extension with the time, receipt request, chat
// marker, origin id) and answers it with a receipt, in the same run, against loopback Prosody servers
// started by tools/chat-server: one with message archiving off, one with it on (the server
// is most of the time per message when it archives, and hides the client's share then).
//
// For each, messages per second with 100 in flight and the serial round trip (post, then
// the peer's receipt), in rounds that alternate which of the two goes first; medians of the
// rounds and of ours against the bare pair round by round. Beside them, per message: the
// client CPU (both ends: the whole process, every thread), the server's CPU, the system
// calls of every thread (counted by the kernel's system-call tracepoint through
// perf_event_open, which needs root or perf_event_paranoid <= 1; "n/a" otherwise) and the
// waits the process went to sleep in (voluntary context switches). Which calls they are:
// run one contender alone under strace by hand (its -f also counts the chat server the
// bench starts, so take the bench's own threads from -ff's files):
//   strace -ff -o /tmp/calls build/release/bench_ChatBench 1 ours   (or: bare)
// Then loadMessages(20, before) on a 10,000-message conversation (target: under 5 ms).
//
//   bench_ChatBench [rounds, 5] [ours|bare: that one alone] ; CHAT_SERVER_ARCHIVE=0|1: one mode
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatStore.hpp"
#include "Platform/sdk/XmppBackend.hpp"

#include <fmt/format.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <strophe.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThroughputMessages = 2000;
constexpr int kInFlight = 100;
constexpr int kRoundTrips = 200;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts the system calls of this process's threads made after it opens (every later
// thread inherits it): open it before the clients start, after the servers have.
class SyscallCounter {
 public:
  void open() {
    std::ifstream idFile("/sys/kernel/tracing/events/raw_syscalls/sys_enter/id");
    std::uint64_t id = 0;
    if (!(idFile >> id)) { return; }
    perf_event_attr attr{};
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.size = sizeof attr;
    attr.config = id;
    attr.inherit = 1;
    attr.sample_period = 0;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  bool available() const { return fd_ >= 0; }
  double count() const {
    std::uint64_t value = 0;
    if (fd_ < 0 || read(fd_, &value, sizeof value) != sizeof value) { return 0; }
    return static_cast<double>(value);
  }

 private:
  int fd_ = -1;
};
SyscallCounter syscalls;

// What this process has used so far, every thread: CPU seconds, system calls, voluntary
// context switches.
struct Usage {
  double cpu = 0;
  double calls = 0;
  double waits = 0;
  static Usage now() {
    Usage u;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    u.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    u.waits = static_cast<double>(usage.ru_nvcsw);
    u.calls = syscalls.count();
    return u;
  }
};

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

// One run's figures; the costs are per message of the throughput part.
struct Figures {
  double perSecond = 0;
  double roundTripMs = 0;
  double clientCpuUs = 0;
  double serverCpuUs = 0;
  double calls = 0;
  double waits = 0;
};

// Measures the throughput part: `run` sends kThroughputMessages and returns once every
// receipt is back.
Figures measureThroughput(int serverPid, const std::function<void()>& run) {
  Figures figures;
  auto start = Clock::now();
  Usage before = Usage::now();
  double serverBefore = serverCpuSeconds(serverPid);
  run();
  Usage after = Usage::now();
  figures.perSecond = kThroughputMessages / secondsSince(start);
  figures.clientCpuUs = (after.cpu - before.cpu) * 1e6 / kThroughputMessages;
  figures.serverCpuUs = (serverCpuSeconds(serverPid) - serverBefore) * 1e6 / kThroughputMessages;
  figures.calls = (after.calls - before.calls) / kThroughputMessages;
  figures.waits = (after.waits - before.waits) / kThroughputMessages;
  return figures;
}

struct BenchServer {
  bool archive = false;
  std::filesystem::path dir;
  std::filesystem::path script;
  int port = 0;
  int pid = 0;
  bool start(bool withArchive) {
    archive = withArchive;
    std::string pattern = (std::filesystem::temp_directory_path() / "chatbench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) { return false; }
    dir = pattern;
    script = std::filesystem::path(VRQ_RESOURCES_DIR).parent_path() / "tools" / "chat-server" / "chat-server";
    if (std::system(fmt::format("CHAT_SERVER_ARCHIVE={} '{}' start '{}' >/dev/null", archive ? 1 : 0, script.string(),
                                dir.string())
                        .c_str()) != 0) {
      return false;
    }
    std::ifstream(dir / "ports") >> port;
    std::ifstream(dir / "server.pid") >> pid;
    for (const char* user : {"b1", "b2", "c1", "c2"}) {
      if (std::system(fmt::format("'{}' register '{}' {} pw", script.string(), dir.string(), user).c_str()) != 0) {
        return false;
      }
    }
    return port > 0;
  }
  void stop() {
    if (std::system(fmt::format("'{}' stop '{}'", script.string(), dir.string()).c_str()) != 0) { return; }
    std::error_code ignored;  // the server may still be removing its own files
    std::filesystem::remove_all(dir, ignored);
  }
};

// ---- The bare pair: one thread, one context, two connections.
struct BarePair {
  xmpp_ctx_t* ctx = nullptr;
  xmpp_conn_t* sender = nullptr;
  xmpp_conn_t* receiver = nullptr;
  int connected = 0;
  int acked = 0;
  int receipts = 0;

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
        fmt::format("<message to='b1@localhost' id='rc{}'><received xmlns='urn:xmpp:receipts' id='{}'/></message>",
                    ++self->receipts, id);
    xmpp_send_raw(conn, xml.data(), xml.size());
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
  // The message our client sends for a text with its extension.
  void send(int n) {
    std::string xml = fmt::format(
        "<message to='b2@localhost' type='chat' id='2ed04db778ce-6627ad1c0fbd3-{}'>"
        "<body>message {}</body><ext xmlns='urn:velotrix:chat:ext' ts='1767225600000'>"
        "{{\"avator\":\"\",\"nickname\":\"测试车主\",\"username\":\"13800000001\"}}</ext>"
        "<request xmlns='urn:xmpp:receipts'/><markable xmlns='urn:xmpp:chat-markers:0'/>"
        "<origin-id xmlns='urn:xmpp:sid:0' id='2ed04db778ce-6627ad1c0fbd3-{}'/></message>",
        n, n, n);
    xmpp_send_raw(sender, xml.data(), xml.size());
  }
  void runUntil(const std::function<bool()>& done) {
    while (!done()) { xmpp_run_once(ctx, 1); }
  }
};

Figures benchBare(const BenchServer& server) {
  static bool initialized = (xmpp_initialize(), true);
  (void)initialized;
  BarePair pair;
  pair.ctx = xmpp_ctx_new(nullptr, nullptr);
  pair.sender = pair.connect("b1@localhost/bench", server.port);
  pair.receiver = pair.connect("b2@localhost/bench", server.port);
  pair.runUntil([&] { return pair.connected == 2; });
  int sent = 0;
  Figures figures = measureThroughput(server.pid, [&] {
    pair.runUntil([&] {
      while (sent < kThroughputMessages && sent - pair.acked < kInFlight) { pair.send(sent++); }
      return pair.acked >= kThroughputMessages;
    });
  });
  pair.acked = 0;
  auto start = Clock::now();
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

// Counts the sender's receipts; each may send the next message, as an app answers an
// event.
class BenchAcks : public sdk::ChatClientObserver {
 public:
  void onDeliveryAck(const std::string&, const std::string&, const base::Status&) override {
    ++acked;
    if (next) { next(); }
  }
  int acked = 0;
  std::function<void()> next;
};

// Two of our clients on the main run loop as the app runs it (real time), each with its
// store, as two phones would have; a fresh pair of stores each round.
Figures benchOurs(const BenchServer& server, int round) {
  auto& loop = base::RunLoop::main();
  auto dir = server.dir / fmt::format("round{}", round);
  sdk::XmppServerConfig config;
  config.port = server.port;
  auto sender = sdk::ChatClient::create(sdk::createXmppBackend(config), dir / "c1" / "account.json");
  auto receiver = sdk::ChatClient::create(sdk::createXmppBackend(config), dir / "c2" / "account.json");
  auto acks = std::make_shared<BenchAcks>();
  sender->addObserver(acks);
  int signedIn = 0;
  sender->signIn("c1", "pw", [&](const auto& r) { signedIn += r.ok(); });
  receiver->signIn("c2", "pw", [&](const auto& r) { signedIn += r.ok(); });
  loop.runUntil([&] { return signedIn == 2; }, 10);
  auto ext = base::Value::dictionary({{"username", "13800000001"}, {"nickname", "测试车主"}, {"avator", ""}});
  auto post = [&](int n) {
    sender->postMessage(sdk::ChatMessage::create("c2", sdk::ChatKind::Single,
                                                 {sdk::ChatBody::textBody(fmt::format("message {}", n))}, ext));
  };
  int sent = 0;
  Figures figures = measureThroughput(server.pid, [&] {
    acks->next = [&] {
      if (sent < kThroughputMessages) { post(sent++); }
    };
    while (sent < kInFlight) { post(sent++); }
    loop.runUntil([&] { return acks->acked >= kThroughputMessages; }, 60);
  });
  acks->acked = 0;
  int trips = 0;
  acks->next = [&] {
    if (++trips < kRoundTrips) { post(100000 + trips); }
  };
  auto start = Clock::now();
  post(100000);
  loop.runUntil([&] { return acks->acked >= kRoundTrips; }, 60);
  figures.roundTripMs = secondsSince(start) * 1000.0 / kRoundTrips;
  acks->next = nullptr;
  sender.reset();
  receiver.reset();
  loop.runUntil([] { return false; }, 0.05);  // what the clients left behind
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
  if (v.empty()) { return 0; }
  size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// The rounds of one contender.
struct Series {
  std::vector<Figures> runs;
  double median(double Figures::*field) const {
    std::vector<double> v;
    for (const auto& f : runs) { v.push_back(f.*field); }
    return chatBenchMedian(v);
  }
  void print(const char* name) const {
    std::printf(
        "  %-26s %5.0f messages/s, %.2f ms round trip; per message: client CPU %3.0f us, server CPU %4.0f us, "
        "%s system calls, %.1f waits\n",
        name, median(&Figures::perSecond), median(&Figures::roundTripMs), median(&Figures::clientCpuUs),
        median(&Figures::serverCpuUs),
        syscalls.available() ? fmt::format("{:.1f}", median(&Figures::calls)).c_str() : "n/a", median(&Figures::waits));
  }
};

// Ours over the bare pair, round by round, then the median.
double ratio(const Series& ours, const Series& bare, double Figures::*field) {
  std::vector<double> v;
  for (size_t i = 0; i < ours.runs.size() && i < bare.runs.size(); ++i) {
    v.push_back(ours.runs[i].*field / bare.runs[i].*field);
  }
  return chatBenchMedian(v);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string only = argc > 2 ? argv[2] : "";
  std::vector<bool> modes = {false, true};
  if (const char* archive = std::getenv("CHAT_SERVER_ARCHIVE")) { modes = {std::strcmp(archive, "1") == 0}; }
  base::RunLoop::main();  // this thread is the main thread
  // Both servers first: the system-call counter then counts none of their processes.
  std::vector<BenchServer> servers(modes.size());
  for (size_t i = 0; i < modes.size(); ++i) {
    if (!servers[i].start(modes[i])) {
      std::fprintf(stderr, "cannot start Prosody (tools/chat-server)\n");
      return 1;
    }
  }
  syscalls.open();
  for (auto& server : servers) {
    const bool archive = server.archive;
    Series bare, ours;
    for (int round = 0; round < rounds; ++round) {
      // The order alternates, so neither always meets the machine as the other left it.
      bool bareFirst = round % 2 == 0;
      for (int turn = 0; turn < 2; ++turn) {
        bool bareTurn = (turn == 0) == bareFirst;
        if (bareTurn && only != "ours") { bare.runs.push_back(benchBare(server)); }
        if (!bareTurn && only != "bare") { ours.runs.push_back(benchOurs(server, round)); }
      }
      auto line = [](const std::vector<Figures>& runs) {
        return runs.empty() ? std::string("-")
                            : fmt::format("{:.0f} msg/s {:.2f} ms", runs.back().perSecond, runs.back().roundTripMs);
      };
      std::printf("archive %s, round %d (%s first): bare %s, ours %s\n", archive ? "on" : "off", round + 1,
                  bareFirst ? "bare" : "ours", line(bare.runs).c_str(), line(ours.runs).c_str());
    }
    std::printf("archive %s: medians of %d rounds (%d messages, %d in flight; %d serial round trips)\n",
                archive ? "on" : "off", rounds, kThroughputMessages, kInFlight, kRoundTrips);
    if (!bare.runs.empty()) { bare.print("bare pair, our stanza:"); }
    if (!ours.runs.empty()) { ours.print("ChatClient over XMPP:"); }
    if (!bare.runs.empty() && !ours.runs.empty()) {
      std::printf(
          "  ours against the bare pair: %.2fx messages/s (target >= 0.90), %.2fx round trip (target <= 1.30), "
          "%.2fx client CPU (target <= 2.00)\n",
          ratio(ours, bare, &Figures::perSecond), ratio(ours, bare, &Figures::roundTripMs),
          ratio(ours, bare, &Figures::clientCpuUs));
    }
  }
  if (!std::getenv("NO_PAGING")) { benchPaging(servers.back().dir); }
  for (auto& server : servers) { server.stop(); }
  return 0;
}
