#pragma once

#include <httplib.h>

#include <chrono>

namespace sandbox {

/// httplib's server with one deadline for the whole header of each request. httplib
/// times each read of a header on its own, so a client sending a byte now and then held
/// a pool thread as long as it liked, and enough of them left nobody else answered. The
/// deadline runs from a request's first byte until its header is read; the body and the
/// answer keep the per-read and per-write timeouts.
class HeaderDeadlineServer : public httplib::Server {
 public:
  explicit HeaderDeadlineServer(std::chrono::milliseconds headerTimeout) : headerTimeout_(headerTimeout) {}
  void setHeaderTimeout(std::chrono::milliseconds timeout) { headerTimeout_ = timeout; }
  // httplib listens with a backlog of 5: a burst of new connections past it (the app
  // opens several at once) waited a second each for the client to try again. Call after
  // binding; false when the socket refuses.
  bool setListenBacklog(int backlog);

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::chrono::milliseconds headerTimeout_;
};

}  // namespace sandbox
