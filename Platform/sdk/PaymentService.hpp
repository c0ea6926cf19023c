#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/sdk/InvocationLog.hpp"

#include <functional>
#include <memory>
#include <string>

namespace sdk {

// "resultStatus" values of a payment result.
inline constexpr int kPaymentPaid = 9000;
inline constexpr int kPaymentFailed = 4000;
inline constexpr int kPaymentCancelled = 6001;

/// The payment SDK. submitPayment hands the signed order to the payment app; the app
/// returns by URL, and processPaymentResult turns that URL into the result for the
/// callback given to submitPayment (or, when none is waiting, for the stand-by
/// callback). The result is a dictionary {"resultStatus", "memo", "result"} whose status
/// the test or the run mode chooses (kPaymentCancelled unless told). Every payment is
/// answered exactly once, on a later turn of the main run loop: a payment replaced by a
/// new one, or still waiting when the service goes, is answered as cancelled.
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
  // Without the payment app (the run mode) a payment completes by itself, with no URL.
  void setAppInstalled(bool installed) { appInstalled_ = installed; }
  bool hasPendingPayment() const { return static_cast<bool>(pending_); }
  const InvocationLog& calls() const { return calls_; }

 private:
  PaymentService() = default;
  base::Value result(int status) const;
  static void answerLater(Callback callback, base::Value result);

  InvocationLog calls_;
  Callback pending_;
  int resultStatus_ = kPaymentCancelled;
  bool appInstalled_ = true;
};

}  // namespace sdk
