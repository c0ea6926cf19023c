#include "Platform/sdk/PaymentService.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/sdk/AppUrl.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace sdk {

namespace {

std::optional<int> paymentStatusOf(std::string_view text) {
  int status = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) { return std::nullopt; }
  return status;
}

}  // namespace

PaymentService::~PaymentService() {
  if (pending_) { answerLater(std::move(pending_), result(kPaymentCancelled)); }
}

void PaymentService::submitPayment(const std::string& orderString, const std::string& scheme, Callback callback) {
  base::assertMainThread();
  calls_.record("submitPayment", base::Value::dictionary({{"orderString", orderString}, {"scheme", scheme}}));
  if (pending_) { answerLater(std::move(pending_), result(kPaymentCancelled)); }
  pending_ = nullptr;
  if (!appInstalled_) {
    finish(std::move(callback), orderString, resultStatus_);
    return;
  }
  pending_ = std::move(callback);
  pendingOrder_ = orderString;
  pendingScheme_ = scheme;
}

void PaymentService::processPaymentResult(const std::string& url, Callback standby) {
  base::assertMainThread();
  calls_.record("processPaymentResult", base::Value::dictionary({{"url", url}}));
  const AppUrl parsed = AppUrl::parse(url);
  int status = resultStatus_;
  if (auto it = parsed.query.find("resultStatus"); it != parsed.query.end()) {
    status = paymentStatusOf(it->second).value_or(status);
  }
  if (!pending_) {
    answerLater(std::move(standby), result(status));
    return;
  }
  Callback target = std::move(pending_);
  pending_ = nullptr;
  finish(std::move(target), std::exchange(pendingOrder_, std::string()), status);
}

std::string PaymentService::returnUrl() const {
  return fmt::format("{}://safepay/?resultStatus={}", pendingScheme_.empty() ? "payment" : pendingScheme_,
                     resultStatus_);
}

void PaymentService::finish(Callback callback, const std::string& orderString, int status) {
  const auto order = parseOrderString(orderString);
  const auto notifyUrl = order.find("notify_url");
  if (status != kPaymentPaid || notifyUrl == order.end() || notifyUrl->second.empty()) {
    answerLater(std::move(callback), result(status));
    return;
  }
  auto field = [&order](const char* key) {
    auto it = order.find(key);
    return it == order.end() ? std::string() : it->second;
  };
  const auto seconds = static_cast<long long>(std::floor(base::Clock::current().now()));
  net::UrlRequest notice;
  notice.url = notifyUrl->second;
  notice.setHeader("Content-Type", "application/x-www-form-urlencoded");
  notice.body = net::formEncode({{"out_trade_no", field("out_trade_no")},
                                 {"trade_no", fmt::format("{}{:04}", seconds, ++tradeCount_ % 10000)},
                                 {"total_fee", field("total_fee")},
                                 {"resultStatus", std::to_string(status)}});
  if (!transport_) { transport_ = net::HttpTransport::create(); }
  // The answer waits for the notice, so the merchant knows before the app does.
  net::TransferHandlers handlers;
  ++*noticesInFlight_;
  handlers.completion = [callback = std::move(callback), paid = result(status),
                         inFlight = noticesInFlight_](base::Result<net::UrlResponse>) {
    --*inFlight;
    if (callback) { callback(paid); }
  };
  transport_->start(std::move(notice), std::move(handlers));
}

std::map<std::string, std::string> PaymentService::parseOrderString(std::string_view order) {
  std::map<std::string, std::string> pairs;
  size_t at = 0;
  while (at < order.size()) {
    const size_t equals = order.find('=', at);
    if (equals == std::string_view::npos) { break; }
    std::string key(order.substr(at, equals - at));
    size_t next = equals + 1;
    std::string value;
    if (next < order.size() && order[next] == '"') {
      const size_t close = order.find('"', next + 1);
      if (close == std::string_view::npos) { break; }  // an unclosed quote ends the reading
      value = std::string(order.substr(next + 1, close - next - 1));
      next = close + 1;
    } else {
      const size_t amp = order.find('&', next);
      value = std::string(order.substr(next, amp == std::string_view::npos ? std::string_view::npos : amp - next));
      next = amp == std::string_view::npos ? order.size() : amp;
    }
    if (!key.empty()) { pairs[std::move(key)] = std::move(value); }
    // Skip to the start of the next pair.
    const size_t amp = order.find('&', next);
    if (amp == std::string_view::npos) { break; }
    at = amp + 1;
  }
  return pairs;
}

base::Value PaymentService::result(int status) const {
  return base::Value::dictionary({{"resultStatus", std::to_string(status)}, {"memo", ""}, {"result", ""}});
}

void PaymentService::answerLater(Callback callback, base::Value result) {
  if (!callback) { return; }
  base::RunLoop::main().post([callback = std::move(callback), result] { callback(result); });
}

}  // namespace sdk
