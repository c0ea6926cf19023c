#pragma once

// A relay on loopback between the app (a child process) and the test's chat server, for the
// tests that cut the app off while the server stays up for the others, or that read the
// app's stream as someone on the wire could (the stream is plain XML over TCP here).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sdk::test {

// One top-level part of an XMPP stream: a stanza or nonza whole, the stream's header (again
// at each restart), its end, or the text between them.
struct StreamPart {
  std::string xml;
  std::string name;                          // of the element, "" for text and declarations
  std::map<std::string, std::string> attrs;  // of its opening tag, values as written (escaped)
  std::string attr(const std::string& key) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? std::string() : it->second;
  }
  // Whether a child or the element itself is of namespace `ns`, in either quote style.
  bool mentions(std::string_view ns) const {
    const std::string single = "xmlns='" + std::string(ns) + "'";
    const std::string dbl = "xmlns=\"" + std::string(ns) + "\"";
    return xml.find(single) != std::string::npos || xml.find(dbl) != std::string::npos;
  }
  // The text of the first element named `tag` inside, or "".
  std::string text(const std::string& tag) const {
    const size_t open = xml.find("<" + tag + ">");
    if (open == std::string::npos) { return {}; }
    const size_t from = open + tag.size() + 2;
    const size_t close = xml.find("</" + tag + ">", from);
    return close == std::string::npos ? std::string() : xml.substr(from, close - from);
  }
};

// Splits what one side writes into StreamParts as the bytes come.
class StreamSplitter {
 public:
  std::vector<StreamPart> feed(std::string_view bytes) {
    buffer_.append(bytes);
    std::vector<StreamPart> parts;
    for (size_t end; (end = partEnd()) != 0;) {
      parts.push_back(describe(buffer_.substr(0, end)));
      buffer_.erase(0, end);
    }
    return parts;
  }

 private:
  // Where the part at the front of the buffer ends, or 0 while it is incomplete.
  size_t partEnd() const {
    if (buffer_.empty()) { return 0; }
    if (buffer_[0] != '<') {
      const size_t next = buffer_.find('<');
      return next == std::string::npos ? buffer_.size() : next;
    }
    int depth = 0;
    for (size_t at = 0; at < buffer_.size();) {
      if (buffer_[at] != '<') {
        at = buffer_.find('<', at);
        if (at == std::string::npos) { return 0; }
        continue;
      }
      std::string_view rest = std::string_view(buffer_).substr(at);
      size_t close = 0;
      if (rest.starts_with("<?")) {
        close = find(at, "?>", 2);
      } else if (rest.starts_with("<!--")) {
        close = find(at, "-->", 3);
      } else if (rest.starts_with("<![CDATA[")) {
        close = find(at, "]]>", 3);
      } else {
        close = tagEnd(at);
        if (close != 0) {
          const bool closing = rest.starts_with("</");
          const bool empty = buffer_[close - 2] == '/';
          // The stream's own element never closes inside the part: its header is a part.
          const bool stream = rest.starts_with("<stream:stream") || rest.starts_with("</stream:stream");
          if (!stream) { depth += closing ? -1 : empty ? 0 : 1; }
        }
      }
      if (close == 0) { return 0; }
      at = close;
      if (depth <= 0) { return at; }
    }
    return 0;
  }
  size_t find(size_t from, const char* what, size_t length) const {
    const size_t at = buffer_.find(what, from);
    return at == std::string::npos ? 0 : at + length;
  }
  // Past the '>' of the tag at `at` (quoted values may hold one), or 0.
  size_t tagEnd(size_t at) const {
    char quote = 0;
    for (size_t i = at + 1; i < buffer_.size(); ++i) {
      const char c = buffer_[i];
      if (quote) {
        if (c == quote) { quote = 0; }
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return 0;
  }
  static StreamPart describe(std::string xml) {
    StreamPart part;
    part.xml = std::move(xml);
    const std::string& x = part.xml;
    if (x.size() < 2 || x[0] != '<' || x[1] == '?' || x[1] == '!' || x[1] == '/') { return part; }
    size_t at = 1;
    while (at < x.size() && std::string_view(" \t\r\n/>").find(x[at]) == std::string_view::npos) { ++at; }
    part.name = x.substr(1, at - 1);
    for (;;) {
      while (at < x.size() && std::string_view(" \t\r\n").find(x[at]) != std::string_view::npos) { ++at; }
      if (at >= x.size() || x[at] == '>' || x[at] == '/') { break; }
      const size_t eq = x.find('=', at);
      if (eq == std::string::npos || eq + 1 >= x.size()) { break; }
      const char quote = x[eq + 1];
      const size_t end = x.find(quote, eq + 2);
      if (end == std::string::npos) { break; }
      part.attrs[x.substr(at, eq - at)] = x.substr(eq + 2, end - eq - 2);
      at = end + 1;
    }
    return part;
  }

  std::string buffer_;
};

// What a test watches on the app's connection through a CuttableLink, on the relay's thread.
class LinkTap {
 public:
  virtual ~LinkTap() = default;
  // A part the app wrote, before it goes on: true holds it, and what the app writes after
  // it, until a hold is let go.
  virtual bool fromApp(const StreamPart&) { return false; }
  // A part the server sent, once it has gone on to the app: true lets go what is held.
  virtual bool toApp(const StreamPart&) { return false; }
};

// A relay on loopback between the app and the server: cut() ends every connection through
// it and refuses new ones (the server stays up for the others) until restore(); silence()
// has every connection through it go silent both ways with its sockets kept open (a path
// that died without a word: a NAT that forgot it, a Wi-Fi left), while new ones pass. With
// a tap, what passes is shown to it a part at a time, and the app's side can be held back.
class CuttableLink {
 public:
  explicit CuttableLink(int target, LinkTap* tap = nullptr) : target_(target), tap_(tap) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback(0);
    socklen_t length = sizeof addr;
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_, 16) != 0 || getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~CuttableLink() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      wakeUp();
      thread_.join();
    }
    for (int fd : {listen_, wake_[0], wake_[1]}) {
      if (fd >= 0) { close(fd); }
    }
  }
  CuttableLink(const CuttableLink&) = delete;
  CuttableLink& operator=(const CuttableLink&) = delete;

  int port() const { return port_; }
  // Returns once every connection through it has ended.
  void cut() {
    std::unique_lock lock(mutex_);
    open_ = false;
    const int asked = ++cutsAsked_;
    wakeUp();
    cutDone_.wait(lock, [&] { return cutsDone_ >= asked; });
  }
  void restore() {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  // Returns once every connection through it is silent: nothing passes either way, nothing
  // is closed.
  void silence() {
    std::unique_lock lock(mutex_);
    const int asked = ++silencesAsked_;
    wakeUp();
    silenceDone_.wait(lock, [&] { return silencesDone_ >= asked; });
  }
  // How many connections it has taken so far.
  int connections() const { return connections_.load(); }

 private:
  // One connection through the relay.
  struct Pair {
    int down = -1;  // the app's side
    int up = -1;    // the server's side
    StreamSplitter fromApp, toApp;
    std::deque<StreamPart> waiting;  // the app's parts not passed on yet (tapped links)
    bool held = false;
    bool heldShown = false;  // the front part of waiting has been shown to the tap
    bool silent = false;     // neither side is read or written any more
  };

  static sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
  }
  static void noDelay(int fd) {
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  void wakeUp() {
    char byte = 1;
    [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
  }
  int connectUp() const {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback(target_);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      noDelay(fd);
      return fd;
    }
    if (fd >= 0) { close(fd); }
    return -1;
  }
  static bool sendAll(int to, const char* data, size_t size) {
    for (size_t sent = 0; sent < size;) {
      ssize_t w = send(to, data + sent, size - sent, MSG_NOSIGNAL);
      if (w <= 0) { return false; }
      sent += static_cast<size_t>(w);
    }
    return true;
  }
  // What the app wrote goes on, up to a part the tap holds; false once either side ended.
  bool fromApp(Pair& pair) {
    char chunk[16384];
    ssize_t n = recv(pair.down, chunk, sizeof chunk, 0);
    if (n <= 0) { return false; }
    if (!tap_) { return sendAll(pair.up, chunk, static_cast<size_t>(n)); }
    for (auto& part : pair.fromApp.feed(std::string_view(chunk, static_cast<size_t>(n)))) {
      pair.waiting.push_back(std::move(part));
    }
    return passOn(pair);
  }
  bool passOn(Pair& pair) {
    while (!pair.held && !pair.waiting.empty()) {
      if (!pair.heldShown && tap_->fromApp(pair.waiting.front())) {
        pair.held = pair.heldShown = true;
        break;
      }
      pair.heldShown = false;
      const std::string& xml = pair.waiting.front().xml;
      if (!sendAll(pair.up, xml.data(), xml.size())) { return false; }
      pair.waiting.pop_front();
    }
    return true;
  }
  // What the server sent goes on at once; the tap sees each part once it has.
  bool toApp(Pair& pair, bool& letGo) {
    char chunk[16384];
    ssize_t n = recv(pair.up, chunk, sizeof chunk, 0);
    if (n <= 0 || !sendAll(pair.down, chunk, static_cast<size_t>(n))) { return false; }
    if (!tap_) { return true; }
    for (const auto& part : pair.toApp.feed(std::string_view(chunk, static_cast<size_t>(n)))) {
      if (tap_->toApp(part)) { letGo = true; }
    }
    return true;
  }
  void closePair(const Pair& pair) {
    for (int fd : {pair.down, pair.up}) {
      shutdown(fd, SHUT_RDWR);
      close(fd);
    }
  }
  void run() {
    for (;;) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const auto& pair : pairs_) {
        // A silent pair's sockets are not listened to: what comes stays in them.
        fds.push_back({pair.silent ? -1 : pair.down, POLLIN, 0});
        fds.push_back({pair.silent ? -1 : pair.up, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) { continue; }
        return;
      }
      if (fds[0].revents != 0) {
        char drain[64];
        [[maybe_unused]] auto read = ::read(wake_[0], drain, sizeof drain);
        std::lock_guard lock(mutex_);
        if (stop_ || cutsDone_ != cutsAsked_) {
          for (const auto& pair : std::exchange(pairs_, {})) { closePair(pair); }
          cutsDone_ = cutsAsked_;
          cutDone_.notify_all();
          if (stop_) { return; }
          continue;
        }
        if (silencesDone_ != silencesAsked_) {
          for (auto& pair : pairs_) { pair.silent = true; }
          silencesDone_ = silencesAsked_;
          silenceDone_.notify_all();
          continue;
        }
      }
      const size_t known = pairs_.size();
      if (fds[1].revents & POLLIN) {
        int down = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (down >= 0) { ++connections_; }
        bool open = false;
        {
          std::lock_guard lock(mutex_);
          open = open_;
        }
        int up = down >= 0 && open ? connectUp() : -1;
        if (up >= 0) {
          noDelay(down);
          pairs_.emplace_back();
          pairs_.back().down = down;
          pairs_.back().up = up;
        } else if (down >= 0) {
          close(down);
        }
      }
      bool letGo = false;
      std::vector<bool> alive(pairs_.size(), true);
      for (size_t i = 0; i < known; ++i) {
        if (fds[2 + 2 * i].revents != 0) { alive[i] = fromApp(pairs_[i]); }
        if (alive[i] && fds[3 + 2 * i].revents != 0) { alive[i] = toApp(pairs_[i], letGo); }
      }
      for (size_t i = 0; letGo && i < pairs_.size(); ++i) {
        if (pairs_[i].silent) { continue; }
        pairs_[i].held = false;
        if (alive[i]) { alive[i] = passOn(pairs_[i]); }
      }
      std::vector<Pair> kept;
      for (size_t i = 0; i < pairs_.size(); ++i) {
        if (alive[i]) {
          kept.push_back(std::move(pairs_[i]));
        } else {
          closePair(pairs_[i]);
        }
      }
      pairs_ = std::move(kept);
    }
  }

  const int target_;
  LinkTap* const tap_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable cutDone_;
  bool open_ = true;
  bool stop_ = false;
  int cutsAsked_ = 0, cutsDone_ = 0;
  std::condition_variable silenceDone_;
  int silencesAsked_ = 0, silencesDone_ = 0;
  std::atomic<int> connections_{0};
  std::vector<Pair> pairs_;  // relay thread only
  std::thread thread_;
};

}  // namespace sdk::test
