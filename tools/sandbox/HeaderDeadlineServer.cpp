#include "tools/sandbox/HeaderDeadlineServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace sandbox {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Slices of the wait for a kept-alive connection's next request: how soon a stopping
// server lets the connection go.
constexpr milliseconds kIdleSlice{50};

std::string addressText(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  return text;
}

/// One connection's socket as httplib reads and writes it, buffered, with the deadline
/// of the header being read.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, milliseconds readTimeout, milliseconds writeTimeout)
      : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

  void startHeader(Clock::time_point deadline) { headerDeadline_ = deadline; }
  void endHeader() { headerDeadline_.reset(); }
  bool inHeader() const { return headerDeadline_.has_value(); }

  // Waits for the next request's first byte: false when none came within `timeout`, or
  // `stopping` turned true meanwhile.
  template <class Stopping>
  bool awaitRequest(milliseconds timeout, const Stopping& stopping) {
    if (at_ < end_) { return true; }
    const auto until = Clock::now() + timeout;
    while (!stopping()) {
      const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
      if (left.count() <= 0) { return false; }
      if (waitFor(POLLIN, std::min(left, kIdleSlice))) { return true; }
    }
    return false;
  }

  bool is_readable() const override { return at_ < end_ || (!headerLate() && waitFor(POLLIN, readWait())); }
  bool is_writable() const override { return waitFor(POLLOUT, writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ == end_) {
      if (headerLate() || !waitFor(POLLIN, readWait())) { return -1; }
      ssize_t got = 0;
      do { got = ::recv(sock_, buffer_.data(), buffer_.size(), 0); } while (got < 0 && errno == EINTR);
      if (got <= 0) { return got; }
      at_ = 0;
      end_ = static_cast<size_t>(got);
    }
    const size_t n = std::min(size, end_ - at_);
    std::memcpy(ptr, buffer_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) { return -1; }
    ssize_t sent = 0;
    do { sent = ::send(sock_, ptr, size, MSG_NOSIGNAL); } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) { ip = addressText(address, port); }
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) { ip = addressText(address, port); }
  }
  socket_t socket() const override { return sock_; }

 private:
  bool headerLate() const { return headerDeadline_ && Clock::now() >= *headerDeadline_; }
  // How long a read may wait: the read timeout, cut short by the header's deadline.
  milliseconds readWait() const {
    if (!headerDeadline_) { return readTimeout_; }
    const auto left = std::chrono::duration_cast<milliseconds>(*headerDeadline_ - Clock::now());
    return std::clamp(left, milliseconds(0), readTimeout_);
  }
  // Whether the socket is ready for `events` (or closed, which the next call finds out)
  // within `timeout`; a timeout of 0 looks once.
  bool waitFor(short events, milliseconds timeout) const {
    pollfd fd{sock_, events, 0};
    int ready = 0;
    do { ready = ::poll(&fd, 1, static_cast<int>(timeout.count())); } while (ready < 0 && errno == EINTR);
    return ready > 0;
  }

  socket_t sock_;
  milliseconds readTimeout_;
  milliseconds writeTimeout_;
  std::optional<Clock::time_point> headerDeadline_;
  std::array<char, 4096> buffer_{};
  size_t at_ = 0;
  size_t end_ = 0;
};

milliseconds timeoutOf(time_t seconds, time_t microseconds) {
  return milliseconds(seconds * 1000 + microseconds / 1000);
}

}  // namespace

bool HeaderDeadlineServer::setListenBacklog(int backlog) {
  // Listening again on a listening socket only changes its backlog.
  return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, backlog) == 0;
}

bool HeaderDeadlineServer::process_and_close_socket(socket_t sock) {
  ConnectionStream stream(sock, timeoutOf(read_timeout_sec_, read_timeout_usec_),
                          timeoutOf(write_timeout_sec_, write_timeout_usec_));
  auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.awaitRequest(milliseconds(keep_alive_timeout_sec_ * 1000), stopping)) { break; }
    stream.startHeader(Clock::now() + headerTimeout_);
    bool closed = false;
    // httplib sets a request up once its header is read, before it routes it.
    ok = process_request(stream, /*close_connection=*/left == 1, closed,
                         [&stream](httplib::Request&) { stream.endHeader(); });
    // A header that never came whole (late or malformed) ends the connection: a slow
    // client must not start over with a fresh deadline.
    if (!ok || closed || stream.inHeader()) { break; }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace sandbox
