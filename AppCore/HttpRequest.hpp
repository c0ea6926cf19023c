#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/net/FormRequestBuilder.hpp"
#include "Platform/net/Transport.hpp"

#include <functional>
#include <memory>
#include <string>

class HttpRequest;
class HttpResponse;

namespace net {
class RequestOperation;
}  // namespace net

/// The two handlers of every server operation: the request with the whole parsed reply,
/// or the request with the text to show.
using SuccessBlock = std::function<void(const std::shared_ptr<HttpRequest>& request, const base::Value& reply)>;
using FailureBlock = std::function<void(const std::shared_ptr<HttpRequest>& request, const std::string& msg)>;

/// Where a request may keep its successful replies and find them again while the network
/// is down. The base class keeps nothing. Called on a background queue: a subclass must
/// be safe to call from any thread.
class CacheAdapter {
 public:
  static std::shared_ptr<CacheAdapter> create();
  virtual ~CacheAdapter() = default;

  virtual void writeObj(const base::Value& obj, const std::string& key);
  // Missing when nothing is kept under the key.
  virtual base::Value readObjWithId(const std::string& key);

 protected:
  CacheAdapter() = default;
};

/// One call to the product server: its path relative to the base URL, its form fields,
/// its handlers and, while it runs, its transfer. HttpManager::post sends it. Main-thread
/// only.
///
/// A running request keeps itself alive through its transfer's handlers until they
/// have run; it then still knows the finished transfer (operatora()).
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  using BodyBlock = net::FormRequestBuilder::BodyBlock;
  // (total body bytes expected, body bytes written so far).
  using UploadBlock = net::UploadProgressHandler;

  // The fields are a copy of `params` (none for a non-dictionary) with the
  // CommonParams set into it: a common key replaces an own one of the same name.
  static std::shared_ptr<HttpRequest> requestWithApi(std::string api, const base::Value& params, SuccessBlock success,
                                                     FailureBlock failure);
  // The CommonParams alone.
  static std::shared_ptr<HttpRequest> requestWithApi(std::string api, SuccessBlock success, FailureBlock failure);
  // The fields exactly as given, without CommonParams (missing: no fields at all).
  static std::shared_ptr<HttpRequest> requestWithApiNormalParams(std::string api, base::Value params,
                                                                 SuccessBlock success, FailureBlock failure);
  // As above, without handlers.
  static std::shared_ptr<HttpRequest> requestWithApi(std::string api, const base::Value& params);
  static std::shared_ptr<HttpRequest> requestWithApi(std::string api);

  // Path and query, beginning with "/" ("/commons/home/Home.quenx?behavior=getCityList").
  const std::string& api() const { return api_; }
  void setApi(std::string api) { api_ = std::move(api); }
  const base::Value& params() const { return params_; }
  void setParams(base::Value params) { params_ = std::move(params); }
  const SuccessBlock& success() const { return success_; }
  void setSuccess(SuccessBlock success) { success_ = std::move(success); }
  const FailureBlock& failure() const { return failure_; }
  void setFailure(FailureBlock failure) { failure_ = std::move(failure); }
  // When set, the request goes as a multipart body: the fields first, then what the block
  // appends.
  const BodyBlock& bodyBlock() const { return bodyBlock_; }
  void setBodyBlock(BodyBlock block) { bodyBlock_ = std::move(block); }
  // When set, it hears the upload's progress, and the request may take 60 s instead of 10.
  const UploadBlock& uploadBlock() const { return uploadBlock_; }
  void setUploadBlock(UploadBlock block) { uploadBlock_ = std::move(block); }
  // A new one for every send; null before the first.
  const std::shared_ptr<HttpResponse>& response() const { return response_; }
  void setResponse(std::shared_ptr<HttpResponse> response) { response_ = std::move(response); }
  // The transfer, once started; null before and when nothing was sent (997).
  const std::shared_ptr<net::RequestOperation>& operatora() const { return operatora_; }
  void setOperatora(std::shared_ptr<net::RequestOperation> operation) { operatora_ = std::move(operation); }
  const std::shared_ptr<CacheAdapter>& cacheAdapter() const { return cacheAdapter_; }
  void setCacheAdapter(std::shared_ptr<CacheAdapter> adapter) { cacheAdapter_ = std::move(adapter); }

  // Stops the running transfer: it then fails as any transfer failure does (998). Does
  // nothing before the send or after the completion.
  void cancel();

 private:
  HttpRequest(std::string api, base::Value params, SuccessBlock success, FailureBlock failure);

  std::string api_;
  base::Value params_;
  SuccessBlock success_;
  FailureBlock failure_;
  BodyBlock bodyBlock_;
  UploadBlock uploadBlock_;
  std::shared_ptr<HttpResponse> response_;
  std::shared_ptr<net::RequestOperation> operatora_;
  std::shared_ptr<CacheAdapter> cacheAdapter_;
};
