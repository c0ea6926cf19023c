/*
 * Plays both sides of a payment, the app that submits an order and the payment app that returns to
 * it, and checks which callback gets which status and when. A test chooses the status, submits an
 * order string, then hands a return URL to processPaymentResult; the answer reaches heard_ once
 * the task environment has run. Without the payment app the return step drops out, and a paid
 * order with a notify URL waits for the merchant's reply first. The order string parser is checked
 * by itself.
 */
#include "Platform/sdk/PaymentService.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

class PaymentServiceTest : public testing::Test {
 protected:
  // Each callback writes its name and the status it got.
  sdk::PaymentService::Callback recordAs(std::string name) {
    // The name is copied because the callback runs after recordAs has returned; the fixture is
    // held by pointer and must still exist then. An entry reads like "submit 9000".
    return [this, name](const base::Value& result) {
      heard_.push_back(name + " " + result["resultStatus"].description());
    };
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;  // the payment notices are kept under it
  // Declared after env_ and home_, so both are in place when create() runs.
  std::shared_ptr<sdk::PaymentService> payment_ = sdk::PaymentService::create();
  std::vector<std::string> heard_;
};

TEST_F(PaymentServiceTest, ReturningUrlAnswersTheSubmitterWithTheChosenStatus) {
  // The second pass also shows that the service takes a new payment once the previous one is
  // answered.
  for (int status : {sdk::kPaymentPaid, sdk::kPaymentFailed}) {
    SCOPED_TRACE(status);
    heard_.clear();
    payment_->setResultStatus(status);
    payment_->submitPayment("partner=\"2088\"&sign=\"abc\"", "veloTrix", recordAs("submit"));
    env_.runUntilIdle();
    EXPECT_TRUE(heard_.empty()) << "waits for the payment app's return";
    EXPECT_TRUE(payment_->hasPendingPayment());

    payment_->processPaymentResult(payment_->returnUrl(), recordAs("standby"));
    EXPECT_TRUE(heard_.empty()) << "never inside the call";
    env_.runUntilIdle();
    // A single entry proves that the stand-by callback stays silent while a submitter is waiting.
    EXPECT_EQ(heard_, (std::vector<std::string>{"submit " + std::to_string(status)}));
  }
  // Nobody waiting any more: the stand-by callback gets the result.
  payment_->processPaymentResult("veloTrix://safepay/?late", recordAs("standby"));
  env_.runUntilIdle();
  // The late URL names no resultStatus; the last pass of the loop had chosen the failed status.
  EXPECT_EQ(heard_.back(), "standby 4000");
  auto submitted = payment_->calls().lastArguments("submitPayment");
  EXPECT_EQ(submitted["orderString"].text(), "partner=\"2088\"&sign=\"abc\"");
  EXPECT_EQ(submitted["scheme"].text(), "veloTrix");
}

TEST_F(PaymentServiceTest, EveryPaymentIsAnsweredExactlyOnce) {
  payment_->setResultStatus(sdk::kPaymentPaid);
  payment_->submitPayment("order-1", "veloTrix", recordAs("first"));
  payment_->submitPayment("order-2", "veloTrix", recordAs("second"));  // replaces the first
  payment_->processPaymentResult(payment_->returnUrl(), nullptr);
  // By now nobody is waiting and there is no stand-by callback, so this second return must add
  // nothing to heard_.
  payment_->processPaymentResult(payment_->returnUrl(), nullptr);
  payment_->submitPayment("order-3", "veloTrix", recordAs("third"));
  payment_.reset();  // the app quits with the payment app still open
  env_.runUntilIdle();
  // Both the replaced payment and the one cut off by the reset are answered as 6001, so no
  // submitter is left without a result.
  EXPECT_EQ(heard_, (std::vector<std::string>{"first 6001", "second 9000", "third 6001"}));
}

TEST_F(PaymentServiceTest, WithoutThePaymentAppAPaymentCompletesByItself) {
  payment_->setAppInstalled(false);
  payment_->setResultStatus(sdk::kPaymentPaid);
  payment_->submitPayment("order", "veloTrix", recordAs("submit"));
  EXPECT_TRUE(heard_.empty());
  env_.runUntilIdle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"submit 9000"}));
  EXPECT_FALSE(payment_->hasPendingPayment());
}

TEST_F(PaymentServiceTest, TheReturnedUrlCarriesItsOwnStatus) {
  payment_->setResultStatus(sdk::kPaymentPaid);
  payment_->submitPayment("order", "veloTrix", recordAs("submit"));
  EXPECT_EQ(payment_->returnUrl(), "veloTrix://safepay/?resultStatus=9000");
  // The URL's 6001 wins over the 9000 set on the service.
  payment_->processPaymentResult("veloTrix://safepay/?resultStatus=6001", nullptr);
  env_.runUntilIdle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"submit 6001"}));
}

TEST_F(PaymentServiceTest, ReadsTheKeyValuePairsOfAnOrderString) {
  struct Case {
    const char* order;
    std::map<std::string, std::string> pairs;
  };
  // An ampersand inside quotes belongs to the value, and only the first equals sign ends the key,
  // so notify_url keeps its whole query. An empty value stays as a pair, while an unclosed quote
  // drops its pair and leaves the earlier ones.
  const Case cases[] = {
      {R"(partner="2088"&notify_url="http://h/n?behavior=notify&x=1"&total_fee="1.50")",
       {{"partner", "2088"}, {"notify_url", "http://h/n?behavior=notify&x=1"}, {"total_fee", "1.50"}}},
      {"a=1&b=&c=\"3\"", {{"a", "1"}, {"b", ""}, {"c", "3"}}},
      {R"(a="1"&b="unclosed)", {{"a", "1"}}},
      {"", {}},
      {"no pairs at all", {}},
  };
  for (const auto& c : cases) { EXPECT_EQ(sdk::PaymentService::parseOrderString(c.order), c.pairs) << c.order; }
}

// A paid result is first reported to the merchant's notify URL; the app hears after.
TEST_F(PaymentServiceTest, APaidOrderIsNotifiedToTheMerchantBeforeTheAppHears) {
  net::test::FakeProductServer merchant;
  // The held reply keeps the notice unanswered until releaseAll, which opens a gap in which to
  // check that the app has heard nothing.
  merchant.setDefaultReply(net::test::ScriptedReply::held());
  const std::string order = "partner=\"2088\"&out_trade_no=\"VT9001-12_13\"&total_fee=\"1000.00\"&notify_url=\"" +
                            merchant.url("/notify?behavior=notify") + "\"&sign=\"abc\"";
  payment_->setResultStatus(sdk::kPaymentPaid);
  payment_->submitPayment(order, "veloTrix", recordAs("submit"));
  payment_->processPaymentResult(payment_->returnUrl(), nullptr);
  ASSERT_TRUE(env_.runUntil([&] { return merchant.requestCount() == 1; }, 10));
  // Runs whatever is still queued, so a callback that came too early would show up in heard_.
  env_.runUntilIdle();
  EXPECT_TRUE(heard_.empty()) << "waits for the merchant's answer";
  EXPECT_TRUE(payment_->isNotifying());
  const auto notice = merchant.requests()[0];
  EXPECT_EQ(notice.method, "POST");
  EXPECT_EQ(notice.path, "/notify");
  EXPECT_EQ(notice.field("out_trade_no"), "VT9001-12_13");
  EXPECT_EQ(notice.field("total_fee"), "1000.00");
  EXPECT_EQ(notice.field("resultStatus"), "9000");
  // The order string has no trade_no, so the service must have supplied it.
  EXPECT_FALSE(notice.field("trade_no").empty());
  merchant.releaseAll();
  ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty(); }, 10));
  EXPECT_EQ(heard_, (std::vector<std::string>{"submit 9000"}));
  EXPECT_FALSE(payment_->isNotifying());

  // Not paid, or nowhere to report: nothing is posted.
  for (const auto& [status, text] :
       {std::pair{sdk::kPaymentCancelled, order}, std::pair{sdk::kPaymentPaid, std::string("partner=\"2088\"")}}) {
    heard_.clear();
    payment_->setResultStatus(status);
    payment_->submitPayment(text, "veloTrix", recordAs("again"));
    payment_->processPaymentResult(payment_->returnUrl(), nullptr);
    env_.runUntilIdle();
    EXPECT_EQ(heard_, (std::vector<std::string>{"again " + std::to_string(status)}));
  }
  // Still the one notice from the first payment: the cancelled order had a notify URL and the paid
  // one had none, and neither added a request.
  EXPECT_EQ(merchant.requestCount(), 1u);
}

}  // namespace
