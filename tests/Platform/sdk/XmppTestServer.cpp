/*
 * Runs real Prosody servers for the chat tests and drives them through the ChatTestServer
 * interface. The first question about a variant's state launches its process through a
 * function-local static; later calls get the same record, so every XmppTestServer of one variant
 * shares one process, port and data directory. The server object itself keeps only the variant.
 * Launching forks the script, then polls until the port accepts connections; an exit handler stops
 * the process and deletes its directory.
 */
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace sdk::test {

namespace {

/// Which Prosody of this test binary: the one most tests share, the one keeping bookmarks in
/// private storage only, or the one asking a client for its count of stanzas only once 1000
/// wait (what a client keeps then stays uncounted for long).
enum class XmppVariant { kShared, kPrivateBookmarks, kLateCounts };

/// A Prosody of this test binary: started by tools/chat-server on first use, stopped when the
/// process exits.
struct XmppProsody {
  std::filesystem::path dir;
  std::filesystem::path script;
  XmppVariant variant = XmppVariant::kShared;
  pid_t pid = -1;
  int c2s = 0;
  // Result of the last launch. stop() leaves it as it is, so available() still holds while a test
  // has the server down.
  bool ok = false;

  bool launch() {
    // Made before the fork: the child only calls exec.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) { env.emplace_back(*e); }
    if (variant == XmppVariant::kPrivateBookmarks) { env.emplace_back("CHAT_SERVER_BOOKMARKS=private"); }
    if (variant == XmppVariant::kLateCounts) { env.emplace_back("CHAT_SERVER_UNACKED=1000"); }
    // These pointers borrow the strings in env, so env must be complete before the first is taken;
    // execle needs the closing null.
    std::vector<char*> envp;
    for (auto& e : env) { envp.push_back(e.data()); }
    envp.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      execle(script.c_str(), script.c_str(), "run", dir.c_str(), static_cast<char*>(nullptr), envp.data());
      // Reached only when exec fails. Unlike exit(), _exit() skips the inherited exit handlers,
      // which would stop the parent's other servers and delete their directories.
      _exit(127);
    }
    if (pid < 0) { return false; }
    // The script writes the ports before it turns into Prosody; the port opens ~0.2 s later.
    for (int i = 0; i < 200; ++i) {
      std::ifstream ports(dir / "ports");
      int http = 0;
      // Reading the second number shows that the first was written in full: a file caught at "52"
      // of "5222 5280" fails here and is read again. The connect check also covers a ports file
      // left by an earlier run.
      if (ports >> c2s >> http && c2s > 0 && portOpen()) { return true; }
      // WNOHANG yields 0 while the child runs; its pid means it has already ended, so further
      // waiting is pointless.
      if (waitpid(pid, nullptr, WNOHANG) == pid) { return false; }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));  // a process start, not test logic
    }
    return false;
  }
  bool portOpen() const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(c2s));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool open = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return open;
  }
  void stop(int signal = SIGTERM) {
    // kill() with 0 or -1 would signal a whole group of processes; this also makes a second stop
    // harmless.
    if (pid <= 0) { return; }
    kill(pid, signal);
    // Blocks until the process is gone, so a following launch can reuse the directory.
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

XmppProsody* startProsody(XmppVariant variant, void (*atExit)()) {
  auto* p = new XmppProsody();
  p->variant = variant;
  p->script = std::filesystem::path(VRQ_RESOURCES_DIR).parent_path() / "tools" / "chat-server" / "chat-server";
  // Without Prosody or the script, ok stays false, no directory is made and no exit handler is
  // registered.
  if (std::system("command -v prosody >/dev/null 2>&1") != 0 || !std::filesystem::exists(p->script)) { return p; }
  std::string pattern = (std::filesystem::temp_directory_path() / "prosody.XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place.
  if (!mkdtemp(pattern.data())) { return p; }
  p->dir = pattern;
  p->ok = p->launch();
  std::atexit(atExit);
  return p;
}

void stopProsody(XmppProsody* p) {
  p->stop();
  if (!p->dir.empty()) { std::filesystem::remove_all(p->dir); }
}

XmppProsody* xmppProsody(XmppVariant variant = XmppVariant::kShared) {
  if (variant == XmppVariant::kPrivateBookmarks) {
    // atexit takes a plain function pointer, so the lambda captures nothing and finds the record
    // by calling back here, once the static is set.
    static XmppProsody* prosody =
        startProsody(variant, [] { stopProsody(xmppProsody(XmppVariant::kPrivateBookmarks)); });
    return prosody;
  }
  if (variant == XmppVariant::kLateCounts) {
    static XmppProsody* prosody = startProsody(variant, [] { stopProsody(xmppProsody(XmppVariant::kLateCounts)); });
    return prosody;
  }
  static XmppProsody* prosody = startProsody(variant, [] { stopProsody(xmppProsody(XmppVariant::kShared)); });
  return prosody;
}

class XmppTestServer : public ChatTestServer {
 public:
  explicit XmppTestServer(XmppVariant variant = XmppVariant::kShared) : variant_(variant) {}
  const char* name() const override { return "xmpp"; }
  bool available() const override { return xmppProsody(variant_)->ok; }
  int port() const override { return xmppProsody(variant_)->c2s; }
  void addAccount(const std::string& username, const std::string& password) override {
    auto* p = xmppProsody(variant_);
    std::string command = fmt::format("prosodyctl --config '{}' register '{}' localhost '{}' >/dev/null 2>&1",
                                      (p->dir / "prosody.cfg.lua").string(), username, password);
    if (std::system(command.c_str()) != 0) { std::fprintf(stderr, "cannot register %s\n", username.c_str()); }
  }
  // The registration form a members-only room would take, sent to the owner: this server
  // relays no applications itself.
  void applyToJoin(const std::string& owner, const std::string& groupId, const std::string& applicant,
                   const std::string& password, const std::string& reason) override {
    // The applicant logs in with a real account, so it must have been registered before.
    RawXmppClient raw(applicant + "@localhost/apply", port(), password);
    ASSERT_TRUE(raw.waitConnected());
    raw.send(fmt::format(
        "<message to='{}@localhost' id='apply1'><x xmlns='jabber:x:data' type='form'>"
        "<field var='FORM_TYPE' type='hidden'><value>http://jabber.org/protocol/muc#register</value></field>"
        "<field var='muc#register_roomjid'><value>{}@conference.localhost</value></field>"
        "<field var='muc#register_roomnick'><value>{}</value></field>"
        "<field var='muc#register_faqentry'><value>{}</value></field></x></message>",
        owner, groupId, applicant, reason));
    ASSERT_TRUE(raw.roundTrip());
  }
  std::shared_ptr<ChatBackend> connect() override {
    XmppServerConfig config;
    config.port = xmppProsody(variant_)->c2s;
    return createXmppBackend(config);
  }
  bool stop() override {
    xmppProsody(variant_)->stop();
    return true;
  }
  bool crash() override {
    xmppProsody(variant_)->stop(SIGKILL);
    return true;
  }
  // SIGSTOP freezes the process but leaves its sockets open, so clients see silence, not a
  // disconnect. Resume it before stop(): a frozen process acts on SIGTERM only once continued.
  bool stall(bool stalled) override {
    auto* p = xmppProsody(variant_);
    return p->pid > 0 && kill(p->pid, stalled ? SIGSTOP : SIGCONT) == 0;
  }
  // Call after stop() or crash(), since launch() overwrites pid. Accounts' directory is kept
  // between runs, but the port is read anew, so ask port() again.
  bool start() override {
    auto* p = xmppProsody(variant_);
    p->ok = p->launch();
    return p->ok;
  }
  std::unique_ptr<ChatTestServer> withPrivateBookmarksOnly() override {
    return std::make_unique<XmppTestServer>(XmppVariant::kPrivateBookmarks);
  }
  std::unique_ptr<ChatTestServer> withLateCounts() override {
    return std::make_unique<XmppTestServer>(XmppVariant::kLateCounts);
  }

 private:
  const XmppVariant variant_;
};

}  // namespace

std::unique_ptr<ChatTestServer> makeXmppTestServer() {
  return std::make_unique<XmppTestServer>();
}

}  // namespace sdk::test
