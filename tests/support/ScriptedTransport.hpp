#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/net/MultipartBody.hpp"
#include "Platform/net/PendingTransfers.hpp"
#include "Platform/net/Transport.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net::test {

/// A transport that sends nothing: it keeps every request it is given until the test
/// answers it, in any order. It keeps the real transport's promises (answers on a later
/// main-loop turn, once; cancel wins; destruction fails what is pending), so screens see
/// no difference.
class ScriptedTransport final : public Transport {
 public:
  struct Started {
    TransferId id = 0;
    UrlRequest request;
  };

  static std::shared_ptr<ScriptedTransport> create();
  ~ScriptedTransport() override = default;

  TransferId start(UrlRequest request, TransferHandlers handlers) override;
  void cancel(TransferId id) override;

  // Every request started, in order, answered or not.
  const std::vector<Started>& started() const { return started_; }
  const UrlRequest* request(TransferId id) const;  // nullptr for an unknown id
  // Ids not yet answered, cancelled or failed, in start order.
  std::vector<TransferId> pendingIds() const;
  bool isPending(TransferId id) const;
  // The first pending transfer whose URL contains urlPart.
  std::optional<TransferId> findPending(std::string_view urlPart) const;

  // Answers go out on a later main-loop turn; false when the transfer is not pending.
  bool reply(TransferId id, UrlResponse response);
  bool replyJson(TransferId id, const base::Value& body, int status = 200);
  bool fail(TransferId id, base::Error error);
  bool reportUploadProgress(TransferId id, std::int64_t total, std::int64_t written);

  // From now on answers each request whose URL contains urlPart as soon as it starts
  // (still on a later turn); the first matching rule wins.
  void setAutoReply(std::string urlPart, UrlResponse response);

  // The form fields of a request: its form-encoded body, or the multipart parts that carry
  // no file.
  static FormFields formFields(const UrlRequest& request);
  // Every part of a multipart request, in order; none for other bodies.
  static std::vector<MultipartBody::Part> multipartParts(const UrlRequest& request);

 private:
  ScriptedTransport() = default;

  std::shared_ptr<PendingTransfers> pending_ = std::make_shared<PendingTransfers>();
  std::vector<Started> started_;
  std::set<TransferId> answered_;  // answer posted, completion not yet run
  std::vector<std::pair<std::string, UrlResponse>> autoReplies_;
};

}  // namespace net::test
