// The payment stand-in's notices to the merchant: kept on disk from the payment on, sent
// until the merchant takes them, across launches of the app.
#include "Platform/sdk/PaymentNotices.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/PaymentService.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

class PaymentNoticesTest : public testing::Test {
 protected:
  // A payment the payment app answers as paid, its answer written to heard_.
  void pay(sdk::PaymentService& service) {
    service.presetResult(sdk::kPaymentPaid);
    service.submitPayment(order_, "veloTrix", [this](const base::Value& result) {
      heard_.push_back(result["resultStatus"].description());
    });
  }
  // The notices the file under the app home holds (the test fails where it cannot be read).
  json stored() const {
    auto text = base::Files::readFile(sdk::PaymentService::defaultNoticeFile());
    EXPECT_TRUE(text.ok());
    if (!text.ok()) { return json(); }
    const json root = json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
    EXPECT_TRUE(root.is_object() && root.contains("notices")) << text.value();
    return root.is_object() ? root.value("notices", json()) : json();
  }
  // Lets every wait run out, each send ending before the next wait, until nothing is left.
  void runOutTheWaits(sdk::PaymentService& service) {
    for (int wait = 0; wait < sdk::PaymentNotices::kAttempts + 2; ++wait) {
      env_.fastForwardBy(sdk::PaymentNotices::kLongestWaitSeconds);
      ASSERT_TRUE(env_.runUntil([&] { return !service.isNotifying(); }, 10));
    }
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  net::test::FakeProductServer merchant_;
  const std::string order_ = "partner=\"2088\"&out_trade_no=\"VT9001-12\"&total_fee=\"1000.50\"&notify_url=\"" +
                             merchant_.url("/notify?behavior=notify") + "\"&sign=\"abc\"";
  std::vector<std::string> heard_;
};

// The server is down when the app hears 支付成功 and the app quits before the next try:
// the next launch sends the notice, with its trade number, and nothing sends it again once
// the merchant has taken it.
TEST_F(PaymentNoticesTest, ANoticeIsOnDiskBeforeTheAppHearsAndGoesOnAfterTheNextLaunch) {
  merchant_.queueReply("/notify", net::test::ScriptedReply::text(502, "text/html", "<html>down</html>"));
  std::string tradeNo;
  {
    auto service = sdk::PaymentService::create();
    pay(*service);
    const json notices = stored();
    ASSERT_EQ(notices.size(), 1u) << "on disk before the payment is answered";
    EXPECT_EQ(notices[0]["out_trade_no"], "VT9001-12");
    EXPECT_EQ(notices[0]["total_fee"], "1000.50");
    EXPECT_EQ(notices[0]["attempts"], 0);
    tradeNo = notices[0]["trade_no"];
    ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty() && !service->isNotifying(); }, 10));
    EXPECT_EQ(heard_, (std::vector<std::string>{"9000"}));
    EXPECT_EQ(stored()[0]["attempts"], 1);
  }  // the app quits before the next try
  env_.fastForwardBy(3600);
  env_.runUntilIdle();
  ASSERT_EQ(merchant_.requestCount(), 1u);

  auto relaunched = sdk::PaymentService::create();
  relaunched->resendNotices();  // as the app's launch does
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 2 && !relaunched->isNotifying(); }, 10));
  const auto resent = merchant_.request(1);
  EXPECT_EQ(resent.path, "/notify");
  EXPECT_EQ(resent.field("trade_no"), tradeNo);
  EXPECT_EQ(resent.field("out_trade_no"), "VT9001-12");
  EXPECT_EQ(resent.field("resultStatus"), "9000");
  EXPECT_EQ(stored(), json::array());

  // Taken once: no more sends, now or at a later launch.
  runOutTheWaits(*relaunched);
  relaunched.reset();
  auto later = sdk::PaymentService::create();
  later->resendNotices();
  runOutTheWaits(*later);
  EXPECT_EQ(merchant_.requestCount(), 2u);
  EXPECT_EQ(heard_.size(), 1u);
}

// A merchant that never takes the notice (an order it does not know) gets it a bounded
// number of times, counted across launches; then it leaves the file.
TEST_F(PaymentNoticesTest, ANoticeTheMerchantKeepsRefusingEndsAfterItsAttemptsAcrossLaunches) {
  merchant_.setDefaultReply(net::test::ScriptedReply::json(base::Value::dictionary({{"status", 0}})));
  auto service = sdk::PaymentService::create();
  pay(*service);
  ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty() && !service->isNotifying(); }, 10));
  // Second send 2 s later, third 4 s after that.
  env_.fastForwardBy(2);
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 2 && !service->isNotifying(); }, 10));
  env_.fastForwardBy(3.9);
  EXPECT_EQ(merchant_.requestCount(), 2u);
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 3 && !service->isNotifying(); }, 10));
  EXPECT_EQ(stored()[0]["attempts"], 3);

  service.reset();  // the app quits; the next launch goes on counting
  service = sdk::PaymentService::create();
  service->resendNotices();
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 4 && !service->isNotifying(); }, 10));
  runOutTheWaits(*service);
  EXPECT_EQ(merchant_.requestCount(), static_cast<size_t>(sdk::PaymentNotices::kAttempts));
  EXPECT_EQ(stored(), json::array());
  service.reset();
  service = sdk::PaymentService::create();
  service->resendNotices();
  runOutTheWaits(*service);
  EXPECT_EQ(merchant_.requestCount(), static_cast<size_t>(sdk::PaymentNotices::kAttempts));
  const auto requests = merchant_.requests();
  EXPECT_EQ(requests.front().field("trade_no"), requests.back().field("trade_no"));
}

// The network coming back sends a waiting notice at once, and only once while it is on its way.
TEST_F(PaymentNoticesTest, TheNetworkComingBackSendsAWaitingNoticeAtOnce) {
  merchant_.queueReply("/notify", net::test::ScriptedReply::text(503, "text/plain", "busy"));
  auto service = sdk::PaymentService::create();
  pay(*service);
  ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty() && !service->isNotifying(); }, 10));
  merchant_.setDefaultReply(net::test::ScriptedReply::held());
  service->resendNotices();
  service->resendNotices();
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 2; }, 10));
  env_.fastForwardBy(sdk::PaymentNotices::kFirstRetrySeconds);  // the wait it had was dropped
  env_.runUntilIdle();
  EXPECT_EQ(merchant_.requestCount(), 2u);
  merchant_.releaseAll();
  ASSERT_TRUE(env_.runUntil([&] { return !service->isNotifying(); }, 10));
  EXPECT_EQ(stored(), json::array());
  service->resendNotices();
  runOutTheWaits(*service);
  EXPECT_EQ(merchant_.requestCount(), 2u);
}

// Where the notice cannot be kept, the payment is not taken: the app hears it failed and
// the merchant hears nothing.
TEST_F(PaymentNoticesTest, APaymentWhoseNoticeCannotBeKeptFails) {
  ASSERT_TRUE(base::Files::writeAtomically(home_.dir() / "blocker", "a file, not a folder").ok());
  auto service = sdk::PaymentService::createWithNoticeFile(home_.dir() / "blocker" / "notices.json");
  pay(*service);
  env_.runUntilIdle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"4000"}));
  EXPECT_EQ(merchant_.requestCount(), 0u);
  EXPECT_TRUE(service->notices().notices().empty());
}

// A file that cannot be read as notices holds none, and what is paid next is kept as usual;
// a notice without the means to send it is dropped.
TEST_F(PaymentNoticesTest, ABrokenFileHoldsNothingToSend) {
  const json good{{"url", merchant_.url("/notify")},
                  {"out_trade_no", "VT9001-12"},
                  {"trade_no", "1"},
                  {"total_fee", "1.00"},
                  {"resultStatus", 9000},
                  {"attempts", 0}};
  auto with = [&good](const char* key, json value) {
    json notice = good;
    notice[key] = std::move(value);
    return json{{"version", 1}, {"notices", json::array({notice})}}.dump();
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"not JSON", "{\"version\": 1, \"notices\": ["},
      {"another version", json{{"version", 2}, {"notices", json::array({good})}}.dump()},
      {"no address", with("url", "")},
      {"no trade number", with("trade_no", nullptr)},
      {"every attempt made", with("attempts", sdk::PaymentNotices::kAttempts)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heard_.clear();
    ASSERT_TRUE(base::Files::writeAtomically(sdk::PaymentService::defaultNoticeFile(), c.text).ok());
    const size_t before = merchant_.requestCount();
    auto service = sdk::PaymentService::create();
    service->resendNotices();
    env_.runUntilIdle();
    EXPECT_TRUE(service->notices().notices().empty());
    EXPECT_EQ(merchant_.requestCount(), before);
    pay(*service);
    ASSERT_EQ(stored().size(), 1u);
    ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty() && !service->isNotifying(); }, 10));
    EXPECT_EQ(merchant_.requestCount(), before + 1);
  }
}

}  // namespace
