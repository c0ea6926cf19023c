#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/sdk/InvocationLog.hpp"
#include "Platform/sdk/PaymentNotices.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {
class Transport;
}  // namespace net

namespace sdk {

class StandInSheet;

// "resultStatus" values of a payment result.
inline constexpr int kPaymentPaid = 9000;
inline constexpr int kPaymentFailed = 4000;
inline constexpr int kPaymentCancelled = 6001;

/// The payment SDK. submitPayment hands the signed order to the payment app; the app
/// returns by URL, and processPaymentResult turns that URL into the result for the
/// callback given to submitPayment (or, when none is waiting, for the stand-by
/// callback). The result is a dictionary {"resultStatus", "memo", "result"}; the status
/// is the one the returned URL carries in "resultStatus", and a URL without a readable
/// one is a failure (kPaymentFailed). Every payment is answered exactly once, on a later
/// turn of the main run loop: a payment replaced by a new one, or still waiting when the
/// service goes, is answered as cancelled.
///
/// Who answers in the payment app: a preset (presetResult) answers the next payment at
/// once; else, with the payment screen on, the stand-in shows the order's subject and
/// amount with 确认支付 / 支付失败 / 取消 and hands the choice back by URL through the
/// application (9000 / 4000 / 6001), as the payment app does; else the payment waits for
/// the test's URL.
///
/// Like the real service, a paid order is also reported to the merchant: when the order
/// string (key="value" pairs joined by "&") names a "notify_url", a paid result stores
/// the notice {"out_trade_no", "trade_no", "total_fee", "resultStatus"} in the service's
/// queue of notices (PaymentNotices, a file under the app home), posts it there as a
/// form, and answers the callback once that first post has finished, whatever its outcome
/// (the merchant's server is the judge of the payment; the app's result is a notice). The
/// queue goes on sending it after the app quits and comes back, however long the merchant's
/// server is away, until the merchant takes it or has refused it PaymentNotices::kAttempts
/// times. A payment whose notice cannot be stored is not taken: it is answered as failed
/// (kPaymentFailed), and nothing is posted. Trade numbers are random, so unique across
/// processes and runs. One service per app home at a time; main-thread only.
class PaymentService {
 public:
  using Callback = std::function<void(const base::Value& result)>;

  // The notices are kept in defaultNoticeFile() of the home set at creation; the file is
  // read on first need.
  static std::shared_ptr<PaymentService> create();
  static std::shared_ptr<PaymentService> createWithNoticeFile(std::filesystem::path file);
  // <home>/Library/appdata/paymentnotices.json.
  static std::filesystem::path defaultNoticeFile();
  ~PaymentService();
  PaymentService(const PaymentService&) = delete;
  PaymentService& operator=(const PaymentService&) = delete;

  void submitPayment(const std::string& orderString, const std::string& scheme, Callback callback);
  void processPaymentResult(const std::string& url, Callback standby);

  // The payment app's identifier as the system reports it when the app hands a result back.
  static constexpr const char* kPaymentAppSource = "com.alipay.iphoneclient";

  // The status returnUrl() carries from now on (kPaymentCancelled unless told).
  void setResultStatus(int status) { resultStatus_ = status; }
  int resultStatus() const { return resultStatus_; }
  // The next payment is answered at once with `status`, without a screen (once).
  void presetResult(int status) { preset_ = status; }
  std::optional<int> preset() const { return preset_; }
  // Without the payment app a payment completes by itself, with the status set.
  void setAppInstalled(bool installed) { appInstalled_ = installed; }
  // Whether the stand-in shows its payment screen for a payment without a preset.
  void setShowsPaymentScreen(bool shows) { showsScreen_ = shows; }
  bool isPaymentScreenShown() const;
  // The waiting payment ends in the payment app with `status`: the screen goes and the
  // result is handed back by URL. False when no payment waits.
  bool answerPendingPayment(int status);
  bool hasPendingPayment() const { return static_cast<bool>(pending_); }
  // True while a notice is on its way to the merchant (a payment's answer may wait for it).
  bool isNotifying() const { return notices_ && notices_->isSending(); }
  // The notices waiting for their next try go now: at launch (those an earlier run of the
  // app left) and when the network is back.
  void resendNotices() { noticeQueue().resendNow(); }
  const PaymentNotices& notices() { return noticeQueue(); }
  // The URL the payment app hands back for the waiting payment, with the current status:
  // "<scheme>://safepay/?resultStatus=<status>".
  std::string returnUrl() const { return returnUrl(resultStatus_); }
  std::string returnUrl(int status) const;
  const InvocationLog& calls() const { return calls_; }
  // The notices go through this transport (a libcurl one unless given).
  void setTransportForTesting(std::shared_ptr<net::Transport> transport) {
    noticeQueue().setTransport(std::move(transport));
  }

  // The key="value" pairs of an order string; pairs without quotes are read to the next
  // "&". Malformed pieces are skipped.
  static std::map<std::string, std::string> parseOrderString(std::string_view order);

 private:
  explicit PaymentService(std::filesystem::path noticeFile) : noticeFile_(std::move(noticeFile)) {}
  PaymentNotices& noticeQueue();
  base::Value result(int status) const;
  static void answerLater(Callback callback, base::Value result);
  // Answers `callback` with `status`, after the notice when the payment is paid.
  void finish(Callback callback, const std::string& orderString, int status);
  void showPaymentScreen();
  std::string newTradeNumber();

  InvocationLog calls_;
  Callback pending_;
  std::string pendingOrder_;
  std::string pendingScheme_;
  int resultStatus_ = kPaymentCancelled;
  std::optional<int> preset_;
  bool appInstalled_ = true;
  bool showsScreen_ = false;
  std::shared_ptr<StandInSheet> screen_;
  std::filesystem::path noticeFile_;
  std::shared_ptr<PaymentNotices> notices_;  // made from noticeFile_ on first need
};

}  // namespace sdk
