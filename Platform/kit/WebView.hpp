#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/ui/View.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {
class Transport;
}

namespace ui {

class Label;
class ScrollView;
class WebScriptCanvas;
class WebView;

/// What a web view loads: a GET unless told otherwise (a POST sends the body as a form
/// unless a content type is given).
struct WebRequest {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  static WebRequest get(std::string url);
  static WebRequest post(std::string url, std::string body);
  // "file://" and the path, percent-escaped where needed.
  static std::string fileUrl(const std::filesystem::path& path);
};

// Why a load starts; numbered as the original's.
enum class WebViewNavigationType {
  linkClicked = 0,
  formSubmitted = 1,
  backForward = 2,
  reload = 3,
  formResubmitted = 4,
  other = 5
};

/// What a web view tells its delegate; all optional. Every call comes from the run
/// loop, never inside loadRequest.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // False stops the load before it starts (no further calls for it).
  virtual bool shouldStartLoadWithRequest(WebView& webView, const WebRequest& request, WebViewNavigationType type) {
    (void)webView;
    (void)request;
    (void)type;
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
  virtual void didFailLoadWithError(WebView& webView, const base::Error& error) {
    (void)webView;
    (void)error;
  }
};

/// A page on screen, without a script engine: it fetches a page over HTTP (through a
/// net::Transport) or reads a file URL inside the app's resources, keeps its HTML and
/// shows its title and visible text. Evaluating "document.title" answers the page's
/// <title>; every other script is recorded (evaluatedScripts) and answers "", so pages
/// driven by script calls (charts fed by load(...)) can be checked. On a page of the
/// resources with native handlers (WebScriptHandlers), a call of a handled function is
/// also handed to its handler and what it answers is drawn over the page (scriptCanvas);
/// a call whose arguments do not parse draws nothing new and is logged. Loading a page
/// clears the drawing. A page that cannot
/// be fetched (transfer error, HTTP status outside 200-299, missing file, file outside
/// the resources, other schemes) fails with an error and the previous page stays.
/// A new load replaces one in progress, whose calls then stop. Main thread only.
class WebView : public View {
 public:
  // Codes of load failures the web view makes itself; transfer failures keep net's
  // codes (net::kReplyBadStatus for an HTTP status outside 200-299).
  enum ErrorCode : int { kUnsupportedUrl = 200, kFileNotFound = 201, kFileOutsideResources = 202 };

  // On the kit's shared HTTP transport.
  static std::shared_ptr<WebView> create(const Rect& frame = {});
  static std::shared_ptr<WebView> create(const Rect& frame, std::shared_ptr<net::Transport> transport);
  ~WebView() override;

  static constexpr base::ClassInfo kClass{"WebView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadRequest(WebRequest request);
  // Shows the HTML as a loaded page (the delegate hears start and finish).
  void loadHTMLString(std::string html, std::string baseUrl = {});
  // Loads the last request (or HTML string) again; nothing without one.
  void reload();
  // Drops the load in progress without telling the delegate.
  void stopLoading();
  bool isLoading() const { return loading_; }
  // The last request asked for, while there is one.
  const std::optional<WebRequest>& request() const { return request_; }

  std::string stringByEvaluatingJavaScriptFromString(std::string_view script);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

  // The loaded page: its HTML ("" before the first page), <title> and visible text.
  const std::string& documentHtml() const { return html_; }
  std::string documentTitle() const;
  std::string documentText() const;

  // The page's path inside the resources ("line.html") while a resource file is shown,
  // else "".
  const std::string& resourcePage() const { return resourcePage_; }
  // Where native handlers draw; hidden until one has drawn on the current page.
  const std::shared_ptr<WebScriptCanvas>& scriptCanvas() const { return canvas_; }

  // The page's scroll view (scrolling can be switched off there).
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

  void layoutSubviews() override;

 protected:
  WebView(const Rect& frame, std::shared_ptr<net::Transport> transport);

 private:
  void build();
  void start(std::uint64_t generation, WebRequest request, WebViewNavigationType type, std::optional<std::string> html);
  void fetch(std::uint64_t generation, const WebRequest& request);
  void finish(std::uint64_t generation, std::string html, std::string resourcePage = {});
  void runScriptHandler(std::string_view script);
  void fail(std::uint64_t generation, base::Error error);
  void cancelTransfer();
  std::shared_ptr<WebView> webSelf();

  std::shared_ptr<net::Transport> transport_;
  std::weak_ptr<WebViewDelegate> delegate_;
  std::optional<WebRequest> request_;
  std::optional<std::string> htmlSource_;  // what loadHTMLString was given, for reload
  bool loading_ = false;
  std::uint64_t generation_ = 0;  // bumped by every load and stop; stale replies are dropped
  std::optional<std::uint64_t> transfer_;
  std::string html_;
  std::vector<std::string> scripts_;
  bool scalesPageToFit_ = false;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<Label> textLabel_;
  std::string resourcePage_;
  std::shared_ptr<WebScriptCanvas> canvas_;
};

}  // namespace ui
