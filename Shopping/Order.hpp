#pragma once

#include <map>
#include <optional>
#include <string>

/// A payment order in the payment service's key="value" form. Nothing builds one: the
/// order string the payment uses comes signed from the server. Plain value type.
class Order {
 public:
  Order() = default;
  explicit Order(std::map<std::string, std::string> extraParams) : extraParams_(std::move(extraParams)) {}

  // Each pair `key="value"` of the fields that are set, joined by "&", in the payment
  // service's order of keys (partner, seller_id, out_trade_no, subject, body, total_fee,
  // notify_url, service, payment_type, _input_charset, it_b_pay, show_url, sign_date,
  // app_id), then the extra parameters; "" when nothing is set. Values are written as
  // they are.
  std::string description() const;

  const std::map<std::string, std::string>& extraParams() const { return extraParams_; }

  std::optional<std::string> partner;
  std::optional<std::string> seller;
  std::optional<std::string> tradeNO;
  std::optional<std::string> productName;
  std::optional<std::string> productDescription;
  std::optional<std::string> amount;
  std::optional<std::string> notifyURL;
  std::optional<std::string> service;
  std::optional<std::string> paymentType;
  std::optional<std::string> inputCharset;
  std::optional<std::string> itBPay;
  std::optional<std::string> showUrl;
  std::optional<std::string> rsaDate;
  std::optional<std::string> appID;

 private:
  std::map<std::string, std::string> extraParams_;
};
