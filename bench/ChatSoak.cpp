// A soak of the chat service, run by hand (not in CI): two phones, each a process with its
// own ChatClient, XMPP connection and chat store, exchange messages through a loopback
// Prosody (tools/chat-server) — texts with the app's extension, a picture every 500 — while
// the chat server is killed (SIGKILL) and started again twice and one phone is quit and
// started again once. A phone resends what ended failed, as its user would tap resend.
// At the end each phone checks its own store: every message of the other arrived exactly
// once and shows in order, every one of its own is delivered with its receipt back, none
// stays delivering; and its memory (resident set) against where it was after its first
// 1,000 messages (sent and received) — of this run, for the phone started again — which
// must stay within 1.2x. The heap in use (what the allocator has handed out and not got
// back) is printed beside it. SOAK_ALL=1 prints every progress line of the phones.
//
//   bench_ChatSoak [messages per phone, 10000]
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Timer.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/XmppBackend.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kInFlight = 50;
constexpr int kPictureEvery = 500;
constexpr double kResendAfter = 1.0;  // seconds: the user sees the failure and taps resend

// What the allocator holds in use (KB): the resident set less what it keeps freed.
long heapInUseKb() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) { return std::atol(line.c_str() + 6); }
  }
  return 0;
}

// ---- A phone.

// Reads the committed rows of a phone's store through a connection of its own.
class StoreReader {
 public:
  explicit StoreReader(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) { close(); }
    if (db_) { sqlite3_busy_timeout(db_, 2000); }
  }
  ~StoreReader() { close(); }
  long count(const std::string& sql) {
    long n = -1;
    sqlite3_stmt* stmt = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      n = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return n;
  }
  // The message numbers (the ext's "n") of the rows `sql` selects, in its order, and
  // whether each row is a picture.
  std::vector<std::pair<long, bool>> numbers(const std::string& sql) {
    std::vector<std::pair<long, bool>> out;
    sqlite3_stmt* stmt = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* ext = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto* bodies = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        auto value = base::Value::parseJson(ext ? ext : "");
        long n = value.ok() ? static_cast<long>(value.value()["n"].integerValue()) : -1;
        out.emplace_back(n, bodies && std::strstr(bodies, "\"remote\""));
      }
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  void close() {
    if (db_) { sqlite3_close(db_); }
    db_ = nullptr;
  }
  sqlite3* db_ = nullptr;
};

class Phone : public sdk::ChatClientObserver, public std::enable_shared_from_this<Phone> {
 public:
  Phone(std::string me, std::string peer, std::filesystem::path dir, int count, std::string picture)
      : me_(std::move(me)), peer_(std::move(peer)), dir_(std::move(dir)), count_(count), picture_(std::move(picture)) {}

  std::filesystem::path storeFile() const { return dir_ / "users" / me_ / "chat.sqlite"; }
  std::string q(const std::string& text) const { return "'" + text + "'"; }

  void start(std::shared_ptr<sdk::ChatClient> client) {
    client_ = std::move(client);
    client_->addObserver(shared_from_this());
    client_->signIn(me_, "pw", [weak = weak_from_this()](const base::Result<sdk::AccountInfo>& result) {
      auto self = weak.lock();
      if (!self) { return; }
      if (!result.ok()) {
        std::printf("note %s sign-in failed: %s; again\n", self->me_.c_str(), result.error().text.c_str());
        std::fflush(stdout);
        base::RunLoop::main().postDelayed(1, [weak] {
          if (auto again = weak.lock()) { again->start(again->client_); }
        });
        return;
      }
      self->signedIn();
    });
  }

  void signedIn() {
    // Where an earlier run of this phone stopped: its numbers go on from there, and what
    // it left failed is sent again (what it left unsent the service sends by itself).
    StoreReader reader(storeFile());
    next_ = std::max<long>(0, reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_)));
    long failed = reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_) + " AND delivery = 3");
    auto conversation = client_->openConversation(peer_, sdk::ChatKind::Single);
    // A page at a time, as the chat screen reads them.
    std::vector<std::shared_ptr<sdk::ChatMessage>> page = conversation->loadMessages(100, 0);
    while (failed > 0 && !page.empty()) {
      for (const auto& m : page) {
        if (m->from == me_ && m->deliveryState == sdk::ChatDeliveryState::Failure) {
          resend(m);
          --failed;
        }
      }
      page = conversation->loadMessagesBefore(100, *page.front());
    }
    pump();
  }

  void stop() { client_.reset(); }

  void pump() {
    while (next_ < count_ && inFlight_ < kInFlight) { post(next_++); }
  }

  void post(long n) {
    auto ext = base::Value::dictionary(
        {{"username", me_}, {"nickname", "车友" + me_}, {"avator", "http://127.0.0.1/avatar.png"}, {"n", n}});
    std::vector<sdk::ChatBody> bodies;
    if (n % kPictureEvery == kPictureEvery - 1) {
      bodies.push_back(sdk::ChatBody::imageBody(picture_, "photo.jpg"));
    } else {
      bodies.push_back(sdk::ChatBody::textBody(fmt::format("{} 的第 {} 条消息 & <ok> \"😀\"", me_, n)));
    }
    ++inFlight_;
    client_->postMessage(sdk::ChatMessage::create(peer_, sdk::ChatKind::Single, std::move(bodies), ext));
  }

  void resend(const std::shared_ptr<sdk::ChatMessage>& message) {
    ++resends_;
    ++inFlight_;
    client_->repostMessage(message);
  }

  void onMessageSent(const std::shared_ptr<sdk::ChatMessage>& message, const base::Status& status) override {
    --inFlight_;
    if (!status.ok()) {
      base::RunLoop::main().postDelayed(kResendAfter, [weak = weak_from_this(), message] {
        if (auto self = weak.lock()) { self->resend(message); }
      });
    }
    pump();
  }

  void onMessage(const std::shared_ptr<sdk::ChatMessage>& message) override { fetchPicture(message); }
  void onOfflineMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) override {
    for (const auto& m : messages) { fetchPicture(m); }
  }
  // As the chat screen does when a picture arrives.
  void fetchPicture(const std::shared_ptr<sdk::ChatMessage>& message) {
    const auto* body = message->firstBody();
    if (!body || body->kind != sdk::ChatBodyKind::Image) { return; }
    ++pictures_;
    client_->fetchThumbnail(message, [weak = weak_from_this()](const auto& result) {
      if (auto self = weak.lock()) { ++(result.ok() ? self->picturesShown_ : self->picturesFailed_); }
    });
  }

  // "progress" lines for the soak; the first time 1,000 messages have passed, the
  // resident set is marked.
  void report() {
    StoreReader reader(storeFile());
    long acked = reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_) +
                              " AND delivery = 2 AND deliveryAcked = 1");
    long received = reader.count("SELECT count(*) FROM messages WHERE sender = " + q(peer_));
    long rss = residentKb();
    if (!started_) {
      started_ = true;
      startSent_ = next_;
      startReceived_ = received;
    }
    if (next_ - startSent_ + received - startReceived_ >= 1000 && !marked_) {
      marked_ = true;
      std::printf("mark %s rss1000=%ld\n", me_.c_str(), rss);
    }
    std::printf("progress %s sent=%ld acked=%ld received=%ld rss=%ld heap=%ld sqlite=%lld\n", me_.c_str(), next_, acked,
                received, rss, heapInUseKb(), static_cast<long long>(sqlite3_memory_used() / 1024));
    std::fflush(stdout);
  }

  // The phone's verdict on its own store, printed as one "verdict" line.
  void verdict(long rssEnd, long heapEnd) {
    StoreReader reader(storeFile());
    std::string mine = "SELECT ext, bodies FROM messages WHERE sender = " + q(me_);
    std::string theirs = "SELECT ext, bodies FROM messages WHERE sender = " + q(peer_);
    auto shown = reader.numbers(theirs + " ORDER BY ts, seq");
    auto arrived = reader.numbers(theirs + " ORDER BY seq");
    std::vector<int> seen(static_cast<size_t>(count_), 0);
    long foreign = 0, outOfOrder = 0, arrivalInversions = 0, pictures = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      long n = shown[i].first;
      if (n < 0 || n >= count_) {
        ++foreign;
        continue;
      }
      ++seen[static_cast<size_t>(n)];
      if (i > 0 && n <= shown[i - 1].first) { ++outOfOrder; }
      pictures += shown[i].second;
    }
    for (size_t i = 1; i < arrived.size(); ++i) { arrivalInversions += arrived[i].first < arrived[i - 1].first; }
    long missing = std::count(seen.begin(), seen.end(), 0);
    long twice = std::count_if(seen.begin(), seen.end(), [](int c) { return c > 1; });
    long own = reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_));
    long ownDelivered = reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_) + " AND delivery = 2");
    long ownAcked = reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_) + " AND deliveryAcked = 1");
    long delivering =
        reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_) + " AND delivery IN (0, 1)");
    long failed = reader.count("SELECT count(*) FROM messages WHERE sender = " + q(me_) + " AND delivery = 3");
    std::printf(
        "verdict %s received=%zu missing=%ld twice=%ld foreign=%ld outOfOrder=%ld arrivalInversions=%ld "
        "pictures=%ld own=%ld delivered=%ld receipts=%ld delivering=%ld failed=%ld resends=%ld "
        "picturesShown=%ld picturesFailed=%ld rssEnd=%ld heapEnd=%ld\n",
        me_.c_str(), shown.size(), missing, twice, foreign, outOfOrder, arrivalInversions, pictures, own, ownDelivered,
        ownAcked, delivering, failed, resends_, picturesShown_, picturesFailed_, rssEnd, heapEnd);
    std::fflush(stdout);
  }

 private:
  std::string me_, peer_;
  std::filesystem::path dir_;
  long count_;
  std::string picture_;
  std::shared_ptr<sdk::ChatClient> client_;
  long next_ = 0;
  int inFlight_ = 0;
  long resends_ = 0;
  long pictures_ = 0, picturesShown_ = 0, picturesFailed_ = 0;
  bool marked_ = false;
  bool started_ = false;  // this run's first report: its 1,000 count from there
  long startSent_ = 0, startReceived_ = 0;
};

int runPhone(const std::string& me, const std::string& peer, const std::filesystem::path& dir, int port, int count,
             const std::string& picture) {
  auto& loop = base::RunLoop::main();
  sdk::XmppServerConfig config;
  config.port = port;
  auto phone = std::make_shared<Phone>(me, peer, dir, count, picture);
  auto client = sdk::ChatClient::create(sdk::createXmppBackend(config), dir / "account.json");
  phone->start(client);
  // The soak's commands on standard input: "quit" (as the user quits the app) or "finish"
  // (report, then quit).
  auto command = std::make_shared<std::string>();
  std::thread([command] {
    std::string line;
    if (!std::getline(std::cin, line)) { line = "quit"; }
    base::RunLoop::main().postFromAnyThread([command, line] {
      *command = line;
      base::RunLoop::main().quit();
    });
  }).detach();
  auto timer = base::Timer::create(0.5, /*repeats=*/true, [phone] { phone->report(); });
  loop.run();
  timer->invalidate();
  long rssEnd = residentKb();
  long heapEnd = heapInUseKb();
  phone->report();
  phone->stop();
  client.reset();
  loop.runUntil([] { return false; }, 0.2);  // the store commits and the connection closes
  if (*command == "finish") { phone->verdict(rssEnd, heapEnd); }
  std::fflush(stdout);
  _exit(0);  // the stdin reader may still wait
}

// ---- The soak.

struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  std::string buffer;
};

Child spawnPhone(const std::vector<std::string>& args) {
  int toChild[2], fromChild[2];
  // Close-on-exec: the next phone must not hold this one's input open (its end is the quit).
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) { return {}; }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) { argv.push_back(a.data()); }
  argv.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) { child.pid = -1; }
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  child.in = toChild[1];
  child.out = fromChild[0];
  fcntl(child.out, F_SETFL, O_NONBLOCK);
  return child;
}

struct PhoneState {
  std::string name;
  Child child;
  long sent = 0, acked = 0, received = 0, rss = 0;
  std::optional<long> rss1000;       // after the first 1,000 of this run of the phone
  std::optional<long> firstRss1000;  // the same of its first run
  std::string verdict;
};

std::map<std::string, std::string> fields(const std::string& line) {
  std::map<std::string, std::string> out;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    auto eq = word.find('=');
    if (eq != std::string::npos) { out[word.substr(0, eq)] = word.substr(eq + 1); }
  }
  return out;
}

class Soak {
 public:
  Soak(int count) : count_(count) {}

  int run() {
    std::string pattern = (std::filesystem::temp_directory_path() / "chatsoak.XXXXXX").string();
    if (!mkdtemp(pattern.data())) { return 1; }
    dir_ = pattern;
    script_ = std::filesystem::path(VRQ_RESOURCES_DIR).parent_path() / "tools" / "chat-server" / "chat-server";
    if (!server("start") || !server("register", "s1 pw") || !server("register", "s2 pw")) {
      std::fprintf(stderr, "cannot start Prosody (tools/chat-server)\n");
      return 1;
    }
    std::ifstream(dir_ / "ports") >> port_;
    auto picture = std::filesystem::path(VRQ_RESOURCES_DIR) / "kit" / "sample_photo.jpg";
    phones_.resize(2);
    phones_[0].name = "s1";
    phones_[1].name = "s2";
    for (auto& p : phones_) {
      std::filesystem::create_directories(dir_ / p.name);
      std::filesystem::copy_file(picture, dir_ / p.name / "photo.jpg");
      start(p);
    }
    auto began = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    std::printf("soak: %d messages each way, a picture every %d, in %s\n", count_, kPictureEvery, dir_.c_str());
    int kills = 0;
    bool restarted = false;
    bool finishing = false;
    while (true) {
      readLines(0.2);
      double done = 0;
      for (auto& p : phones_) { done += static_cast<double>(p.acked + p.received); }
      done /= 4.0 * count_;
      if (!finishing && kills == 0 && done >= 0.2) { kill(++kills, elapsed()); }
      if (!finishing && !restarted && done >= 0.45) {
        restarted = true;
        std::printf("%6.1f s: s2 quits and starts again\n", elapsed());
        (void)!write(phones_[1].child.in, "quit\n", 5);
        waitExit(phones_[1]);
        start(phones_[1]);
      }
      if (!finishing && kills == 1 && done >= 0.7) { kill(++kills, elapsed()); }
      bool complete = std::all_of(phones_.begin(), phones_.end(), [&](const PhoneState& p) {
        return p.sent >= count_ && p.acked >= count_ && p.received >= count_;
      });
      if (!finishing && (complete || elapsed() > 1800)) {
        finishing = true;
        std::printf("%6.1f s: %s; the phones report\n", elapsed(), complete ? "all through" : "time is up");
        for (auto& p : phones_) { (void)!write(p.child.in, "finish\n", 7); }
      }
      if (finishing &&
          std::all_of(phones_.begin(), phones_.end(), [](const PhoneState& p) { return !p.verdict.empty(); })) {
        break;
      }
      if (finishing && elapsed() > 1900) { break; }
    }
    for (auto& p : phones_) { waitExit(p); }
    server("stop");
    bool ok = true;
    for (auto& p : phones_) {
      auto v = fields(p.verdict);
      long rssEnd = std::atol(v["rssEnd"].c_str());
      double ratio = p.rss1000 && *p.rss1000 > 0 ? static_cast<double>(rssEnd) / static_cast<double>(*p.rss1000) : 0;
      bool good = v["received"] == std::to_string(count_) && v["missing"] == "0" && v["twice"] == "0" &&
                  v["outOfOrder"] == "0" && v["own"] == std::to_string(count_) &&
                  v["delivered"] == std::to_string(count_) && v["receipts"] == std::to_string(count_) &&
                  v["delivering"] == "0" && ratio > 0 && ratio <= 1.2;
      ok = ok && good;
      std::printf("%s: %s\n  memory after its first 1,000 (of this run): %ld KB, at the end: %ld KB (%.2fx)  %s\n",
                  p.name.c_str(), p.verdict.c_str(), p.rss1000.value_or(0), rssEnd, ratio, good ? "holds" : "FAILS");
      if (p.firstRss1000 != p.rss1000) {
        std::printf("  (its first run, before it quit: %ld KB after its first 1,000)\n", p.firstRss1000.value_or(0));
      }
    }
    std::printf("soak %s in %.0f s\n", ok ? "holds" : "FAILS", elapsed());
    std::error_code ignored;
    if (ok) { std::filesystem::remove_all(dir_, ignored); }
    return ok ? 0 : 1;
  }

 private:
  bool server(const std::string& command, const std::string& args = "") {
    return std::system(
               fmt::format("'{}' {} '{}' {} >/dev/null", script_.string(), command, dir_.string(), args).c_str()) == 0;
  }

  void kill(int which, double at) {
    int pid = 0;
    std::ifstream(dir_ / "server.pid") >> pid;
    std::printf("%6.1f s: the chat server is killed (%d of 2)\n", at, which);
    if (pid > 0) { ::kill(pid, SIGKILL); }
    if (pid > 0) {
      waitpid(pid, nullptr, 0);
    }                // ours: started by the script as a child of its shell, reaped here if so
    readLines(2.0);  // the phones go on alone for a while
    if (!server("start")) { std::printf("the chat server did not start again\n"); }
  }

  void start(PhoneState& p) {
    std::string peer = p.name == "s1" ? "s2" : "s1";
    p.child = spawnPhone({"bench_ChatSoak", "--phone", p.name, peer, (dir_ / p.name).string(), std::to_string(port_),
                          std::to_string(count_), (dir_ / p.name / "photo.jpg").string()});
  }

  void waitExit(PhoneState& p) {
    if (p.child.pid <= 0) { return; }
    for (int i = 0; i < 300; ++i) {
      readLines(0.1);
      int status = 0;
      if (waitpid(p.child.pid, &status, WNOHANG) == p.child.pid) { break; }
    }
    close(p.child.in);
    close(p.child.out);
    p.child = Child{};
  }

  // Reads what the phones printed for up to `seconds`.
  void readLines(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      std::vector<pollfd> fds;
      for (auto& p : phones_) { fds.push_back({p.child.out, POLLIN, 0}); }
      poll(fds.data(), fds.size(), 50);
      for (auto& p : phones_) {
        if (p.child.out < 0) { continue; }
        char chunk[4096];
        ssize_t n;
        while ((n = read(p.child.out, chunk, sizeof chunk)) > 0) {
          p.child.buffer.append(chunk, static_cast<size_t>(n));
        }
        size_t end;
        while ((end = p.child.buffer.find('\n')) != std::string::npos) {
          line(p, p.child.buffer.substr(0, end));
          p.child.buffer.erase(0, end + 1);
        }
      }
    } while (std::chrono::steady_clock::now() < until);
  }

  void line(PhoneState& p, const std::string& text) {
    auto f = fields(text);
    if (text.rfind("progress", 0) == 0) {
      p.sent = std::atol(f["sent"].c_str());
      p.acked = std::atol(f["acked"].c_str());
      p.received = std::atol(f["received"].c_str());
      p.rss = std::atol(f["rss"].c_str());
      if (std::getenv("SOAK_ALL")) { std::printf("  %s\n", text.c_str()); }
      if (++lines_ % 20 == 0) {
        std::printf("  %s sent %ld, receipts %ld, received %ld, %ld KB\n", p.name.c_str(), p.sent, p.acked, p.received,
                    p.rss);
      }
    } else if (text.rfind("mark", 0) == 0) {
      p.rss1000 = std::atol(f["rss1000"].c_str());
      if (!p.firstRss1000) { p.firstRss1000 = p.rss1000; }
    } else if (text.rfind("verdict", 0) == 0) {
      p.verdict = text;
    } else {
      std::printf("  %s\n", text.c_str());
    }
    std::fflush(stdout);
  }

  int count_;
  int port_ = 0;
  std::filesystem::path dir_, script_;
  std::vector<PhoneState> phones_;
  long lines_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  if (argc >= 8 && std::strcmp(argv[1], "--phone") == 0) {
    return runPhone(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]), argv[7]);
  }
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  return Soak(count).run();
}
