/*
 * Pins the text an order turns into for payment: quoted key and value pairs in a fixed order,
 * extra parameters last.
 */
#include "Shopping/Order.hpp"

#include <gtest/gtest.h>

namespace {

TEST(OrderTest, DescriptionWritesTheSetFieldsInThePaymentServicesOrder) {
  // Fields are assigned in the reverse of the expected order, so the output order cannot come from
  // the assignments.
  Order full({{"goods_type", "0"}, {"rn_check", "1"}});
  full.appID = "app";
  full.rsaDate = "2026-12-12";
  full.showUrl = "m.alipay.com";
  full.itBPay = "30m";
  full.inputCharset = "utf-8";
  full.paymentType = "1";
  full.service = "mobile.securitypay.pay";
  full.notifyURL = "http://h/notify";
  full.amount = "0.01";
  full.productDescription = "body";
  full.productName = "subject";
  full.tradeNO = "VT1";
  full.seller = "pay@velotrix.cn";
  full.partner = "2088";
  EXPECT_EQ(full.description(),
            R"(partner="2088"&seller_id="pay@velotrix.cn"&out_trade_no="VT1"&subject="subject"&body="body")"
            R"(&total_fee="0.01"&notify_url="http://h/notify"&service="mobile.securitypay.pay"&payment_type="1")"
            R"(&_input_charset="utf-8"&it_b_pay="30m"&show_url="m.alipay.com"&sign_date="2026-12-12"&app_id="app")"
            R"(&goods_type="0"&rn_check="1")");

  Order some;
  EXPECT_EQ(some.description(), "");
  some.amount = "";  // set, though empty
  some.tradeNO = "VT2";
  // An empty but set field is written, an unset one is skipped. Every field but partner brings its
  // own ampersand, hence the leading one here.
  EXPECT_EQ(some.description(), R"(&out_trade_no="VT2"&total_fee="")");
}

}  // namespace
