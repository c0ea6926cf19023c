#include "Shopping/Order.hpp"

#include <utility>
#include <vector>

std::string Order::description() const {
  const std::vector<std::pair<const char*, const std::optional<std::string>*>> fields = {
      {"partner", &partner},          {"seller_id", &seller},
      {"out_trade_no", &tradeNO},     {"subject", &productName},
      {"body", &productDescription},  {"total_fee", &amount},
      {"notify_url", &notifyURL},     {"service", &service},
      {"payment_type", &paymentType}, {"_input_charset", &inputCharset},
      {"it_b_pay", &itBPay},          {"show_url", &showUrl},
      {"sign_date", &rsaDate},        {"app_id", &appID},
  };
  std::string out;
  auto append = [&out](const std::string& key, const std::string& value) {
    // Only the partner pair opens the text without "&"; a missing partner still leaves the
    // next pair's "&" in front, as the payment service's own model writes it.
    if (key != "partner") { out += "&"; }
    out += key + "=\"" + value + "\"";
  };
  for (const auto& [key, value] : fields) {
    if (*value) { append(key, **value); }
  }
  for (const auto& [key, value] : extraParams_) { append(key, value); }
  return out;
}
