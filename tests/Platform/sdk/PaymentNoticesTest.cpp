// The payment stand-in's notices to the merchant: kept on disk from the payment on, sent
// until the merchant takes them, across launches of the app.
#include "Platform/sdk/PaymentNotices.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/net/HttpTransport.hpp"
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
  // A payment the payment app answers as paid, its answer written to heard_; its notice
  // goes to `notifyUrl` (the merchant's).
  void pay(sdk::PaymentService& service, const std::string& notifyUrl) {
    service.presetResult(sdk::kPaymentPaid);
    const std::string order = "partner=\"2088\"&out_trade_no=\"VT9001-12\"&total_fee=\"1000.50\"&notify_url=\"" +
                              notifyUrl + "\"&sign=\"abc\"";
    service.submitPayment(order, "veloTrix", [this](const base::Value& result) {
      heard_.push_back(result["resultStatus"].description());
    });
  }
  void pay(sdk::PaymentService& service) { pay(service, merchant_.url("/notify?behavior=notify")); }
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

// Only the merchant's own refusals (an order it does not know, one paid already) count,
// across launches; a send nobody answered does not. The kAttempts-th refusal gives the
// notice up: it stays in the file, marked so, and is never sent again.
TEST_F(PaymentNoticesTest, ANoticeTheMerchantKeepsRefusingIsGivenUpAndKept) {
  merchant_.queueReply("/notify", net::test::ScriptedReply::text(503, "text/plain", "busy"));
  merchant_.setDefaultReply(net::test::ScriptedReply::json(
      base::Value::dictionary({{"status", 0}, {"msg", "订单 12 已支付，不能再次支付"}, {"data", ""}})));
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
  EXPECT_EQ(stored()[0]["refusals"], 2) << "the 503 is no refusal";

  service.reset();  // the app quits; the next launch goes on counting
  service = sdk::PaymentService::create();
  service->resendNotices();
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 4 && !service->isNotifying(); }, 10));
  runOutTheWaits(*service);
  const size_t sends = sdk::PaymentNotices::kAttempts + 1;
  EXPECT_EQ(merchant_.requestCount(), sends);
  const json kept = stored();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["givenUp"], true);
  EXPECT_EQ(kept[0]["refusals"], sdk::PaymentNotices::kAttempts);
  EXPECT_EQ(kept[0]["out_trade_no"], "VT9001-12");
  EXPECT_EQ(kept[0]["trade_no"], merchant_.request(0).field("trade_no"));

  service.reset();
  service = sdk::PaymentService::create();
  ASSERT_EQ(service->notices().notices().size(), 1u);
  service->resendNotices();
  runOutTheWaits(*service);
  EXPECT_EQ(merchant_.requestCount(), sends);
  EXPECT_EQ(stored(), kept);
}

// A merchant's server that is away, in each way it can be, never uses a notice up: it goes
// on past kAttempts sends, its waits growing to kLongestWaitSeconds and no further, and on
// at the next launch.
TEST_F(PaymentNoticesTest, ANoticeNobodyAnswersIsNeverUsedUp) {
  net::test::RefusingPort closed;
  const struct {
    const char* name;
    std::string url;
    net::test::ScriptedReply reply;
    double timeoutScale;
  } cases[] = {
      {"no connection", closed.url("/notify"), {}, 1},
      {"a 5xx", merchant_.url("/notify"), net::test::ScriptedReply::text(503, "text/plain", "busy"), 1},
      {"a proxy's page", merchant_.url("/notify"), net::test::ScriptedReply::text(502, "text/html", "<html></html>"),
       1},
      {"a time-out", merchant_.url("/notify"), net::test::ScriptedReply::held(), 0.01},  // last: holds the server
  };
  constexpr int kSends = sdk::PaymentNotices::kAttempts + 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(base::Files::remove(sdk::PaymentService::defaultNoticeFile()).ok());
    merchant_.setDefaultReply(c.reply);
    heard_.clear();
    auto launch = [&c] {
      auto service = sdk::PaymentService::create();
      service->setTransportForTesting(net::HttpTransport::create({.timeoutScale = c.timeoutScale}));
      return service;
    };
    auto service = launch();
    auto sent = [&service] {
      const auto notices = service->notices().notices();
      return notices.size() == 1 ? notices[0].attempts : -1;
    };
    pay(*service, c.url);
    ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty() && !service->isNotifying(); }, 10));
    // A quick failure may come back within a step, so a step may see more than one send.
    while (sent() > 0 && sent() < kSends) {
      const int before = sent();
      env_.fastForwardBy(sdk::PaymentNotices::kLongestWaitSeconds);
      ASSERT_TRUE(env_.runUntil([&] { return sent() > before && !service->isNotifying(); }, 10)) << sent();
    }
    ASSERT_GE(sent(), kSends);
    // From a send that ends now, the next is ten minutes away.
    const int sends = sent() + 1;
    service->resendNotices();
    ASSERT_TRUE(env_.runUntil([&] { return sent() == sends && !service->isNotifying(); }, 10));
    env_.fastForwardBy(sdk::PaymentNotices::kLongestWaitSeconds - 0.1);
    env_.runUntilIdle();
    EXPECT_EQ(sent(), sends);
    env_.fastForwardBy(0.1);
    ASSERT_TRUE(env_.runUntil([&] { return sent() > sends && !service->isNotifying(); }, 10));

    service.reset();
    service = launch();
    const int beforeLaunch = sent();
    service->resendNotices();
    ASSERT_TRUE(env_.runUntil([&] { return sent() > beforeLaunch && !service->isNotifying(); }, 10));
    const json kept = stored();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["refusals"], 0);
    EXPECT_EQ(kept[0]["givenUp"], false);
    merchant_.releaseAll();
  }
}

// A file an earlier version wrote (its "attempts" counting every send, answered or not,
// and nothing else) loads as it is, and none of those sends is held against the notice.
TEST_F(PaymentNoticesTest, AFileOfTheEarlierFormatStillLoads) {
  const json earlier{{"version", 1},
                     {"notices", json::array({{{"url", merchant_.url("/notify")},
                                               {"out_trade_no", "VT9001-12"},
                                               {"trade_no", "2026121422001"},
                                               {"total_fee", "1000.50"},
                                               {"resultStatus", 9000},
                                               {"attempts", sdk::PaymentNotices::kAttempts - 1}}})}};
  ASSERT_TRUE(base::Files::writeAtomically(sdk::PaymentService::defaultNoticeFile(), earlier.dump(2)).ok());
  merchant_.queueReply("/notify", net::test::ScriptedReply::json(base::Value::dictionary({{"status", 0}})));
  auto service = sdk::PaymentService::create();
  service->resendNotices();
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 1 && !service->isNotifying(); }, 10));
  const json kept = stored();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["attempts"], sdk::PaymentNotices::kAttempts);
  EXPECT_EQ(kept[0]["refusals"], 1);
  env_.fastForwardBy(sdk::PaymentNotices::kFirstRetrySeconds);
  ASSERT_TRUE(env_.runUntil([&] { return merchant_.requestCount() == 2 && !service->isNotifying(); }, 10));
  EXPECT_EQ(merchant_.request(1).field("trade_no"), "2026121422001");
  EXPECT_EQ(stored(), json::array());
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

// A file that cannot be read as notices is kept beside it under a name of its own, never
// written over (nor is one kept earlier), and a new file starts; a notice without the
// means to send it is dropped.
TEST_F(PaymentNoticesTest, ABrokenFileIsKeptAsideAndANewOneStarts) {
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
  const auto file = sdk::PaymentService::defaultNoticeFile();
  const struct {
    const char* name;
    std::string text;  // "": a folder where the file should be
    const char* aside;
  } cases[] = {
      {"not JSON", "{\"version\": 1, \"notices\": [", ".broken"},
      {"another version", json{{"version", 2}, {"notices", json::array({good})}}.dump(), ".broken-2"},
      {"unreadable", "", ".broken-3"},
      {"no address", with("url", ""), nullptr},
      {"no trade number", with("trade_no", nullptr), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heard_.clear();
    ASSERT_TRUE(base::Files::remove(file).ok());
    ASSERT_TRUE(c.text.empty() ? base::Files::createDirectories(file).ok()
                               : base::Files::writeAtomically(file, c.text).ok());
    const size_t before = merchant_.requestCount();
    auto service = sdk::PaymentService::create();
    service->resendNotices();
    env_.runUntilIdle();
    EXPECT_TRUE(service->notices().notices().empty());
    EXPECT_EQ(merchant_.requestCount(), before);
    if (c.aside) {
      auto aside = file;
      aside += c.aside;
      if (c.text.empty()) {
        EXPECT_TRUE(base::Files::isDirectory(aside));
      } else {
        const auto kept = base::Files::readFile(aside);
        EXPECT_TRUE(kept.ok() && kept.value() == c.text);
      }
    }
    pay(*service);
    ASSERT_EQ(stored().size(), 1u);
    ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty() && !service->isNotifying(); }, 10));
    EXPECT_EQ(heard_, (std::vector<std::string>{"9000"}));
    EXPECT_EQ(merchant_.requestCount(), before + 1);
  }
}

}  // namespace
