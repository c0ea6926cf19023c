#include "Platform/sdk/PaymentService.hpp"

#include "Platform/base/RunLoop.hpp"

namespace sdk {

PaymentService::~PaymentService() {
  if (pending_) { answerLater(std::move(pending_), result(kPaymentCancelled)); }
}

void PaymentService::submitPayment(const std::string& orderString, const std::string& scheme, Callback callback) {
  base::assertMainThread();
  calls_.record("submitPayment", base::Value::dictionary({{"orderString", orderString}, {"scheme", scheme}}));
  if (pending_) { answerLater(std::move(pending_), result(kPaymentCancelled)); }
  pending_ = nullptr;
  if (!appInstalled_) {
    answerLater(std::move(callback), result(resultStatus_));
    return;
  }
  pending_ = std::move(callback);
}

void PaymentService::processPaymentResult(const std::string& url, Callback standby) {
  base::assertMainThread();
  calls_.record("processPaymentResult", base::Value::dictionary({{"url", url}}));
  Callback target = pending_ ? std::move(pending_) : std::move(standby);
  pending_ = nullptr;
  answerLater(std::move(target), result(resultStatus_));
}

base::Value PaymentService::result(int status) const {
  return base::Value::dictionary({{"resultStatus", std::to_string(status)}, {"memo", ""}, {"result", ""}});
}

void PaymentService::answerLater(Callback callback, base::Value result) {
  if (!callback) { return; }
  base::RunLoop::main().post([callback = std::move(callback), result] { callback(result); });
}

}  // namespace sdk
