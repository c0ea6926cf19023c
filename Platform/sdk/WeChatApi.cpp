/*
 * Answers the WeChat calls inside the app: each call is logged, and a URL coming back is matched
 * against the registered app id and turned into a response. So registerWeChatApp has to succeed
 * before handleWeChatURL can accept anything.
 */
#include "Platform/sdk/WeChatApi.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/AppUrl.hpp"

#include <charconv>
#include <climits>
#include <cstdint>

namespace sdk {

namespace {

constexpr int kErrCodeCommon = -1;

// The whole text as an integer, saturated to int; anything else is the common error,
// so that only a real "0" reads as success ("0x", "", "4294967296" do not).
int resultCode(std::string_view text) {
  // Wider than int, so "4294967296" still parses here and is narrowed only at the end.
  std::int64_t code = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (ec == std::errc::result_out_of_range) { return text.starts_with('-') ? INT_MIN : INT_MAX; }
  if (ec != std::errc() || end != text.data() + text.size()) { return kErrCodeCommon; }
  return base::Value(static_cast<long long>(code)).intValue();
}

}  // namespace

bool WeChatApi::registerWeChatApp(const std::string& appId, const std::string& description) {
  base::assertMainThread();
  calls_.record("registerWeChatApp", base::Value::dictionary({{"appId", appId}, {"description", description}}));
  // An empty id is refused, though logged, and leaves an earlier registration in place.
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
    // Only the copy is lowered, to compare with the URL's scheme: a registered "wxAB1" matches
    // "wxab1", while appId() keeps its capitals.
    if (c >= 'A' && c <= 'Z') { c = static_cast<char>(c - 'A' + 'a'); }
  }
  // The empty check keeps a URL without a scheme from matching when nothing is registered.
  if (appId.empty() || parsed.scheme != appId) { return false; }

  WeChatResponse response;
  if (parsed.host == "pay") {
    response.kind = WeChatResponse::Kind::Payment;
  } else if (parsed.host == "sendmsg") {
    response.kind = WeChatResponse::Kind::SendMessage;
  }
  auto code = parsed.query.find("errCode");
  // "ret" is read only when "errCode" is absent; with both, "errCode" decides.
  if (code == parsed.query.end()) { code = parsed.query.find("ret"); }
  if (code != parsed.query.end()) {
    response.errCode = resultCode(code->second);
  } else if (response.kind != WeChatResponse::Kind::Other) {
    response.errCode = kErrCodeCommon;  // a payment or message without a result did not succeed
  }
  if (auto text = parsed.query.find("errStr"); text != parsed.query.end()) { response.errStr = text->second; }

  // Posted, so the observer never hears it inside this call. It is held weakly: one gone by then
  // hears nothing, though the URL was accepted.
  base::RunLoop::main().post([observer = std::move(observer), response] {
    if (auto o = observer.lock()) { o->onWeChatResponse(response); }
  });
  return true;
}

}  // namespace sdk
