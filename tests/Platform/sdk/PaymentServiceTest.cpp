#include "Platform/sdk/PaymentService.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PaymentServiceTest : public testing::Test {
 protected:
  // Each callback writes its name and the status it got.
  sdk::PaymentService::Callback recordAs(std::string name) {
    return [this, name](const base::Value& result) {
      heard_.push_back(name + " " + result["resultStatus"].description());
    };
  }

  base::test::TaskEnvironment env_;
  std::shared_ptr<sdk::PaymentService> payment_ = sdk::PaymentService::create();
  std::vector<std::string> heard_;
};

TEST_F(PaymentServiceTest, ReturningUrlAnswersTheSubmitterWithTheChosenStatus) {
  for (int status : {sdk::kPaymentPaid, sdk::kPaymentFailed}) {
    SCOPED_TRACE(status);
    heard_.clear();
    payment_->setResultStatus(status);
    payment_->submitPayment("partner=\"2088\"&sign=\"abc\"", "veloTrix", recordAs("submit"));
    env_.runUntilIdle();
    EXPECT_TRUE(heard_.empty()) << "waits for the payment app's return";
    EXPECT_TRUE(payment_->hasPendingPayment());

    payment_->processPaymentResult("veloTrix://safepay/?result", recordAs("standby"));
    EXPECT_TRUE(heard_.empty()) << "never inside the call";
    env_.runUntilIdle();
    EXPECT_EQ(heard_, (std::vector<std::string>{"submit " + std::to_string(status)}));
  }
  // Nobody waiting any more: the stand-by callback gets the result.
  payment_->processPaymentResult("veloTrix://safepay/?late", recordAs("standby"));
  env_.runUntilIdle();
  EXPECT_EQ(heard_.back(), "standby 4000");
  auto submitted = payment_->calls().lastArguments("submitPayment");
  EXPECT_EQ(submitted["orderString"].text(), "partner=\"2088\"&sign=\"abc\"");
  EXPECT_EQ(submitted["scheme"].text(), "veloTrix");
}

TEST_F(PaymentServiceTest, EveryPaymentIsAnsweredExactlyOnce) {
  payment_->setResultStatus(sdk::kPaymentPaid);
  payment_->submitPayment("order-1", "veloTrix", recordAs("first"));
  payment_->submitPayment("order-2", "veloTrix", recordAs("second"));  // replaces the first
  payment_->processPaymentResult("veloTrix://safepay/", nullptr);
  payment_->processPaymentResult("veloTrix://safepay/", nullptr);
  payment_->submitPayment("order-3", "veloTrix", recordAs("third"));
  payment_.reset();  // the app quits with the payment app still open
  env_.runUntilIdle();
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

}  // namespace
