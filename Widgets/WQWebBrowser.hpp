#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/WebView.hpp"
#include "Platform/sdk/SharingService.hpp"

#include <memory>
#include <string>

/// The in-app web page. The caller describes it in a dictionary (WQWebBrowserInfo):
/// - "weburl": the page's address, loaded with a GET, and the base of the shared link;
/// - "webPostInfo" (present: any value): the load is a POST with its text as the body;
/// - "needShare" (present: any value, NO included): a "分享　" button on the right of the
///   navigation bar opens the share sheet;
/// - "webtitle" (present): the caller's title stays, else each finished load takes the
///   page's "document.title" as the screen's title.
/// The first non-empty title the app sees is kept as DataUtils::firstWebTitle() until
/// someone clears it. A load that fails while the last
/// reachability report says offline shows the toast "网络异常，请检查网络状况"; online,
/// nothing. Sharing offers WeChat moments, WeChat chats and Weibo with the page's
/// address followed by "&type=1" (nothing else changed); a WeChat choice leaves
/// ComData::handoffs().weChat = share for the WeChat hand-back. Main thread only.
class WQWebBrowser : public BaseController, public ui::WebViewDelegate, public sdk::ShareSheetObserver {
 public:
  static constexpr const char* kShareText = "路骁会分享";
  static constexpr const char* kShareTitle = "分享　";  // with an ideographic space

  // A missing or non-dictionary `infor` gives an empty page description.
  static std::shared_ptr<WQWebBrowser> create(const base::Value& infor = {});

  static constexpr base::ClassInfo kClass{"WQWebBrowser", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // A copy of the caller's dictionary (its entries shared, as a mutable copy's are).
  const base::Value& information() const { return information_; }
  // Null until the view is loaded.
  const std::shared_ptr<ui::WebView>& mainWeb() const { return mainWeb_; }
  // The link shared to every platform: "weburl" with "&type=1" appended.
  std::string sharedLink() const;

  void viewDidLoad() override;
  // Makes the web view (the space under the status and navigation bars), starts the
  // load and adds the share button when asked to.
  void UIInit();
  void clickShare();
  // Both pop the screen, animated; nothing is wired to them.
  void leftBarBtPressed(const std::shared_ptr<base::Object>& sender);
  void rightBarBtPressed(const std::shared_ptr<base::Object>& sender);

  void webViewDidFinishLoad(ui::WebView& webView) override;
  void didFailLoadWithError(ui::WebView& webView, const base::Error& error) override;
  void onSharePlatformChosen(const sdk::SharePlatform& platform, sdk::ShareData& data) override;
  void onShareFinished(const sdk::ShareResponse& response) override;

 private:
  WQWebBrowser() = default;

  void pop();

  base::Value information_;
  std::shared_ptr<ui::WebView> mainWeb_;
};
