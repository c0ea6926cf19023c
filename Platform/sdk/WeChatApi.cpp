#include "Platform/sdk/WeChatApi.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/AppUrl.hpp"

namespace sdk {

bool WeChatApi::registerWeChatApp(const std::string& appId, const std::string& description) {
  base::assertMainThread();
  calls_.record("registerWeChatApp", base::Value::dictionary({{"appId", appId}, {"description", description}}));
  if (appId.empty()) { return false; }
  appId_ = appId;
  return true;
}

bool WeChatApi::weChatInstalled() {
  base::assertMainThread();
  calls_.record("weChatInstalled");
  return installed_;
}

bool WeChatApi::handleWeChatURL(const std::string& url, std::weak_ptr<WeChatObserver> observer) {
  base::assertMainThread();
  calls_.record("handleWeChatURL", base::Value::dictionary({{"url", url}}));
  auto parsed = AppUrl::parse(url);
  std::string appId = appId_;
  for (char& c : appId) {
    if (c >= 'A' && c <= 'Z') { c = static_cast<char>(c - 'A' + 'a'); }
  }
  if (appId.empty() || parsed.scheme != appId) { return false; }

  WeChatResponse response;
  if (parsed.host == "pay") {
    response.kind = WeChatResponse::Kind::Payment;
  } else if (parsed.host == "sendmsg") {
    response.kind = WeChatResponse::Kind::SendMessage;
  }
  auto code = parsed.query.find("errCode");
  if (code == parsed.query.end()) { code = parsed.query.find("ret"); }
  if (code != parsed.query.end()) { response.errCode = base::Value(code->second).intValue(); }
  if (auto text = parsed.query.find("errStr"); text != parsed.query.end()) { response.errStr = text->second; }

  base::RunLoop::main().post([observer = std::move(observer), response] {
    if (auto o = observer.lock()) { o->onWeChatResponse(response); }
  });
  return true;
}

}  // namespace sdk
