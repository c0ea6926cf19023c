#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/net/UrlRequest.hpp"

#include <cstdint>
#include <functional>

namespace net {

/// Codes of the base::Error a failed transfer or a rejected reply carries; its text
/// says what happened ("HTTP status 500", "timed out after 10 s", ...).
enum TransferErrorCode : int {
  kTransferCancelled = 1,
  kTransferTimedOut = 2,
  kTransferCannotConnect = 3,  // refused, unreachable or unresolvable host
  kTransferFailed = 4,         // any other transport failure (bad URL, reset, reply too large)
  kTransferTransportGone = 5,  // the transport was destroyed with the transfer pending
  kReplyBadStatus = 6,         // HTTP status outside 200-299
  kReplyBadContentType = 7,
  kReplyNotJson = 8,  // empty or broken body
};

using TransferId = std::uint64_t;
using UploadProgressHandler = std::function<void(std::int64_t totalBytesExpected, std::int64_t bytesWritten)>;
using TransferCompletion = std::function<void(base::Result<UrlResponse> result)>;

struct TransferHandlers {
  UploadProgressHandler uploadProgress;  // may be empty
  TransferCompletion completion;
};

/// Moves requests to a server and their replies back. Both the libcurl transport and the
/// tests' scripted one implement it, so the server client takes either.
///
/// Main-thread only. Handlers run on the main run loop, never inside start() or cancel();
/// each completion runs exactly once: with the response (any HTTP status), or with an
/// error. A transfer cancelled before its completion has run completes once, as
/// kTransferCancelled, and reports no progress after the cancel. Destroying the transport
/// fails what is still pending with kTransferTransportGone.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual TransferId start(UrlRequest request, TransferHandlers handlers) = 0;
  // Unknown or finished ids are ignored.
  virtual void cancel(TransferId id) = 0;
};

}  // namespace net
