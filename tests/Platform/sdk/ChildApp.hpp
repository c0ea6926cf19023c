#pragma once

// The app as a child process for the tests that kill it, cut it off or move its clock: this
// test binary again, running one of its disabled cases, with the store file read from here.

#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"
#include "Platform/sdk/XmppBackend.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace sdk::test {

using ChildSteady = std::chrono::steady_clock;

// What the screens cost the main thread for each message that arrives (a row formatted,
// the conversation list reloaded), so that the app falls behind a fast peer as it does.
class BusyScreens : public ChatClientObserver {
 public:
  void onMessage(const std::shared_ptr<ChatMessage>&) override {
    auto until = ChildSteady::now() + std::chrono::microseconds(300);
    while (ChildSteady::now() < until) {}
  }
};

// The child: this binary running the disabled case `test` ("Suite.DISABLED_Name"), its
// standard input a pipe of commands whose end tells it to quit, its standard output a pipe
// of lines.
class ChildApp {
 public:
  ChildApp(const std::string& test, const std::map<std::string, std::string>& env) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) { return; }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
      // The child runs the one case it is named, whichever shard of the binary started it.
      std::string_view entry(*e);
      if (entry.starts_with("GTEST_TOTAL_SHARDS=") || entry.starts_with("GTEST_SHARD_INDEX=")) { continue; }
      entries.emplace_back(entry);
    }
    for (const auto& [key, value] : env) { entries.push_back(key + "=" + value); }
    std::vector<char*> envp, argv;
    for (auto& e : entries) { envp.push_back(e.data()); }
    envp.push_back(nullptr);
    std::string args[] = {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=" + test};
    for (auto& a : args) { argv.push_back(a.data()); }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) != 0) { pid_ = -1; }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~ChildApp() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    closeInput();
    if (out_ >= 0) { close(out_); }
  }
  ChildApp(const ChildApp&) = delete;
  ChildApp& operator=(const ChildApp&) = delete;

  // Reads lines until `line` comes (true), the output ends or `seconds` pass.
  bool waitForLine(const std::string& line, double seconds) {
    auto until =
        ChildSteady::now() + std::chrono::duration_cast<ChildSteady::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      for (size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        bool found = buffer_.substr(0, end) == line;
        buffer_.erase(0, end + 1);
        if (found) { return true; }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - ChildSteady::now()).count();
      if (left <= 0) { return false; }
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) { continue; }
      char chunk[4096];
      ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) { return false; }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  bool write(const std::string& line) {
    std::string text = line + "\n";
    return in_ >= 0 && ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  pid_t pid() const { return pid_; }
  void kill() {
    if (pid_ <= 0) { return; }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void closeInput() {
    if (in_ >= 0) { close(in_); }
    in_ = -1;
  }
  // Quits it the way a person's app ends here (its input closes): its exit status, or -1
  // when it has not ended within 20 s.
  int quit() {
    closeInput();
    return wait(20);
  }
  // The exit status once it has ended by itself, within `seconds`; -1 otherwise.
  int wait(double seconds) {
    if (pid_ <= 0) { return -1; }
    for (auto until = ChildSteady::now() + std::chrono::duration<double>(seconds); ChildSteady::now() < until;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a process exit, not test logic
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

inline int envNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// The ids of the messages from `sender` that the store file holds (committed), and the
// number of rows they fill.
inline std::pair<std::set<std::string>, long> storedFrom(const std::filesystem::path& file, const std::string& sender) {
  std::set<std::string> ids;
  long rows = 0;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM messages WHERE sender = ?", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, sender.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        ++rows;
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return {ids, rows};
}

// The ids of the messages of conversation `peer` the store file holds, in the order shown.
inline std::vector<std::string> shownIn(const std::filesystem::path& file, const std::string& peer) {
  std::vector<std::string> ids;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM messages WHERE peer = ? ORDER BY ts, seq", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, peer.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return ids;
}

// A message row of the app's store.
struct Row {
  std::string sender;
  bool readAcked = false;
  std::string bodies;       // JSON
  std::string groupSender;  // what the screens judge a group message's author by
  bool deliveryAcked = false;
  int delivery = 0;  // ChatDeliveryState
};

// The rows of conversation `peer` under message id `id` (one per sender), in the order kept.
inline std::vector<Row> rowsOf(const std::filesystem::path& store, const std::string& peer, const std::string& id) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT sender, readAcked, bodies, groupSender, deliveryAcked, delivery FROM messages "
                           "WHERE peer = ? AND id = ? ORDER BY seq",
                           -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, peer.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, id.c_str(), -1, SQLITE_TRANSIENT);
      auto text = [stmt](int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
      };
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows.push_back(Row{text(0), sqlite3_column_int(stmt, 1) != 0, text(2), text(3),
                           sqlite3_column_int(stmt, 4) != 0, sqlite3_column_int(stmt, 5)});
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

inline std::optional<Row> rowOf(const std::filesystem::path& store, const std::string& peer, const std::string& id) {
  auto rows = rowsOf(store, peer, id);
  return rows.empty() ? std::nullopt : std::optional<Row>(rows.front());
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new folder of the test's own under the temporary directory (empty on failure).
inline std::filesystem::path freshFolder(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + ".XXXXXX")).string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// The child running `test`, signed in as `user` through `port` with its store under `dir`
// (and `more` in its environment), once it says it is ready (after gtest's own lines).
inline std::unique_ptr<ChildApp> startChildApp(const std::string& test, const std::filesystem::path& dir,
                                               const std::string& user, int port,
                                               std::map<std::string, std::string> more = {}) {
  more["VRQ_KILL_DIR"] = dir.string();
  more["VRQ_KILL_USER"] = user;
  more["VRQ_KILL_PORT"] = std::to_string(port);
  auto app = std::make_unique<ChildApp>(test, more);
  EXPECT_TRUE(app->waitForLine("ready", 30));
  return app;
}

// The app running `test`, signed in as `user` with its store under `dir`, asked questions:
// each is a line "VERB TAG ARGS..." to the child, which writes its answer with answerAsked
// and then says TAG.
class AskedApp {
 public:
  // `more`: more of the child's environment (VRQ_KILL_UPLOAD, see childClient).
  AskedApp(const std::string& test, const std::filesystem::path& dir, const std::string& user, int port,
           std::map<std::string, std::string> more = {})
      : dir_(dir), child_(test, withKillEnv(std::move(more), dir, user, port)) {
    ready_ = child_.waitForLine("ready", 30);  // after gtest's own lines
  }
  bool ready() const { return ready_; }
  // The answer, or nothing when none came within 30 s.
  std::optional<std::string> ask(const std::string& verb, const std::string& args = {}) {
    const std::string tag = "a" + std::to_string(++asked_);
    if (!child_.write(verb + " " + tag + (args.empty() ? "" : " " + args)) || !child_.waitForLine(tag, 30)) {
      return std::nullopt;
    }
    return readFile(dir_ / "answers" / tag);
  }
  // Asks without waiting for the answer (the test may kill the app meanwhile).
  bool tell(const std::string& verb, const std::string& args = {}) {
    return child_.write(verb + " t" + std::to_string(++asked_) + (args.empty() ? "" : " " + args));
  }
  int quit() { return child_.quit(); }
  void kill() { child_.kill(); }
  pid_t pid() const { return child_.pid(); }

 private:
  static std::map<std::string, std::string> withKillEnv(std::map<std::string, std::string> env,
                                                        const std::filesystem::path& dir, const std::string& user,
                                                        int port) {
    env["VRQ_KILL_DIR"] = dir.string();
    env["VRQ_KILL_USER"] = user;
    env["VRQ_KILL_PORT"] = std::to_string(port);
    return env;
  }

  std::filesystem::path dir_;
  ChildApp child_;
  bool ready_ = false;
  int asked_ = 0;
};

// The child's side of AskedApp: the answer to question TAG, written whole under `dir` before
// TAG is said (the test reads it once told).
inline void answerAsked(const std::filesystem::path& dir, const std::string& tag, const std::string& text) {
  std::filesystem::create_directories(dir / "answers");
  std::ofstream(dir / "answers" / tag, std::ios::binary) << text;
  std::printf("%s\n", tag.c_str());
  std::fflush(stdout);
}

// The child's side of AskedApp as a whole: the folder and account it was started with, how it
// answers a question, and how a failure reads in an answer.
struct AskedChild {
  std::filesystem::path dir;
  std::string user;
  void answer(const std::string& tag, const std::string& text) const { answerAsked(dir, tag, text); }
  static std::string failed(const base::Error& error) { return fmt::format("failed: {} {}", error.code, error.text); }
};
// None when the runner was started on its own, not by its test.
inline std::optional<AskedChild> askedChild() {
  const char* dir = std::getenv("VRQ_KILL_DIR");
  const char* user = std::getenv("VRQ_KILL_USER");
  if (!dir || !user) { return std::nullopt; }
  return AskedChild{dir, user};
}

// The app's end when its input closes: the store commits and the connection closes first;
// the input reader may still wait, so the process ends without unwinding.
[[noreturn]] inline void endApp(std::shared_ptr<ChatClient> client) {
  client.reset();
  base::RunLoop::main().runUntil([] { return false; }, 0.2);
  std::fflush(stdout);
  _exit(0);
}

// The child's client: the chat server at VRQ_KILL_PORT, its account file under `dir`; its
// files go to the upload service at VRQ_KILL_UPLOAD when set (a test's client playing one),
// and its connection waits on the server as long as VRQ_CHAT_CONNECT_MS, VRQ_CHAT_ANSWER_MS
// or VRQ_CHAT_QUIET_MS say.
inline std::shared_ptr<ChatClient> childClient(const std::filesystem::path& dir) {
  XmppServerConfig config;
  config.port = envNumber("VRQ_KILL_PORT", 0);
  if (const char* upload = std::getenv("VRQ_KILL_UPLOAD")) { config.upload = upload; }
  using Ms = std::chrono::milliseconds;
  config.connectTimeout = Ms(envNumber("VRQ_CHAT_CONNECT_MS", static_cast<int>(config.connectTimeout.count())));
  config.answerTimeout = Ms(envNumber("VRQ_CHAT_ANSWER_MS", static_cast<int>(config.answerTimeout.count())));
  config.quietSpell = Ms(envNumber("VRQ_CHAT_QUIET_MS", static_cast<int>(config.quietSpell.count())));
  return ChatClient::create(createXmppBackend(config), dir / "account.json");
}

// The child's run: `client` signs in as `user` (the child says "ready", or "failed"), each
// line of its input goes to `serve` on the main thread, and the end of its input ends it
// (see endApp).
[[noreturn]] inline void serveChildApp(std::shared_ptr<ChatClient> client, const std::string& user,
                                       std::function<void(ChatClient&, const std::string& line)> serve = nullptr) {
  client->signIn(user, "pw", [](const base::Result<AccountInfo>& result) {
    std::printf("%s\n", result.ok() ? "ready" : "failed");
    std::fflush(stdout);
  });
  std::thread([weak = std::weak_ptr<ChatClient>(client), serve = std::move(serve)] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!serve) { continue; }
      base::RunLoop::main().postFromAnyThread([weak, serve, line] {
        if (auto live = weak.lock()) { serve(*live, line); }
      });
    }
    base::RunLoop::main().postFromAnyThread([] { base::RunLoop::main().quit(); });
  }).detach();
  base::RunLoop::main().run();
  endApp(std::move(client));
}

}  // namespace sdk::test
