/*
 * Settles a request's fields when it is built and passes a cancel on to its transfer. Two
 * factories reach the constructor: one runs the params through withCommonParams first, the other
 * moves them in untouched. The shorter overloads forward to the first with an empty dictionary or
 * null handlers. The common parameters are thus read at construction, not at the send.
 */
#include "AppCore/HttpRequest.hpp"

#include "AppCore/CommonParams.hpp"
#include "AppCore/HttpResponse.hpp"
#include "Platform/net/RequestOperation.hpp"

#include <utility>

namespace {

base::Value withCommonParams(const base::Value& params) {
  // The deep copy keeps the common keys out of the caller's own dictionary: {"a": 1} passed in
  // still holds only "a" afterwards.
  base::Value fields = params.isDictionary() ? params.deepCopy() : base::Value::dictionary();
  CommonParams::addTo(fields);
  return fields;
}

}  // namespace

std::shared_ptr<CacheAdapter> CacheAdapter::create() {
  return std::shared_ptr<CacheAdapter>(new CacheAdapter());
}

void CacheAdapter::writeObj(const base::Value& obj, const std::string& key) {
  (void)obj;
  (void)key;
}

base::Value CacheAdapter::readObjWithId(const std::string& key) {
  (void)key;
  return {};
}

HttpRequest::HttpRequest(std::string api, base::Value params, SuccessBlock success, FailureBlock failure)
    : api_(std::move(api)), params_(std::move(params)), success_(std::move(success)), failure_(std::move(failure)) {}

std::shared_ptr<HttpRequest> HttpRequest::requestWithApi(std::string api, const base::Value& params,
                                                         SuccessBlock success, FailureBlock failure) {
  return std::shared_ptr<HttpRequest>(
      new HttpRequest(std::move(api), withCommonParams(params), std::move(success), std::move(failure)));
}

std::shared_ptr<HttpRequest> HttpRequest::requestWithApi(std::string api, SuccessBlock success, FailureBlock failure) {
  return requestWithApi(std::move(api), base::Value::dictionary(), std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequest> HttpRequest::requestWithApiNormalParams(std::string api, base::Value params,
                                                                     SuccessBlock success, FailureBlock failure) {
  return std::shared_ptr<HttpRequest>(
      new HttpRequest(std::move(api), std::move(params), std::move(success), std::move(failure)));
}

std::shared_ptr<HttpRequest> HttpRequest::requestWithApi(std::string api, const base::Value& params) {
  // Null handlers become empty std::functions, and calling one throws std::bad_function_call, so
  // whoever ends the request has to test them first.
  return requestWithApi(std::move(api), params, nullptr, nullptr);
}

std::shared_ptr<HttpRequest> HttpRequest::requestWithApi(std::string api) {
  return requestWithApi(std::move(api), base::Value::dictionary(), nullptr, nullptr);
}

void HttpRequest::cancel() {
  // Nothing here resets operatora_, so a late cancel still reaches the finished operation; the
  // test covers only a request without a transfer.
  if (operatora_) { operatora_->cancel(); }
}
