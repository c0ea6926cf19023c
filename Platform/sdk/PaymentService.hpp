#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/sdk/InvocationLog.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace net {
class Transport;
}  // namespace net

namespace sdk {

// "resultStatus" values of a payment result.
inline constexpr int kPaymentPaid = 9000;
inline constexpr int kPaymentFailed = 4000;
inline constexpr int kPaymentCancelled = 6001;

/// The payment SDK. submitPayment hands the signed order to the payment app; the app
/// returns by URL, and processPaymentResult turns that URL into the result for the
/// callback given to submitPayment (or, when none is waiting, for the stand-by
/// callback). The result is a dictionary {"resultStatus", "memo", "result"} whose status
/// the test or the run mode chooses (kPaymentCancelled unless told); a returned URL that
/// carries "resultStatus" in its query gives that one. Every payment is answered exactly
/// once, on a later turn of the main run loop: a payment replaced by a new one, or still
/// waiting when the service goes, is answered as cancelled.
///
/// Like the real service, a paid order is also reported to the merchant: when the order
/// string (key="value" pairs joined by "&") names a "notify_url", a paid result first
/// posts the notice {"out_trade_no", "trade_no", "total_fee", "resultStatus"} there as a
/// form, and the callback is answered once that post has finished, whatever its outcome
/// (the merchant's server is the judge of the payment; the app's result is a notice).
/// Main-thread only.
class PaymentService {
 public:
  using Callback = std::function<void(const base::Value& result)>;

  static std::shared_ptr<PaymentService> create() { return std::shared_ptr<PaymentService>(new PaymentService()); }
  ~PaymentService();
  PaymentService(const PaymentService&) = delete;
  PaymentService& operator=(const PaymentService&) = delete;

  void submitPayment(const std::string& orderString, const std::string& scheme, Callback callback);
  void processPaymentResult(const std::string& url, Callback standby);

  // The status of the results from now on.
  void setResultStatus(int status) { resultStatus_ = status; }
  int resultStatus() const { return resultStatus_; }
  // Without the payment app (the run mode) a payment completes by itself, with no URL.
  void setAppInstalled(bool installed) { appInstalled_ = installed; }
  bool hasPendingPayment() const { return static_cast<bool>(pending_); }
  // True while a paid payment's notice is on its way to the merchant (its answer waits).
  bool isNotifying() const { return *noticesInFlight_ > 0; }
  // The URL the payment app hands back for the waiting payment, with the current status:
  // "<scheme>://safepay/?resultStatus=<status>".
  std::string returnUrl() const;
  const InvocationLog& calls() const { return calls_; }
  // The notices go through this transport (a libcurl one unless given).
  void setTransportForTesting(std::shared_ptr<net::Transport> transport) { transport_ = std::move(transport); }

  // The key="value" pairs of an order string; pairs without quotes are read to the next
  // "&". Malformed pieces are skipped.
  static std::map<std::string, std::string> parseOrderString(std::string_view order);

 private:
  PaymentService() = default;
  base::Value result(int status) const;
  static void answerLater(Callback callback, base::Value result);
  // Answers `callback` with `status`, after the notice when the payment is paid.
  void finish(Callback callback, const std::string& orderString, int status);

  InvocationLog calls_;
  Callback pending_;
  std::string pendingOrder_;
  std::string pendingScheme_;
  int resultStatus_ = kPaymentCancelled;
  bool appInstalled_ = true;
  std::shared_ptr<net::Transport> transport_;
  std::uint64_t tradeCount_ = 0;
  // Shared with the notices' completions, which may outlive the service.
  std::shared_ptr<int> noticesInFlight_ = std::make_shared<int>(0);
};

}  // namespace sdk
