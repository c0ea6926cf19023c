// The stand-ins' screens: what shows where the payment app, the share sheet and a social
// platform's authorisation would open, and how each choice is answered.
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/PaymentNotices.hpp"
#include "Platform/sdk/PaymentService.hpp"
#include "Platform/sdk/SharingService.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Application.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::shared_ptr<ui::ModalAlert> standInShown() {
  auto alerts = ui::Application::sharedApplication()->alerts();
  return alerts.empty() ? nullptr : alerts.back();
}

// Presses the button of the sheet on screen, as a tap would.
bool pressStandIn(const std::string& title) {
  auto sheet = standInShown();
  if (!sheet) { return false; }
  const long index = sheet->indexOfButtonWithTitle(title);
  if (index == ui::ModalAlert::kNoButton) { return false; }
  sheet->pressButtonAtIndex(index);
  return true;
}

class StandInObserver : public sdk::ShareSheetObserver {
 public:
  void onSharePlatformChosen(const sdk::SharePlatform& platform, sdk::ShareData&) override {
    heard.push_back("chosen " + platform);
  }
  void onShareFinished(const sdk::ShareResponse& response) override {
    heard.push_back("finished " + std::to_string(response.responseCode));
  }
  std::vector<std::string> heard;
};

class StandInScreensTest : public testing::Test {
 protected:
  sdk::PaymentService::Callback recordAs(std::string name) {
    return [this, name](const base::Value& result) {
      heard_.push_back(name + " " + result["resultStatus"].description());
    };
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;  // the payment notices are kept under it
  std::shared_ptr<sdk::PaymentService> payment_ = sdk::PaymentService::create();
  std::shared_ptr<sdk::SharingService> sharing_ = sdk::SharingService::create();
  std::vector<std::string> heard_;
};

constexpr const char* kStandInOrder =
    "partner=\"2088\"&out_trade_no=\"VT9001-12\"&subject=\"路骁会订单\"&body=\"1 "
    "个订单的意向金\"&total_fee=\"1000.50\"";

TEST_F(StandInScreensTest, ThePaymentScreenShowsTheOrderAndHandsBackTheChoice) {
  payment_->setShowsPaymentScreen(true);
  const struct {
    const char* button;
    const char* status;
  } cases[] = {{"确认支付", "9000"}, {"支付失败", "4000"}, {"取消", "6001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    heard_.clear();
    payment_->submitPayment(kStandInOrder, "veloTrix", recordAs("paid"));
    ASSERT_TRUE(payment_->isPaymentScreenShown());
    auto sheet = standInShown();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "支付宝\n路骁会订单\n1 个订单的意向金\n￥1000.50");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"确认支付", "支付失败", "取消"}));
    ASSERT_TRUE(pressStandIn(c.button));
    EXPECT_FALSE(payment_->isPaymentScreenShown());
    EXPECT_TRUE(ui::Application::sharedApplication()->alerts().empty());
    env_.runUntilIdle();
    EXPECT_EQ(heard_, (std::vector<std::string>{std::string("paid ") + c.status}));
    EXPECT_FALSE(payment_->hasPendingPayment());
  }
}

TEST_F(StandInScreensTest, APresetAnswersTheNextPaymentAtOnceAndOnlyIt) {
  payment_->setShowsPaymentScreen(true);
  payment_->presetResult(sdk::kPaymentPaid);
  payment_->submitPayment(kStandInOrder, "veloTrix", recordAs("first"));
  EXPECT_FALSE(payment_->isPaymentScreenShown());
  env_.runUntilIdle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"first 9000"}));
  // The next one is the person's again.
  payment_->submitPayment(kStandInOrder, "veloTrix", recordAs("second"));
  EXPECT_TRUE(payment_->isPaymentScreenShown());
  // A script answers the screen on show: it goes, the result is handed back.
  EXPECT_TRUE(payment_->answerPendingPayment(sdk::kPaymentFailed));
  EXPECT_FALSE(payment_->isPaymentScreenShown());
  env_.runUntilIdle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"first 9000", "second 4000"}));
  EXPECT_FALSE(payment_->answerPendingPayment(sdk::kPaymentPaid)) << "nothing waits";
}

// The payment app always says how it went: a code that cannot be read is a failure, not
// the status set for the run.
TEST_F(StandInScreensTest, AHandBackWithoutAReadableCodeIsAFailure) {
  payment_->setResultStatus(sdk::kPaymentPaid);
  for (const char* url : {"veloTrix://safepay/?resultStatus=paid",
                          "veloTrix://safepay/?resultStatus=", "veloTrix://safepay/?resultStatus=99999999999",
                          "veloTrix://safepay/?memo=x", "veloTrix://safepay/"}) {
    SCOPED_TRACE(url);
    heard_.clear();
    payment_->submitPayment(kStandInOrder, "veloTrix", recordAs("paid"));
    payment_->processPaymentResult(url, nullptr);
    env_.runUntilIdle();
    EXPECT_EQ(heard_, (std::vector<std::string>{"paid 4000"}));
  }
}

// The merchant's server is told until it takes the notice, waiting twice as long each
// time; the app hears after the first send.
TEST_F(StandInScreensTest, APaidNoticeIsSentAgainUntilTheMerchantTakesIt) {
  net::test::FakeProductServer merchant;
  merchant.queueReply("/notify", net::test::ScriptedReply::text(500, "text/plain", "busy"));
  merchant.queueReply("/notify", net::test::ScriptedReply::json(base::Value::dictionary({{"status", 0}})));
  merchant.queueReply("/notify", net::test::ScriptedReply::text(200, "text/plain", "success\n"));
  const std::string order =
      std::string(kStandInOrder) + "&notify_url=\"" + merchant.url("/notify?behavior=notify") + "\"&sign=\"abc\"";
  payment_->presetResult(sdk::kPaymentPaid);
  payment_->submitPayment(order, "veloTrix", recordAs("paid"));
  ASSERT_TRUE(env_.runUntil([&] { return !heard_.empty(); }, 10));
  EXPECT_EQ(heard_, (std::vector<std::string>{"paid 9000"}));
  EXPECT_EQ(merchant.requestCount(), 1u);
  // The second send 2 s after the first answer, the third 4 s after the second; then no
  // more. A wait starts at its answer, which comes on real time: the clock stays at each
  // send until its answer is in (a step past the send would start the wait wherever the
  // answer happened to land). Steps of powers of two add up to each moment exactly.
  constexpr double kJustBefore = 0.125;
  const double firstWait = sdk::PaymentNotices::kFirstRetrySeconds;
  env_.fastForwardBy(firstWait - kJustBefore);
  EXPECT_EQ(merchant.requestCount(), 1u);
  env_.fastForwardBy(kJustBefore);
  ASSERT_TRUE(env_.runUntil([&] { return merchant.requestCount() == 2 && !payment_->isNotifying(); }, 10));
  env_.fastForwardBy(2 * firstWait - kJustBefore);
  EXPECT_EQ(merchant.requestCount(), 2u);
  env_.fastForwardBy(kJustBefore);
  ASSERT_TRUE(env_.runUntil([&] { return merchant.requestCount() == 3 && !payment_->isNotifying(); }, 10));
  env_.fastForwardBy(3600);
  env_.runUntilIdle();
  EXPECT_EQ(merchant.requestCount(), 3u);
  EXPECT_EQ(heard_.size(), 1u);
  // One trade number for the payment, the same in every send.
  const auto requests = merchant.requests();
  EXPECT_EQ(requests[0].field("trade_no"), requests[2].field("trade_no"));
}

TEST_F(StandInScreensTest, TradeNumbersDifferAcrossServices) {
  net::test::FakeProductServer merchant;
  merchant.setDefaultReply(net::test::ScriptedReply::text(200, "text/plain", "success"));
  const std::string order = std::string(kStandInOrder) + "&notify_url=\"" + merchant.url("/notify") + "\"";
  // Two services stand for two runs: a restart starts no count afresh.
  for (int run = 0; run < 2; ++run) {
    auto service = sdk::PaymentService::create();
    service->presetResult(sdk::kPaymentPaid);
    service->submitPayment(order, "veloTrix", recordAs("paid"));
    ASSERT_TRUE(env_.runUntil([&] { return heard_.size() == static_cast<size_t>(run + 1); }, 10));
  }
  const auto requests = merchant.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].field("trade_no"), requests[1].field("trade_no"));
  EXPECT_EQ(requests[0].field("trade_no").size(), 26u);
}

TEST_F(StandInScreensTest, TheShareSheetOffersThePlatformsAndTellsTheChoice) {
  sharing_->setShowsScreens(true);
  const std::vector<sdk::SharePlatform> platforms{sdk::kShareWeChatTimeline, sdk::kShareWeChatSession, sdk::kShareSina};
  const struct {
    const char* button;
    std::vector<std::string> heard;
  } cases[] = {{"微信好友", {"chosen wxsession", "finished 200"}},
               {"新浪微博", {"chosen sina", "finished 200"}},
               {"取消", {"finished 5010"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    auto observer = std::make_shared<StandInObserver>();
    sharing_->presentShareSheet("key", "路骁会分享", "", platforms, observer);
    auto sheet = standInShown();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "分享到");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"微信朋友圈", "微信好友", "新浪微博", "取消"}));
    ASSERT_TRUE(pressStandIn(c.button));
    EXPECT_FALSE(sharing_->isShareSheetShown());
    env_.runUntilIdle();
    EXPECT_EQ(observer->heard, c.heard);
  }
  // A sheet ended from code takes its screen with it.
  auto observer = std::make_shared<StandInObserver>();
  sharing_->presentShareSheet("key", "路骁会分享", "", platforms, observer);
  sharing_->dismissShareSheet();
  EXPECT_TRUE(ui::Application::sharedApplication()->alerts().empty());
}

TEST_F(StandInScreensTest, TheAccountsAreFetchedOnceWhenTheFirstAuthorisationIsAboutToShow) {
  sharing_->setShowsScreens(true);
  int asked = 0;
  std::function<void(std::vector<sdk::SocialAccount>)> answer;
  sharing_->setSocialAccountsSource([&](std::function<void(std::vector<sdk::SocialAccount>)> done) {
    ++asked;
    answer = std::move(done);
  });
  std::vector<int> heard;
  auto login = [&] {
    sharing_->platformLogin(sdk::kShareQQ, [&heard](const sdk::ShareResponse& r) { heard.push_back(r.responseCode); });
  };
  login();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(sharing_->isAuthorisationShown()) << "not before the accounts are in";
  answer({{"sandbox-qq-9101", "QQ车友"}});
  ASSERT_TRUE(sharing_->isAuthorisationShown());
  EXPECT_EQ(standInShown()->buttonTitles(), (std::vector<std::string>{"QQ车友（sandbox-qq-9101）", "取消"}));
  ASSERT_TRUE(pressStandIn("QQ车友（sandbox-qq-9101）"));
  env_.runUntilIdle();
  login();  // the accounts are known now
  EXPECT_TRUE(sharing_->isAuthorisationShown());
  EXPECT_TRUE(sharing_->answerAuthorisation(std::nullopt));
  env_.runUntilIdle();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(StandInScreensTest, ASocialLoginShowsTheAccountsAndAnswersTheChoice) {
  sharing_->setShowsScreens(true);
  sharing_->setSocialAccounts({{"sandbox-qq-9101", "QQ车友"}, {"sandbox-wx-9102", "微信车友"}});
  std::vector<std::string> heard;
  auto login = [&](const sdk::SharePlatform& platform) {
    sharing_->platformLogin(platform, [&heard](const sdk::ShareResponse& response) {
      heard.push_back(response.platform + " " + std::to_string(response.responseCode));
    });
  };

  login(sdk::kShareQQ);
  ASSERT_TRUE(sharing_->isAuthorisationShown());
  auto sheet = standInShown();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "QQ 授权登录\n选择登录的帐号");
  EXPECT_EQ(sheet->buttonTitles(),
            (std::vector<std::string>{"QQ车友（sandbox-qq-9101）", "微信车友（sandbox-wx-9102）", "取消"}));
  ASSERT_TRUE(pressStandIn("微信车友（sandbox-wx-9102）"));
  env_.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"qq 200"}));
  EXPECT_EQ(sharing_->account(sdk::kShareQQ), (sdk::SocialAccount{"sandbox-wx-9102", "微信车友"}));

  // 取消 on screen; then a script's answers: an account not offered is a new one.
  login(sdk::kShareSina);
  ASSERT_TRUE(pressStandIn("取消"));
  login(sdk::kShareWeChatSession);
  EXPECT_FALSE(sharing_->answerAuthorisation(std::string()));
  EXPECT_TRUE(sharing_->answerAuthorisation(std::string("new-openid")));
  EXPECT_TRUE(ui::Application::sharedApplication()->alerts().empty());
  EXPECT_FALSE(sharing_->answerAuthorisation(std::nullopt)) << "nothing waits";
  // A second login while one waits gives the first up.
  login(sdk::kShareQQ);
  login(sdk::kShareSina);
  EXPECT_TRUE(sharing_->answerAuthorisation(std::nullopt));
  env_.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"qq 200", "sina 5010", "wxsession 200", "qq 5010", "sina 5010"}));
  EXPECT_EQ(sharing_->account(sdk::kShareWeChatSession), (sdk::SocialAccount{"new-openid", ""}));
  EXPECT_EQ(ui::Application::sharedApplication()->alerts().size(), 0u);
}

// Without its screens (the tests' setting) a login is answered by the preset outcome.
TEST_F(StandInScreensTest, WithoutScreensNothingShows) {
  std::vector<int> codes;
  sharing_->platformLogin(sdk::kShareQQ, [&](const sdk::ShareResponse& r) { codes.push_back(r.responseCode); });
  payment_->submitPayment(kStandInOrder, "veloTrix", recordAs("paid"));
  env_.runUntilIdle();
  EXPECT_EQ(codes, std::vector<int>{sdk::kShareCancelled});
  EXPECT_TRUE(ui::Application::sharedApplication()->alerts().empty());
  EXPECT_TRUE(payment_->hasPendingPayment());
}

}  // namespace
