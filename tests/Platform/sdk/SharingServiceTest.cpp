#include "Platform/sdk/SharingService.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

/// Writes down the sheet's events; may change the data when a platform is chosen.
class SheetObserver : public sdk::ShareSheetObserver {
 public:
  // The platform is noted before the hook runs, so the order in `heard` holds whatever the hook
  // does. `data` is a reference, so what the hook writes there ends up in the recorded share.
  void onSharePlatformChosen(const sdk::SharePlatform& platform, sdk::ShareData& data) override {
    heard.push_back("chosen " + platform);
    if (onChosen) { onChosen(platform, data); }
  }
  void onShareFinished(const sdk::ShareResponse& response) override {
    heard.push_back("finished " + std::to_string(response.responseCode));
  }
  // Left empty by most observers here; calling an empty std::function would throw, hence the check
  // before the call.
  std::function<void(const sdk::SharePlatform&, sdk::ShareData&)> onChosen;
  std::vector<std::string> heard;
};

class SharingServiceTest : public testing::Test {
 protected:
  // Declared before the service, so it is destroyed after it: members go in reverse order.
  base::test::TaskEnvironment env_;
  std::shared_ptr<sdk::SharingService> sharing_ = sdk::SharingService::create();
  // QQ is left out on purpose, so that a choice can be refused as not offered.
  std::vector<sdk::SharePlatform> sheetPlatforms_{sdk::kShareWeChatTimeline, sdk::kShareWeChatSession, sdk::kShareSina};
};

TEST_F(SharingServiceTest, SheetTellsTheChoiceWithChangeableDataThenTheEnd) {
  auto observer = std::make_shared<SheetObserver>();
  // Runs only once the queue is run, after the choice has been accepted. It changes both the
  // sheet's data and the service's own content; both changes appear in shares()[0], so the share
  // is recorded after the observer was told.
  observer->onChosen = [&](const sdk::SharePlatform&, sdk::ShareData& data) {
    data.text = "路骁会分享http://x/page&type=1";
    sharing_->shareContent().weChatTimeline.url = "http://x/page&type=1";
  };
  sharing_->presentShareSheet("key", "路骁会分享", "", sheetPlatforms_, observer);
  EXPECT_TRUE(sharing_->isShareSheetShown());
  // A refused choice leaves the sheet open, which is why the next one can still succeed.
  EXPECT_FALSE(sharing_->chooseSharePlatform(sdk::kShareQQ, sdk::kShareSuccess)) << "not offered";
  EXPECT_TRUE(sharing_->chooseSharePlatform(sdk::kShareWeChatTimeline, sdk::kShareSuccess));
  EXPECT_FALSE(sharing_->isShareSheetShown());
  // Sina was on offer, so this refusal comes from the sheet being answered already, not from the
  // platform.
  EXPECT_FALSE(sharing_->chooseSharePlatform(sdk::kShareSina, sdk::kShareSuccess)) << "one choice per sheet";
  EXPECT_TRUE(observer->heard.empty());

  env_.runUntilIdle();
  EXPECT_EQ(observer->heard, (std::vector<std::string>{"chosen wxtimeline", "finished 200"}));
  ASSERT_EQ(sharing_->shares().size(), 1u);
  EXPECT_EQ(sharing_->shares()[0].data.text, "路骁会分享http://x/page&type=1");
  EXPECT_EQ(sharing_->shares()[0].content.weChatTimeline.url, "http://x/page&type=1");

  // A dismissed sheet, and one replaced by the next, each finish once, cancelled.
  auto dismissed = std::make_shared<SheetObserver>();
  auto replaced = std::make_shared<SheetObserver>();
  sharing_->presentShareSheet("key", "a", "", sheetPlatforms_, dismissed);
  sharing_->dismissShareSheet();
  sharing_->presentShareSheet("key", "b", "", sheetPlatforms_, replaced);
  // Set while "b" is already open, so it does not answer that sheet. It answers "c", presented
  // next: "chosen sina", then the failure code 5050. Presenting "c" is also what ends "b" with
  // 5010.
  sharing_->setShareSheetOutcome(sdk::kShareSina, sdk::kShareFailed);
  auto automatic = std::make_shared<SheetObserver>();
  sharing_->presentShareSheet("key", "c", "", sheetPlatforms_, automatic);
  env_.runUntilIdle();
  EXPECT_EQ(dismissed->heard, (std::vector<std::string>{"finished 5010"}));
  EXPECT_EQ(replaced->heard, (std::vector<std::string>{"finished 5010"}));
  EXPECT_EQ(automatic->heard, (std::vector<std::string>{"chosen sina", "finished 5050"}));
}

TEST_F(SharingServiceTest, PlatformLoginKeepsTheAccountBeforeItsCompletionRuns) {
  // Only QQ gets an outcome and an account; the WeChat session keeps the default, a cancelled
  // login (5010) that stores no account.
  sharing_->setLoginOutcome(sdk::kShareQQ, sdk::kShareSuccess, {"openid-1", "小明"});
  std::vector<std::string> heard;
  for (const auto& platform : {sdk::kShareQQ, sdk::kShareWeChatSession}) {
    // `platform` is captured by value because the completion runs after the loop, when the list it
    // refers to is gone.
    sharing_->platformLogin(platform, [&, platform](const sdk::ShareResponse& response) {
      // Read inside the completion, so an account stored only afterwards would show as "none".
      auto account = sharing_->account(platform);
      heard.push_back(platform + " " + std::to_string(response.responseCode) + " " +
                      (account ? account->userId + "/" + account->userName : "none"));
    });
  }
  EXPECT_TRUE(heard.empty());
  env_.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"qq 200 openid-1/小明", "wxsession 5010 none"}));
}

TEST_F(SharingServiceTest, PostsAnswerWithTheChosenCodeAndReturningUrlsAreRecognised) {
  // The three identifiers set here are what the returning addresses further down are matched
  // against.
  sharing_->setShareAppKey("0123456789abcdef01234567");
  sharing_->configureWeChatShare("wx0123456789abcdef", "secret", "");
  sharing_->configureQQShare("100424468", "qqkey", "http://maker.example");
  sharing_->shareContent().weChatTimeline = {"路骁会分享", "http://x/talk"};
  sharing_->setPostOutcome(sdk::kShareSuccess);
  int calls = 0;
  sharing_->postToPlatforms({sdk::kShareWeChatTimeline}, "", "", [&](const sdk::ShareResponse& response) {
    ++calls;
    EXPECT_EQ(response.responseCode, sdk::kShareSuccess);
    EXPECT_EQ(response.platform, sdk::kShareWeChatTimeline);
  });
  EXPECT_EQ(calls, 0);
  env_.runUntilIdle();
  EXPECT_EQ(calls, 1);
  // The title comes from shareContent(), since the post itself was given empty strings.
  EXPECT_EQ(sharing_->shares().back().content.weChatTimeline.title, "路骁会分享");

  // The WeChat id is a scheme as it stands, the QQ id follows "tencent" and the share key follows
  // "wb". The payment scheme and an empty address are refused, yet they count as calls too: three
  // handled and two refused make five.
  for (auto [url, handled] : std::vector<std::pair<std::string, bool>>{{"wx0123456789abcdef://oauth?code=1", true},
                                                                       {"tencent100424468://qzapp", true},
                                                                       {"wb0123456789abcdef01234567://response", true},
                                                                       {"veloTrix://safepay/", false},
                                                                       {"", false}}) {
    EXPECT_EQ(sharing_->handleShareURL(url), handled) << url;
  }
  EXPECT_EQ(sharing_->calls().count("handleShareURL"), 5u);
}

}  // namespace
