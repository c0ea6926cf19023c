#include "AppCore/HttpManager.hpp"

#include "AppCore/DataUtils.hpp"
#include "AppCore/HttpRequest.hpp"
#include "AppCore/HttpResponse.hpp"
#include "AppCore/SessionEnd.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/TaskAndReply.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/net/FormRequestBuilder.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/net/RequestOperation.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr std::string_view kContextPath = "/velotrix-web";

// Never destroyed: the client lives for the whole process, and tearing its transport
// down during exit would post to a run loop that may be gone.
std::shared_ptr<HttpManager>& sharedSlot() {
  static auto* shared = new std::shared_ptr<HttpManager>;
  return *shared;
}

// "status" as a 32-bit code. Out-of-range numbers are clamped rather than wrapped, so
// that no huge status can pass for 1 or −899.
std::int32_t statusCode(const base::Value& reply) {
  std::int64_t status = reply["status"].integerValue();
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(status, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::string messageText(const base::Value& reply) {
  base::Value msg = reply["msg"];
  return msg.isNil() ? std::string() : msg.description();
}

std::string cacheKey(const HttpRequest& request) {
  return base::stringWithFormat("%@?uid=%@", {base::Value(request.api()), SessionStore::current().userId()});
}

}  // namespace

HttpManager::HttpManager() : baseUrl_(baseUrlForServer(kDefaultServer)) {}

std::shared_ptr<HttpManager> HttpManager::shareManager() {
  auto& shared = sharedSlot();
  if (!shared) {
    shared = std::shared_ptr<HttpManager>(new HttpManager());
    base::registerResetForTesting("HttpManager", &HttpManager::resetForTesting);
  }
  return shared;
}

void HttpManager::resetForTesting() {
  sharedSlot().reset();
}

std::string HttpManager::baseUrlForServer(std::string_view server) {
  std::string url(server);
  while (!url.empty() && url.back() == '/') { url.pop_back(); }
  if (url.find("://") == std::string::npos) { url.insert(0, "http://"); }
  url += kContextPath;
  return url;
}

std::shared_ptr<net::Transport> HttpManager::transport() {
  if (!transport_) { transport_ = net::HttpTransport::create(); }
  return transport_;
}

std::string HttpManager::dictParams2String(const base::Value& dict) {
  std::string text;
  for (const auto& [key, value] : dict.entries()) {
    if (!text.empty()) { text += "&"; }
    text += key + "=" + value.description();
  }
  return text;
}

void HttpManager::post(const std::shared_ptr<HttpRequest>& request) {
  base::assertMainThread();
  std::string url = baseUrl_ + request->api();
  request->setResponse(HttpResponse::create());
  if (!DataUtils::isNetworkReachable()) {
    fiterCacheData(request);
    return;
  }

  net::FormFields fields = net::FormRequestBuilder::fieldsFromDictionary(request->params());
  net::UrlRequest urlRequest =
      request->bodyBlock() ? net::FormRequestBuilder::multipartRequest(std::move(url), fields, request->bodyBlock())
                           : net::FormRequestBuilder::formRequest(std::move(url), fields);
  urlRequest.timeoutSeconds = net::kRequestTimeoutSeconds;

  auto operation = net::RequestOperation::create(transport(), std::move(urlRequest));
  if (request->uploadBlock()) {
    // The operation lengthens the time-out to 60 s for a request that reports progress.
    operation->setUploadProgressHandler(request->uploadBlock());
  }
  // The handlers hold the request until the transfer completes; the operation lets them
  // go then, which breaks the cycle through request->operatora().
  auto self = shared_from_this();
  operation->setCompletionHandlers([self, request](const base::Value& reply) { self->replyReceived(request, reply); },
                                   [self, request](const base::Error&) { self->transferFailed(request); });
  operation->start();
  request->setOperatora(std::move(operation));
}

void HttpManager::replyReceived(const std::shared_ptr<HttpRequest>& request, const base::Value& reply) {
  if (!reply.isDictionary()) {
    transferFailed(request);  // the server only ever answers with an object
    return;
  }
  auto response = request->response();  // kept: a handler may send the request again
  response->setIsCache(false);
  response->setObj(reply);
  response->setCode(statusCode(reply));
  response->setMsg(messageText(reply));

  if (response->code() == 1) {
    if (auto success = request->success()) {
      success(request, response->obj());
      writeCacheData(request, *response);
    }
    goOnRequest_ = true;
    return;
  }
  if (response->code() == kSessionExpiredStatus) {
    // One alert at a time: while one is up (or was answered) later ones stay quiet.
    if (goOnRequest_) {
      goOnRequest_ = false;
      showSessionExpiryAlert();
    }
    // The alert is the message. The caller still hears that its request has ended, with
    // no text to show, so that its loading toast goes.
    if (auto failure = request->failure()) { failure(request, std::string()); }
    return;
  }
  goOnRequest_ = true;
  if (auto failure = request->failure()) { failure(request, response->msg()); }
}

bool HttpManager::endedBySessionExpiry(const HttpRequest& request) {
  const auto& response = request.response();
  return response && !response->isCache() && response->code() == kSessionExpiredStatus;
}

void HttpManager::transferFailed(const std::shared_ptr<HttpRequest>& request) {
  const auto& response = request->response();
  response->setIsCache(false);
  response->setMsg(std::string(kTransferFailedText));
  response->setCode(kTransferFailedCode);
  if (auto failure = request->failure()) { failure(request, response->msg()); }
}

void HttpManager::failWithoutNetwork(const std::shared_ptr<HttpRequest>& request) {
  const auto& response = request->response();
  response->setMsg(std::string(kNetworkUnreachableText));
  response->setCode(kNetworkUnreachableCode);
  response->setIsCache(false);
  if (auto failure = request->failure()) { failure(request, response->msg()); }
}

void HttpManager::fiterCacheData(const std::shared_ptr<HttpRequest>& request) {
  auto adapter = request->cacheAdapter();
  if (!adapter) {
    failWithoutNetwork(request);
    return;
  }
  // The adapter runs on a background queue; the request is answered on main either way
  // (the manager is kept: each request gets its one answer).
  base::postTaskAndReply(
      base::globalQueue(), [adapter, key = cacheKey(*request)] { return adapter->readObjWithId(key); },
      [self = shared_from_this(), request](base::Value found) {
        if (found.isNil()) {
          self->failWithoutNetwork(request);
          return;
        }
        request->response()->setObj(found);
        request->response()->setIsCache(true);
        if (auto success = request->success()) { success(request, found); }
      });
}

void HttpManager::writeCacheData(const std::shared_ptr<HttpRequest>& request) {
  if (request->response()) { writeCacheData(request, *request->response()); }
}

void HttpManager::writeCacheData(const std::shared_ptr<HttpRequest>& request, const HttpResponse& response) {
  auto adapter = request->cacheAdapter();
  if (!adapter) { return; }
  // A deep copy: the reply's collections are shared by reference with the main thread.
  base::dispatchGlobal(
      [adapter, obj = response.obj().deepCopy(), key = cacheKey(*request)] { adapter->writeObj(obj, key); });
}

void HttpManager::showSessionExpiryAlert() {
  auto alert = ui::PopupAlert::create("温馨提示", "登录超时，请重新登录");
  alert->setTransitionStyle(ui::PopupTransitionStyle::slideFromTop);
  alert->addButtonWithTitle("确定", ui::PopupButtonType::defaultType,
                            [](ui::PopupAlert&) { SessionEnd::sessionExpired().run(); });
  alert->show();
}
