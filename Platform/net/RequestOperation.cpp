/*
 * Takes one request from Ready through Executing to Finished. start() hands it to the transport,
 * whose completion turns the response into a JSON result and passes it to finish(), the one place
 * that calls the success or failure handler. The lambdas given to the transport hold the operation
 * strongly, which is what keeps it alive while it runs. cancel() only sets a flag and tells the
 * transport; it never calls a handler itself.
 */
#include "Platform/net/RequestOperation.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/net/JsonReplyReader.hpp"

#include <utility>

namespace net {

std::shared_ptr<RequestOperation> RequestOperation::create(std::weak_ptr<Transport> transport, UrlRequest request) {
  return std::shared_ptr<RequestOperation>(new RequestOperation(std::move(transport), std::move(request)));
}

RequestOperation::RequestOperation(std::weak_ptr<Transport> transport, UrlRequest request)
    : transport_(std::move(transport)), request_(std::move(request)) {
  request_.readJsonReply = true;
}

void RequestOperation::setUploadProgressHandler(UploadProgressHandler handler) {
  base::assertMainThread();
  // Handlers are fixed once started, since start() has by then given the transport its copy of the
  // request and its time-out.
  if (state_ != State::Ready) { return; }
  uploadProgress_ = std::move(handler);
  if (uploadProgress_) { request_.timeoutSeconds = kUploadTimeoutSeconds; }
}

void RequestOperation::setCompletionHandlers(SuccessHandler success, FailureHandler failure) {
  base::assertMainThread();
  if (state_ != State::Ready) { return; }
  success_ = std::move(success);
  failure_ = std::move(failure);
}

void RequestOperation::start() {
  base::assertMainThread();
  if (state_ != State::Ready) { return; }
  state_ = State::Executing;
  auto self = shared_from_this();
  auto transport = transport_.lock();
  if (cancelled_ || !transport) {
    base::Error error = cancelled_ ? base::Error{kTransferCancelled, "cancelled"}
                                   : base::Error{kTransferTransportGone, "transport shut down"};
    // Posted rather than called, so the failure handler does not run inside start(); the captured
    // self keeps the operation alive until then.
    base::RunLoop::main().post([self, error] { self->finish(error); });
    return;
  }
  TransferHandlers handlers;
  if (uploadProgress_) {
    handlers.uploadProgress = [self](std::int64_t total, std::int64_t written) {
      if (self->state_ == State::Executing && self->uploadProgress_) {
        auto handler = self->uploadProgress_;  // may cancel the operation while it runs
        handler(total, written);
      }
    };
  }
  handlers.completion = [self](base::Result<UrlResponse> result) {
    if (!result.ok()) {
      self->finish(result.error());
    } else {
      const UrlResponse& response = result.value();
      // A result already present in the response is used as it is; otherwise the body is checked
      // and parsed here, on the main thread.
      self->finish(response.json ? *response.json : JsonReplyReader::read(response));
    }
  };
  // The request is copied, not moved, so request() stays valid afterwards.
  transferId_ = transport->start(request_, std::move(handlers));
}

void RequestOperation::cancel() {
  base::assertMainThread();
  if (state_ == State::Finished || cancelled_) { return; }
  cancelled_ = true;
  if (state_ == State::Executing) {
    // The state stays Executing here; the transport's cancelled completion arrives on a later turn
    // and leads to finish().
    if (auto transport = transport_.lock()) { transport->cancel(transferId_); }
  }
}

void RequestOperation::finish(base::Result<base::Value> result) {
  if (state_ == State::Finished) { return; }
  // Set before any handler runs, so a handler that calls cancel() or start() on this operation has
  // no effect.
  state_ = State::Finished;
  // Let the handlers go before calling one: they may hold whoever holds us.
  auto success = std::move(success_);
  auto failure = std::move(failure_);
  uploadProgress_ = nullptr;
  // A moved-from std::function is in an unspecified state, so assigning null is what surely
  // releases the captures.
  success_ = nullptr;
  failure_ = nullptr;
  if (result.ok()) {
    if (success) { success(result.value()); }
  } else if (failure) {
    failure(result.error());
  }
}

}  // namespace net
