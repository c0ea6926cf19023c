#include "Platform/sdk/PaymentService.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/AppUrl.hpp"
#include "Platform/sdk/StandInSheet.hpp"
#include "Platform/ui/Application.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <random>
#include <utility>

namespace sdk {

namespace {

std::optional<int> paymentStatusOf(std::string_view text) {
  int status = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) { return std::nullopt; }
  return status;
}

std::string yuan(const std::string& fee) {
  return fee.empty() ? std::string() : "￥" + fee;
}

}  // namespace

std::shared_ptr<PaymentService> PaymentService::create() {
  return createWithNoticeFile(defaultNoticeFile());
}

std::shared_ptr<PaymentService> PaymentService::createWithNoticeFile(std::filesystem::path file) {
  return std::shared_ptr<PaymentService>(new PaymentService(std::move(file)));
}

std::filesystem::path PaymentService::defaultNoticeFile() {
  return base::Files::libraryDir() / "appdata" / "paymentnotices.json";
}

PaymentNotices& PaymentService::noticeQueue() {
  if (!notices_) { notices_ = PaymentNotices::create(noticeFile_); }
  return *notices_;
}

PaymentService::~PaymentService() {
  if (pending_) { answerLater(std::move(pending_), result(kPaymentCancelled)); }
}

void PaymentService::submitPayment(const std::string& orderString, const std::string& scheme, Callback callback) {
  base::assertMainThread();
  calls_.record("submitPayment", base::Value::dictionary({{"orderString", orderString}, {"scheme", scheme}}));
  if (pending_) { answerLater(std::move(pending_), result(kPaymentCancelled)); }
  pending_ = nullptr;
  if (screen_) { std::exchange(screen_, nullptr)->close(); }
  if (preset_) {
    finish(std::move(callback), orderString, *std::exchange(preset_, std::nullopt));
    return;
  }
  if (!appInstalled_) {
    finish(std::move(callback), orderString, resultStatus_);
    return;
  }
  pending_ = std::move(callback);
  pendingOrder_ = orderString;
  pendingScheme_ = scheme;
  if (showsScreen_) { showPaymentScreen(); }
}

void PaymentService::showPaymentScreen() {
  const auto order = parseOrderString(pendingOrder_);
  auto field = [&order](const char* key) {
    auto it = order.find(key);
    return it == order.end() ? std::string() : it->second;
  };
  std::string heading = "支付宝";
  for (const auto& line : {field("subject"), field("body"), yuan(field("total_fee"))}) {
    if (!line.empty()) { heading += "\n" + line; }
  }
  // The screen is this service's own and goes with it, so its choice can reach it.
  screen_ = StandInSheet::show(heading, {"确认支付", "支付失败"}, [this](std::optional<size_t> choice) {
    const int status = !choice ? kPaymentCancelled : *choice == 0 ? kPaymentPaid : kPaymentFailed;
    answerPendingPayment(status);
  });
}

bool PaymentService::isPaymentScreenShown() const {
  return screen_ && screen_->isShown();
}

bool PaymentService::answerPendingPayment(int status) {
  base::assertMainThread();
  if (screen_) { std::exchange(screen_, nullptr)->close(); }
  if (!pending_) { return false; }
  const std::string url = returnUrl(status);
  // As the payment app does: it opens the app's URL; the app passes it on to processPaymentResult.
  if (!ui::Application::sharedApplication()->handleIncomingURL(url, kPaymentAppSource) && pending_) {
    processPaymentResult(url, nullptr);
  }
  return true;
}

void PaymentService::processPaymentResult(const std::string& url, Callback standby) {
  base::assertMainThread();
  calls_.record("processPaymentResult", base::Value::dictionary({{"url", url}}));
  const AppUrl parsed = AppUrl::parse(url);
  // The payment app always says how it went: a code that cannot be read did not pay.
  int status = kPaymentFailed;
  if (auto it = parsed.query.find("resultStatus"); it != parsed.query.end()) {
    status = paymentStatusOf(it->second).value_or(kPaymentFailed);
  }
  if (screen_) { std::exchange(screen_, nullptr)->close(); }
  if (!pending_) {
    answerLater(std::move(standby), result(status));
    return;
  }
  Callback target = std::move(pending_);
  pending_ = nullptr;
  finish(std::move(target), std::exchange(pendingOrder_, std::string()), status);
}

std::string PaymentService::returnUrl(int status) const {
  return fmt::format("{}://safepay/?resultStatus={}", pendingScheme_.empty() ? "payment" : pendingScheme_, status);
}

std::string PaymentService::newTradeNumber() {
  // The date and 16 random digits: no two processes or runs share one.
  static std::mt19937_64 random{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  const auto seconds = static_cast<long long>(std::floor(base::Clock::current().wallNow()));
  return fmt::format("{}{:016}", seconds, random() % 10000000000000000ull);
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
  PaymentNotices::Notice notice{notifyUrl->second, field("out_trade_no"), newTradeNumber(), field("total_fee"), status};
  // The answer waits for the first send, so the merchant knows before the app does.
  auto paid = [callback, answer = result(status)] {
    if (callback) { callback(answer); }
  };
  if (!noticeQueue().add(std::move(notice), std::move(paid)).ok()) {
    // Not on record, so not taken: the app must not report a payment nobody will hear of.
    answerLater(std::move(callback), result(kPaymentFailed));
  }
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
