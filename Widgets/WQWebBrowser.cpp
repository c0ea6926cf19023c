/*
 * Shows one web page as a screen, driven by a dictionary taken at creation. Loading the view
 * builds the web view and starts the request; the web view then calls back to set the title or
 * report a failure. The share button opens the share sheet, which calls back for the content to
 * send and for the outcome. The dictionary is the state these steps share, and it is not changed
 * after creation.
 */
#include "Widgets/WQWebBrowser.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/DataUtils.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"

namespace {

// The status bar and the navigation bar above the page.
constexpr double kBrowserBarsHeight = 64;

// A missing value becomes an empty string and text passes unchanged. Other kinds go through
// description(), so a post body that is not text still yields something to send.
std::string urlText(const base::Value& value) {
  if (value.isMissing()) { return {}; }
  return value.isText() ? value.text() : value.description();
}

}  // namespace

std::shared_ptr<WQWebBrowser> WQWebBrowser::create(const base::Value& infor) {
  // The constructor is private, which rules out std::make_shared.
  auto screen = std::shared_ptr<WQWebBrowser>(new WQWebBrowser);
  // Anything but a dictionary becomes an empty one, so later lookups and contains() calls run on a
  // dictionary whatever was passed.
  screen->information_ = base::Value(infor.isDictionary() ? infor.entries() : base::Value::Dictionary{});
  return screen;
}

std::string WQWebBrowser::sharedLink() const {
  return information_["weburl"].description() + "&type=1";
}

void WQWebBrowser::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

void WQWebBrowser::UIInit() {
  auto me = std::static_pointer_cast<WQWebBrowser>(self());
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  // A 320 × 568 screen gives a 320 × 504 page.
  mainWeb_ = ui::WebView::create(ui::Rect(0, 0, screen.width(), screen.height() - kBrowserBarsHeight));
  // Set before loadRequest(), so the first load already has its delegate.
  mainWeb_->setDelegate(me);

  ui::WebRequest request = ui::WebRequest::get(urlText(information_["weburl"]));
  if (information_.contains("webPostInfo")) {
    request.method = "POST";
    request.body = urlText(information_["webPostInfo"]);
  }
  view()->addSubview(mainWeb_);
  mainWeb_->loadRequest(std::move(request));

  if (information_.contains("needShare")) {
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::create(
        kShareTitle, ui::BarButtonItemStyle::plain, ui::makeTargetAction(me, "clickShare", &WQWebBrowser::clickShare)));
  }
}

void WQWebBrowser::webViewDidFinishLoad(ui::WebView& webView) {
  // Returning here also keeps a page with a caller's title from filling firstWebTitle().
  if (information_.contains("webtitle")) { return; }
  setTitle(webView.stringByEvaluatingJavaScriptFromString("document.title"));
  // Written only while the stored title is empty; an untitled page leaves the slot open for the
  // next one.
  if (DataUtils::firstWebTitle().empty() && !title().empty()) { DataUtils::setFirstWebTitle(title()); }
}

void WQWebBrowser::didFailLoadWithError(ui::WebView& webView, const base::Error& error) {
  (void)webView;
  (void)error;
  // Online, the page's own failure is all the user sees.
  if (!DataUtils::isNetworkReachable()) { AlertUtils::showToastWithMessage("网络异常，请检查网络状况", view()); }
}

void WQWebBrowser::clickShare() {
  auto me = std::static_pointer_cast<WQWebBrowser>(self());
  APPManager::shareManager()->sharingService()->presentShareSheet(
      APPManager::kShareAppKey, kShareText, /*image=*/"",
      {sdk::kShareWeChatTimeline, sdk::kShareWeChatSession, sdk::kShareSina}, me);
}

// WeChat targets get their link through the service's own share content and leave data untouched;
// other platforms get text and link joined in data.
void WQWebBrowser::onSharePlatformChosen(const sdk::SharePlatform& platform, sdk::ShareData& data) {
  auto& content = APPManager::shareManager()->sharingService()->shareContent();
  if (platform == sdk::kShareWeChatTimeline || platform == sdk::kShareWeChatSession) {
    // The application delegate reads this when WeChat hands a URL back.
    ComData::handoffs().weChat = ComData::Handoffs::WeChat::share;
    // Both this and content are references: with a copy, the link would never reach the service.
    auto& link = platform == sdk::kShareWeChatTimeline ? content.weChatTimeline : content.weChatSession;
    link.url = sharedLink();
  } else {
    data.text = std::string(kShareText) + sharedLink();
  }
}

void WQWebBrowser::onShareFinished(const sdk::ShareResponse& response) {
  // Other response codes, such as a failed share, pass without a message.
  if (response.responseCode == sdk::kShareSuccess) { AlertUtils::showToastWithMessage("分享成功", view()); }
}

void WQWebBrowser::leftBarBtPressed(const std::shared_ptr<base::Object>& sender) {
  (void)sender;
  pop();
}

void WQWebBrowser::rightBarBtPressed(const std::shared_ptr<base::Object>& sender) {
  (void)sender;
  pop();
}

void WQWebBrowser::pop() {
  // Without a navigation controller this does nothing.
  if (auto navigation = navigationController()) { navigation->popViewControllerAnimated(true); }
}
