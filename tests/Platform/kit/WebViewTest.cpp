/*
 * Tests a web view that fetches a page, extracts its title and text and reports each step to a
 * delegate. `Recorder` writes every callback into one log, and `load()` clears that log, starts a
 * request and runs the loop until an ending is logged. Pages come from a local fake server, from
 * files below a temporary resource folder or from a string. Callbacks arrive only while the run
 * loop is turning, so a test has to run it before it reads the log.
 */
#include "Platform/kit/WebView.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using net::test::ScriptedReply;

// Holds cases that a simple search for the title would get wrong: a tag in capitals with an
// attribute, line breaks around the text, entities, and a second title inside a script. The
// expected title is `品牌活动 & 新闻!`, with `&#x21;` read as an exclamation mark. Style, script and the
// comment must not appear in the document text.
const char kNewsPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
  <TITLE lang="zh">
    品牌活动 &amp; 新闻&#x21;
  </TITLE>
  <style>body { color: red; }</style>
  <script>var title = "<title>not this</title>";</script>
</head>
<body><h1>团购季</h1><p>以上杭州报价仅供参考，<b>请以当地实际成交价格为准</b></p><!-- 隐藏 --></body></html>)";

// Turns every callback into a line of text, so one comparison checks both which callbacks came and
// in what order.
class Recorder : public WebViewDelegate {
 public:
  bool shouldStartLoadWithRequest(WebView&, const WebRequest& request, WebViewNavigationType type) override {
    log.push_back(fmt::format("should-start {} {} {}", request.method, request.url, static_cast<int>(type)));
    // The answer decides whether the load goes on; a test sets `allow` to false to refuse it.
    return allow;
  }
  void webViewDidStartLoad(WebView&) override { log.push_back("did-start"); }
  void webViewDidFinishLoad(WebView& web) override {
    // Asks for the title inside the callback, which shows that the new page is already in place
    // when the delegate hears of it.
    log.push_back("did-finish " + web.stringByEvaluatingJavaScriptFromString("document.title"));
  }
  void didFailLoadWithError(WebView&, const base::Error& error) override {
    log.push_back(fmt::format("did-fail {}", error.code));
    lastError = error;
  }
  bool done() const {
    // Looks at the last line only. `rfind(text, 0) == 0` is a test for a prefix, needed because
    // the title or the error code follows.
    return !log.empty() && (log.back().rfind("did-finish", 0) == 0 || log.back().rfind("did-fail", 0) == 0);
  }

  std::vector<std::string> log;
  base::Error lastError;
  bool allow = true;
};

class WebViewTest : public testing::Test {
 protected:
  // The body runs after all members are initialised, so `web_` and `recorder_` can be used
  // although they are declared further down.
  WebViewTest() {
    server_.setReply("/news", ScriptedReply::text(200, "text/html; charset=utf-8", kNewsPage));
    web_->setDelegate(recorder_);
  }
  ~WebViewTest() override { base::Bundle::setResourceRoot({}); }

  // Returns true once the load has ended, whether well or badly; the caller has to look at the log
  // or at `lastError` to know which.
  bool load(WebRequest request) {
    // An ending left from an earlier load would satisfy `done()` at once, before the new load had
    // begun.
    recorder_->log.clear();
    web_->loadRequest(std::move(request));
    return env_.runUntil([&] { return recorder_->done(); }, 20);
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  test::WindowFixture ui_;
  net::test::FakeProductServer server_;
  // Declared before `web_`, whose initialiser passes it on. Tests also ask it how many requests
  // are still pending.
  std::shared_ptr<net::HttpTransport> transport_ = net::HttpTransport::create();
  std::shared_ptr<WebView> web_ = WebView::create(Rect(0, 0, 320, 504), transport_);
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(WebViewTest, TheDelegateHearsEachStepLaterAndTheTitleComesFromThePage) {
  std::string url = server_.url("/news");
  web_->loadRequest(WebRequest::get(url));
  EXPECT_TRUE(recorder_->log.empty());  // nothing inside the call
  EXPECT_TRUE(web_->isLoading());
  ASSERT_TRUE(env_.runUntil([&] { return recorder_->done(); }, 20));

  EXPECT_EQ(recorder_->log,
            (std::vector<std::string>{"should-start GET " + url + " 5", "did-start", "did-finish 品牌活动 & 新闻!"}));
  EXPECT_FALSE(web_->isLoading());
  EXPECT_EQ(server_.request(0).method, "GET");
  // The heading and the paragraph become separate lines, while the bold part stays within its
  // line.
  EXPECT_EQ(web_->documentText(), "团购季\n以上杭州报价仅供参考，请以当地实际成交价格为准");
  EXPECT_NE(test::UiDriver(web_).findByText(web_->documentText()), nullptr);
}

TEST_F(WebViewTest, ScriptsOtherThanTheTitleAreRecordedAndAnswerNothing) {
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "");  // nothing loaded yet
  ASSERT_TRUE(load(WebRequest::get(server_.url("/news"))));
  // Spaces and a semicolon around the query are ignored, and the query is still recognised as the
  // title.
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString(" document.title ; "), "品牌活动 & 新闻!");
  std::string chart = "load([\n  \"2015-05-01\"\n],[\n  \"12.35\"\n]);";
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString(chart), "");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("load([]);"), "");
  // Only the two `load` scripts are listed; neither of the title queries was recorded.
  EXPECT_EQ(web_->evaluatedScripts(), (std::vector<std::string>{chart, "load([]);"}));
}

TEST_F(WebViewTest, APostCarriesItsBodyToTheServer) {
  server_.setReply("/velotrix-web/commons/pay/Group.quenx",
                   ScriptedReply::text(200, "text/html", "<title>团购</title>"));
  std::string url = server_.url("/velotrix-web/commons/pay/Group.quenx?id=7");
  // The query stays in the URL and the form goes into the body, so the server must see `id=7`
  // apart from the posted text, with the Chinese characters unchanged.
  ASSERT_TRUE(load(WebRequest::post(url, "productid=12&城市=杭州")));
  EXPECT_EQ(recorder_->log.back(), "did-finish 团购");
  ASSERT_EQ(server_.requestCount(), 1u);
  auto request = server_.request(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.query, "id=7");
  EXPECT_EQ(request.body, "productid=12&城市=杭州");
  // Only the start is compared, so a parameter such as a character set may follow.
  EXPECT_EQ(request.contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
}

TEST_F(WebViewTest, APageThatCannotBeFetchedFailsAndThePreviousPageStays) {
  ASSERT_TRUE(load(WebRequest::get(server_.url("/news"))));
  server_.setReply("/broken", ScriptedReply::text(500, "text/html", "<title>Internal Server Error</title>"));
  ASSERT_TRUE(load(WebRequest::get(server_.url("/broken"))));
  // A reply with status 500 is a failure even though it carries a readable page; the title of that
  // page is not taken over.
  EXPECT_EQ(recorder_->log.back(), fmt::format("did-fail {}", static_cast<int>(net::kReplyBadStatus)));
  // The load had started before the status was known, so there is one start and then the failure.
  EXPECT_EQ(std::count(recorder_->log.begin(), recorder_->log.end(), "did-start"), 1);
  EXPECT_EQ(web_->documentTitle(), "品牌活动 & 新闻!");

  net::test::RefusingPort refusing;
  ASSERT_TRUE(load(WebRequest::get(refusing.url("/news"))));
  EXPECT_EQ(recorder_->lastError.code, net::kTransferCannotConnect);
  // This scheme cannot be loaded as a page, and the refusal is reported through the same failure
  // callback as a network error.
  ASSERT_TRUE(load(WebRequest::get("mailto:service@velotrix.cn")));
  EXPECT_EQ(recorder_->lastError.code, WebView::kUnsupportedUrl);
}

TEST_F(WebViewTest, FileUrlsLoadOnlyFromTheResources) {
  auto resources = home_.dir() / "Resources";
  ASSERT_TRUE(base::Files::writeAtomically(resources / "chart pages" / "line.html",
                                           "<html><head><title>line</title></head><body>chart</body></html>")
                  .ok());
  // Lies one level above the resource folder, so it exists and only the rule about the folder can
  // keep it from loading.
  ASSERT_TRUE(base::Files::writeAtomically(home_.dir() / "secret.html", "<title>secret</title>").ok());
  base::Bundle::setResourceRoot(resources);

  ASSERT_TRUE(load(WebRequest::get(WebRequest::fileUrl(resources / "chart pages" / "line.html"))));
  EXPECT_EQ(recorder_->log.back(), "did-finish line");

  struct Case {
    std::string url;
    int code;
  };
  // The path is judged after `..` is resolved and `%2E%2E` is decoded, so both spellings count as
  // outside. A folder inside the resources is treated like a missing file. In the last row
  // `relative` takes the place of a host name, so the URL names no local file.
  const Case cases[] = {
      {WebRequest::fileUrl(home_.dir() / "secret.html"), WebView::kFileOutsideResources},
      {WebRequest::fileUrl(resources / ".." / "secret.html"), WebView::kFileOutsideResources},
      {"file://" + resources.string() + "/%2E%2E/secret.html", WebView::kFileOutsideResources},
      {WebRequest::fileUrl(resources / "missing.html"), WebView::kFileNotFound},
      {WebRequest::fileUrl(resources / "chart pages"), WebView::kFileNotFound},
      {"file://relative/line.html", WebView::kUnsupportedUrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_TRUE(load(WebRequest::get(c.url)));
    EXPECT_EQ(recorder_->lastError.code, c.code) << recorder_->lastError.text;
    // A failed load leaves the page from before in place, in every row.
    EXPECT_EQ(web_->documentTitle(), "line");
  }
}

TEST_F(WebViewTest, ARefusedStartLoadsNothingAndANewLoadReplacesOneInProgress) {
  recorder_->allow = false;
  web_->loadRequest(WebRequest::get(server_.url("/news")));
  // A refused load never logs an ending, so `load()` would wait until its time ran out; the loop
  // is simply drained here. The one line is the question to the delegate.
  env_.runUntilIdle();
  EXPECT_EQ(recorder_->log.size(), 1u);
  EXPECT_FALSE(web_->isLoading());
  EXPECT_EQ(server_.requestCount(), 0u);

  recorder_->allow = true;
  recorder_->log.clear();
  // The server accepts the request but keeps the reply back until `releaseAll()`.
  server_.setReply("/slow", ScriptedReply::held(ScriptedReply::text(200, "text/html", "<title>slow</title>")));
  web_->loadRequest(WebRequest::get(server_.url("/slow")));
  // Waiting for the held request makes sure that the first load is really on its way when the
  // second replaces it.
  ASSERT_TRUE(env_.runUntil([&] { return server_.heldRequests().size() == 1; }, 20));
  ASSERT_TRUE(load(WebRequest::get(server_.url("/news"))));
  server_.releaseAll();
  ASSERT_TRUE(env_.runUntil([&] { return transport_->pendingCount() == 0; }, 20));  // the stale reply is in
  env_.runUntilIdle();
  EXPECT_EQ(recorder_->log.back(), "did-finish 品牌活动 & 新闻!");
  // `load()` cleared the log, so one finish means the second page alone; the late reply must not
  // add another or replace the page.
  EXPECT_EQ(std::count_if(recorder_->log.begin(), recorder_->log.end(),
                          [](const std::string& line) { return line.rfind("did-finish", 0) == 0; }),
            1);
}

TEST_F(WebViewTest, ChartSettingsAndALookAtThePage) {
  web_->setScalesPageToFit(true);
  web_->scrollView()->setScrollEnabled(false);
  web_->setBackgroundColor(Color::clear());
  EXPECT_TRUE(web_->scalesPageToFit());
  EXPECT_FALSE(web_->scrollView()->isScrollEnabled());
  web_->loadHTMLString(kNewsPage);
  env_.runUntilIdle();
  EXPECT_EQ(recorder_->log.back(), "did-finish 品牌活动 & 新闻!");
  recorder_->log.clear();
  // The page came from a string, so reloading has to use that text again. The request count below
  // shows that the server was not asked.
  web_->reload();
  env_.runUntilIdle();
  EXPECT_EQ(recorder_->log.back(), "did-finish 品牌活动 & 新闻!");
  EXPECT_EQ(server_.requestCount(), 0u);
  ui_.root->view()->addSubview(web_);
  EXPECT_TRUE(Renderer::writePng(*web_, test::screenshotPath("kit-web-view.png")));
}

}  // namespace
}  // namespace ui
