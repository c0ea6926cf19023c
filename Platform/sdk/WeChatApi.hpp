#pragma once

#include "Platform/sdk/InvocationLog.hpp"

#include <memory>
#include <string>

namespace sdk {

/// What WeChat hands back when it returns to the app.
struct WeChatResponse {
  enum class Kind { SendMessage, Payment, Other };
  Kind kind = Kind::Other;
  int errCode = 0;  // 0: success
  std::string errStr;
};

class WeChatObserver {
 public:
  virtual ~WeChatObserver() = default;
  virtual void onWeChatResponse(const WeChatResponse& /*response*/) {}
};

/// The WeChat SDK: registration, the installed check and URLs handed back. The
/// response is read from the URL: host "pay" is a payment, "sendmsg" a sent message,
/// anything else other; "errCode" (or "ret") and "errStr" carry the result. Whether
/// WeChat is installed is set by the test or the run mode (not installed by default).
/// Main-thread only.
class WeChatApi {
 public:
  static std::shared_ptr<WeChatApi> create() { return std::shared_ptr<WeChatApi>(new WeChatApi()); }

  bool registerWeChatApp(const std::string& appId, const std::string& description);
  bool weChatInstalled();
  void setInstalled(bool installed) { installed_ = installed; }
  // True for a URL whose scheme is the registered app id; the observer then hears the
  // response on a later turn of the main run loop. Other URLs: false, nothing heard.
  bool handleWeChatURL(const std::string& url, std::weak_ptr<WeChatObserver> observer);

  const std::string& appId() const { return appId_; }
  const InvocationLog& calls() const { return calls_; }

 private:
  WeChatApi() = default;
  InvocationLog calls_;
  std::string appId_;
  bool installed_ = false;
};

}  // namespace sdk
