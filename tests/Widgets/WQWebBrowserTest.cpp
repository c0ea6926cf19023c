/*
 * Checks a web page screen that is described by a dictionary: the address, an optional body to
 * post, an optional title and whether to offer sharing. The pages come from a fake server over
 * real HTTP, so the tests can look at the request that was sent as well as at the title, toast and
 * share button that result. open() launches a new app window, pushes the screen and waits for its
 * load to end. Sharing, network state and the first web title live in shared objects, which the
 * fixture resets before and after each test and which some tests also clear between cases.
 */
#include "Widgets/WQWebBrowser.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/DataUtils.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/AlertUtils.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"
#include "tests/support/FakeProductServer.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace widgets::test {
namespace {

using base::Value;
using net::test::ScriptedReply;

// The title element is what the screen picks up as its own title; the body does not matter to the
// tests.
std::string page(const std::string& title) {
  return "<html><head><title>" + title + "</title></head><body><p>团购季</p></body></html>";
}

/// The browser pushed over a first screen, loading from the fake server over real HTTP.
class WQWebBrowserTest : public WidgetsTest {
 protected:
  WQWebBrowserTest() {
    APPManager::resetForTesting();
    ComData::resetForTesting();
    DataUtils::resetForTesting();
    // The kit's default transport is replaced by one that does real HTTP, so the web view's
    // requests reach the local server. The destructor sets it back to null, as it would otherwise
    // stay for later tests.
    ui::kit::setDefaultTransportForTesting(net::HttpTransport::create());
    server_.setReply("/activity", ScriptedReply::text(200, "text/html; charset=utf-8", page("春季团购")));
    server_.setReply("/news", ScriptedReply::text(200, "text/html; charset=utf-8", page("品牌资讯")));
    server_.setReply("/gone", ScriptedReply::text(404, "text/html", "<html></html>"));
    // Online is the normal state for these tests, so a failed load stays quiet unless a test
    // switches it off.
    setOnline(true);
  }
  ~WQWebBrowserTest() override {
    ui::kit::setDefaultTransportForTesting(nullptr);
    APPManager::resetForTesting();
    ComData::resetForTesting();
    DataUtils::resetForTesting();
  }

  static void setOnline(bool online) { DataUtils::setNetworkStatus(online); }

  // Pushes a browser for `info` and waits for its first load to end.
  std::shared_ptr<WQWebBrowser> open(const Value& info) {
    auto first = TestScreen::create("首页");
    navigation_ = ui::NavigationController::create(first);
    delegate_ = launchWith(navigation_);
    auto browser = WQWebBrowser::create(info);
    navigation_->pushViewController(browser, /*animated=*/false);
    // The web view is loading by the time of this call, and a load that fails also counts as
    // ended, so this works for the missing page too.
    EXPECT_TRUE(settle(browser));
    return browser;
  }

  bool settle(const std::shared_ptr<WQWebBrowser>& browser) {
    // mainWeb() is checked first because it may still be null before the screen's view is built.
    return env_.runUntil([&] { return browser->mainWeb() && !browser->mainWeb()->isLoading(); }, 20);
  }

  std::shared_ptr<ui::View> findText(const std::string& text) {
    return ui::test::UiDriver(delegate_->window()).findByText(text);
  }

  static sdk::SharingService& sharing() { return *APPManager::shareManager()->sharingService(); }

  net::test::FakeProductServer server_;
  std::shared_ptr<ui::NavigationController> navigation_;
  std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(WQWebBrowserTest, LoadsWithAGetAndTakesThePagesTitle) {
  auto browser = open(Value::dictionary({{"weburl", server_.url("/activity?id=12")}}));
  ASSERT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(server_.request(0).method, "GET");
  EXPECT_EQ(server_.request(0).path, "/activity");
  EXPECT_EQ(server_.request(0).query, "id=12");
  EXPECT_EQ(browser->title(), "春季团购");
  // The first web title is stored apart from the screen's own title. It is filled by the first
  // page and not replaced when the user moves on, as the second load below shows.
  EXPECT_EQ(DataUtils::firstWebTitle(), "春季团购");
  EXPECT_EQ(browser->mainWeb()->frame(), ui::Rect(0, 0, 320, 504));
  EXPECT_EQ(browser->mainWeb()->superview(), browser->view());
  // The description has no needShare key, so there is no button.
  EXPECT_FALSE(browser->navigationItem()->rightBarButtonItem());

  // The title follows the page the user moves to; the first web title stays.
  browser->mainWeb()->loadRequest(ui::WebRequest::get(server_.url("/news")));
  ASSERT_TRUE(settle(browser));
  EXPECT_EQ(browser->title(), "品牌资讯");
  EXPECT_EQ(DataUtils::firstWebTitle(), "春季团购");
}

TEST_F(WQWebBrowserTest, PostsTheGivenTextAsTheBody) {
  // Holds non-ASCII text, separators and a space, so that any escaping or splitting of the body on
  // the way would show up.
  const std::string body = "orderid=88&note=尽快&a=b c";
  open(Value::dictionary({{"weburl", server_.url("/activity")}, {"webPostInfo", body}}));
  ASSERT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(server_.request(0).method, "POST");
  EXPECT_EQ(server_.request(0).body, body);
}

TEST_F(WQWebBrowserTest, ACallersTitleStaysAndLeavesWebflagAlone) {
  auto screen =
      WQWebBrowser::create(Value::dictionary({{"weburl", server_.url("/activity")}, {"webtitle", "活动详情"}}));
  // Set on the screen before it is shown, so there is already a title when the page's own arrives,
  // and that one must not replace it.
  screen->setTitle("活动详情");
  navigation_ = ui::NavigationController::create(screen);
  delegate_ = launchWith(navigation_);
  ASSERT_TRUE(settle(screen));
  EXPECT_EQ(screen->title(), "活动详情");
  EXPECT_TRUE(DataUtils::firstWebTitle().empty());
}

TEST_F(WQWebBrowserTest, WebflagIsFilledOnlyWhenEmpty) {
  struct Case {
    std::string before;
    std::string after;
  };
  // An empty value takes the page's title, while one that is already there is kept.
  const Case cases[] = {{"", "春季团购"}, {"旧标题", "旧标题"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    DataUtils::setFirstWebTitle(c.before);
    open(Value::dictionary({{"weburl", server_.url("/activity")}}));
    EXPECT_EQ(DataUtils::firstWebTitle(), c.after);
    // Clears the stored title for the next case and for the page without a title below, which must
    // find it empty.
    DataUtils::setFirstWebTitle("");
  }

  // A page without a title stores nothing.
  server_.setReply("/blank", ScriptedReply::text(200, "text/html", "<html><body>空</body></html>"));
  auto browser = open(Value::dictionary({{"weburl", server_.url("/blank")}}));
  EXPECT_EQ(browser->title(), "");
  EXPECT_TRUE(DataUtils::firstWebTitle().empty());
}

TEST_F(WQWebBrowserTest, AFailedLoadShowsTheNetworkToastOnlyWhileOffline) {
  open(Value::dictionary({{"weburl", server_.url("/gone")}}));
  // A 404 while online is a failed load too, but it says nothing about the network, so no toast
  // appears.
  EXPECT_FALSE(findText("网络异常，请检查网络状况"));

  // Only the app's own network flag changes. The server still answers with 404, so it is the flag
  // that decides about the toast.
  setOnline(false);
  auto browser = open(Value::dictionary({{"weburl", server_.url("/gone")}}));
  EXPECT_TRUE(findText("网络异常，请检查网络状况"));
  // One second more than the toast's time, so that it is gone for certain.
  env_.fastForwardBy(AlertUtils::kToastSeconds + 1);
  EXPECT_FALSE(findText("网络异常，请检查网络状况"));
}

TEST_F(WQWebBrowserTest, TheShareButtonShowsWhenAskedForWhateverTheValue) {
  // The value is false on purpose: the button depends on whether the key is there and not on what
  // it holds, so a caller who wants no button has to leave the key out.
  auto browser = open(Value::dictionary({{"weburl", server_.url("/activity")}, {"needShare", false}}));
  auto item = browser->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(item);
  // The title ends in a full-width space, which is part of the expected text.
  EXPECT_EQ(item->title(), "分享　");
  EXPECT_EQ(item->style(), ui::BarButtonItemStyle::plain);

  item->press();
  ASSERT_TRUE(sharing().isShareSheetShown());
  Value args = sharing().calls().lastArguments("presentShareSheet");
  EXPECT_EQ(args["appKey"], Value(APPManager::kShareAppKey));
  EXPECT_EQ(args["text"], Value("路骁会分享"));
  EXPECT_EQ(args["hasImage"], Value(false));
  EXPECT_EQ(args["platforms"], Value::array({"wxtimeline", "wxsession", "sina"}));
}

TEST_F(WQWebBrowserTest, ChoosingWeChatMarksTheHandBackAndSharesTheLinkWithTypeOne) {
  struct Case {
    sdk::SharePlatform platform;
    bool timeline;
  };
  const Case cases[] = {{sdk::kShareWeChatTimeline, true}, {sdk::kShareWeChatSession, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    // Both the mark and the shared content outlive a case, so without this reset the second case
    // could pass on what the first left behind.
    ComData::handoffs().weChat = ComData::Handoffs::WeChat::none;
    sharing().shareContent() = {};
    auto browser = open(Value::dictionary({{"weburl", server_.url("/activity?id=7")}, {"needShare", true}}));
    browser->clickShare();
    ASSERT_TRUE(sharing().chooseSharePlatform(c.platform, sdk::kShareSuccess));
    env_.runUntilIdle();
    EXPECT_EQ(ComData::handoffs().weChat, ComData::Handoffs::WeChat::share);
    // The address already has a query, so type is added as one more parameter: "/activity?id=7"
    // becomes "/activity?id=7&type=1".
    const std::string link = server_.url("/activity?id=7") + "&type=1";
    const auto& content = sharing().shareContent();
    // Only the chosen WeChat target gets the link, and the other one stays empty.
    EXPECT_EQ(content.weChatTimeline.url, c.timeline ? link : "");
    EXPECT_EQ(content.weChatSession.url, c.timeline ? "" : link);
    EXPECT_TRUE(findText("分享成功"));
  }
}

// A long page title stays between the back button and 分享, cut short rather than under it.
TEST_F(WQWebBrowserTest, ALongTitleStaysClearOfTheShareButton) {
  server_.setReply("/long", ScriptedReply::text(200, "text/html; charset=utf-8",
                                                page("2026春季购车节全城经销商联合团购火热进行中")));
  auto browser = open(Value::dictionary({{"weburl", server_.url("/long")}, {"needShare", true}}));
  auto bar = navigation_->navigationBar();
  // Brings the bar's frames up to date before they are read; they could still be those from before
  // the title arrived.
  bar->layoutIfNeeded();
  ASSERT_TRUE(bar->titleLabel());
  ASSERT_EQ(bar->rightItemViews().size(), 1u);
  const ui::Rect title = bar->titleLabel()->frame();
  const ui::Rect share = bar->rightItemViews()[0]->frame();
  // The label keeps the full text, so the shortening happens only when it is drawn.
  EXPECT_EQ(bar->titleLabel()->text(), "2026春季购车节全城经销商联合团购火热进行中");
  EXPECT_LE(title.maxX(), share.minX());
  if (bar->backButton()) { EXPECT_GE(title.minX(), bar->backButton()->frame().maxX()); }
  // The text's full width on one line. The drawn part cannot be wider than the label, so the
  // smaller of the two tells where the visible text ends if it starts at the label's left edge.
  const double drawn = ui::TextLayout::singleLineSize(bar->titleLabel()->text(), bar->titleLabel()->font()).width;
  EXPECT_LE(std::min(drawn, title.width()) + title.minX(), share.minX());
  // The folder has to exist before the picture is written into it, and making it again does no
  // harm.
  std::filesystem::create_directories("screenshots");
  EXPECT_TRUE(ui::test::writePicture(*delegate_->window(), "screenshots/widgets-web-page-long-title.png"));
}

TEST_F(WQWebBrowserTest, ChoosingWeiboPutsTheLinkInTheTextAndMarksNothing) {
  // No question mark is added to an address without a query.
  auto browser = open(Value::dictionary({{"weburl", server_.url("/activity")}, {"needShare", true}}));
  // The link is built by adding "&type=1" to the end of the address as it is, even where there is
  // no query to extend.
  EXPECT_EQ(browser->sharedLink(), server_.url("/activity") + "&type=1");
  browser->clickShare();
  // The share is made to fail, which also shows that the text and link are handed over before the
  // result is known.
  ASSERT_TRUE(sharing().chooseSharePlatform(sdk::kShareSina, sdk::kShareFailed));
  env_.runUntilIdle();
  ASSERT_EQ(sharing().shares().size(), 1u);
  // For this platform the link goes straight after the share text, with no space between them.
  EXPECT_EQ(sharing().shares()[0].data.text, "路骁会分享" + server_.url("/activity") + "&type=1");
  EXPECT_EQ(ComData::handoffs().weChat, ComData::Handoffs::WeChat::none);
  EXPECT_FALSE(findText("分享成功"));  // a share that did not end with 200
}

TEST_F(WQWebBrowserTest, WithoutADescriptionThePageIsEmptyAndTheBarButtonsPop) {
  auto browser = WQWebBrowser::create();
  // Without an argument the description is an empty dictionary and not null, so looking up a key
  // in it still works.
  EXPECT_TRUE(browser->information().isDictionary());
  EXPECT_EQ(browser->information().size(), 0u);

  // The caller's dictionary is copied: later changes to it do not reach the screen.
  Value info = Value::dictionary({{"weburl", server_.url("/activity")}});
  auto copy = WQWebBrowser::create(info);
  info.set("needShare", true);
  EXPECT_FALSE(copy->information().contains("needShare"));

  auto shown = open(Value::dictionary({{"weburl", server_.url("/activity")}}));
  // The sender is not needed, so null will do. The screen was pushed over a first one, and after
  // the pop only that one is left.
  shown->leftBarBtPressed(nullptr);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  // The push in open() was not animated, so the true here can only come from the pop.
  EXPECT_TRUE(navigation_->lastTransitionAnimated());
}

}  // namespace
}  // namespace widgets::test
