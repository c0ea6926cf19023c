#pragma once

#include "Platform/net/PendingTransfers.hpp"
#include "Platform/net/Transport.hpp"

#include <memory>

namespace net {

/// The real transport: libcurl on one worker thread of its own (curl's multi interface),
/// progress and completions posted to the main run loop. Connections are kept and reused.
/// libcurl is opened and the worker started by the first transfer, not by create(): a
/// launch makes its transport long before it sends anything, if it sends at all.
/// Requests to loopback addresses never go through a proxy.
class HttpTransport final : public Transport {
 public:
  struct Options {
    // Multiplies every request's time-out; tests make it small instead of waiting 10 s.
    double timeoutScale = 1.0;
  };

  static std::shared_ptr<HttpTransport> create();
  static std::shared_ptr<HttpTransport> create(Options options);
  // Stops the worker (aborting what is on the wire) and fails what is pending.
  ~HttpTransport() override;
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Headers with CR or LF in them fail the transfer (kTransferFailed) without sending.
  TransferId start(UrlRequest request, TransferHandlers handlers) override;
  void cancel(TransferId id) override;

  // Stops the worker for good (what is on the wire is abandoned; transfers started later
  // fail with kTransferTransportGone). Registered with base::registerStopBeforeExit.
  void shutdown();

  size_t pendingCount() const { return pending_->size(); }
  const Options& options() const { return options_; }

  // Opens libcurl and does its process-wide set-up, once; the first transfer calls it,
  // programs that also use curl directly call it first, before starting threads. False when the
  // library cannot be had: every transfer then fails with kTransferFailed.
  static bool initializeCurl();

 private:
  class Worker;
  explicit HttpTransport(Options options);

  Options options_;
  std::shared_ptr<PendingTransfers> pending_;
  std::unique_ptr<Worker> worker_;  // from the first transfer on
  bool stopped_ = false;
};

}  // namespace net
