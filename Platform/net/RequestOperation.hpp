#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/net/Transport.hpp"

#include <functional>
#include <memory>

namespace net {

/// Runs one request on a transport and reads its reply with JsonReplyReader. Main-thread
/// only; the handlers run on the main run loop, exactly one of success or failure, once.
///
/// A running operation keeps itself (and so its handlers) alive until its completion
/// has run, then lets its handlers go, which breaks any cycle through them.
class RequestOperation : public std::enable_shared_from_this<RequestOperation> {
 public:
  using SuccessHandler = std::function<void(const base::Value& reply)>;
  using FailureHandler = std::function<void(const base::Error& error)>;

  // The transport is held weakly: a transport gone before start() fails the operation.
  static std::shared_ptr<RequestOperation> create(std::weak_ptr<Transport> transport, UrlRequest request);

  const UrlRequest& request() const { return request_; }

  // Set before start(). A progress handler also lengthens the time-out to 60 s, since
  // uploads of photos take longer; it is called with (total bytes, bytes written so far).
  void setUploadProgressHandler(UploadProgressHandler handler);
  void setCompletionHandlers(SuccessHandler success, FailureHandler failure);

  // Starts once; later calls do nothing.
  void start();
  // Before start: start() will fail it as cancelled without sending. While running: it
  // completes once, as cancelled (kTransferCancelled). After the completion: nothing.
  void cancel();

  bool isExecuting() const { return state_ == State::Executing; }
  bool isFinished() const { return state_ == State::Finished; }
  bool isCancelled() const { return cancelled_; }

 private:
  enum class State { Ready, Executing, Finished };
  RequestOperation(std::weak_ptr<Transport> transport, UrlRequest request);
  void finish(base::Result<base::Value> result);

  std::weak_ptr<Transport> transport_;
  UrlRequest request_;
  UploadProgressHandler uploadProgress_;
  SuccessHandler success_;
  FailureHandler failure_;
  State state_ = State::Ready;
  bool cancelled_ = false;
  TransferId transferId_ = 0;
};

}  // namespace net
