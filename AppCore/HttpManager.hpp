#pragma once

#include "Platform/base/Value.hpp"

#include <memory>
#include <string>
#include <string_view>

class HttpRequest;
class HttpResponse;

namespace net {
class Transport;
}  // namespace net

/// The one client of the product server: post() sends a request as a form or multipart
/// POST, reads the JSON reply and calls the request's success handler (status 1) or
/// failure handler (any other status, with the reply's "msg"). It also makes the
/// client's own failures: 997 "网络异常，请检查网络状况" while the reachability flag
/// says offline or has not been reported (nothing is sent), 998 "连接超时，请稍后再试。"
/// for every failed transfer, time-out or reply that is not a JSON object. The
/// session-expiry status −899 raises one alert at a time, whose button logs the user out
/// on this device, and ends the request with its failure handler and the empty text (the
/// alert says it all; a toast of the empty text only takes the loading toast away).
/// Main-thread only.
class HttpManager : public std::enable_shared_from_this<HttpManager> {
 public:
  static constexpr int kNetworkUnreachableCode = 997;
  static constexpr int kTransferFailedCode = 998;
  static constexpr int kSessionExpiredStatus = -899;
  static constexpr std::string_view kNetworkUnreachableText = "网络异常，请检查网络状况";
  static constexpr std::string_view kTransferFailedText = "连接超时，请稍后再试。";
  // Where requests go until told otherwise (host and port of the product server).
  static constexpr std::string_view kDefaultServer = "127.0.0.1:8080";

  static std::shared_ptr<HttpManager> shareManager();

  // The base URL of a server given as "host[:port]" or as a URL: plain HTTP unless a
  // scheme is given, followed by the context path "/velotrix-web", without a final "/".
  static std::string baseUrlForServer(std::string_view server);
  // A request goes to the base URL followed by its api.
  const std::string& baseUrl() const { return baseUrl_; }
  void setBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
  // The libcurl transport unless another is set (tests scale its time-outs or script it).
  std::shared_ptr<net::Transport> transport();
  void setTransport(std::shared_ptr<net::Transport> transport) { transport_ = std::move(transport); }

  // True while a −899 reply may raise the session-expiry alert: false from that alert
  // until a reply with another status has completed, so that only one alert shows.
  bool goOnRequest() const { return goOnRequest_; }
  void setGoOnRequest(bool goOnRequest) { goOnRequest_ = goOnRequest; }

  // Sends the request with a new HttpResponse. Offline, its failure handler runs before
  // post() returns (unless it has a cache adapter); otherwise exactly one handler runs
  // on a later turn, also for a −899 reply.
  void post(const std::shared_ptr<HttpRequest>& request);
  // Whether the request failed with −899: its session is over and the expiry alert's
  // logout replaces the screens, so a failure handler should only tidy up (no message,
  // no other screen).
  static bool endedBySessionExpiry(const HttpRequest& request);
  // The offline road: the cache adapter's object when it has one, else the 997 failure.
  void fiterCacheData(const std::shared_ptr<HttpRequest>& request);
  // Hands a successful reply to the request's cache adapter, if any.
  void writeCacheData(const std::shared_ptr<HttpRequest>& request);
  // "key=value&key=value" in key order, values as their "%@" text, nothing escaped.
  static std::string dictParams2String(const base::Value& dict);

  // Forgets the shared client: the next shareManager() makes a fresh one.
  static void resetForTesting();

 private:
  HttpManager();

  void replyReceived(const std::shared_ptr<HttpRequest>& request, const base::Value& reply);
  void transferFailed(const std::shared_ptr<HttpRequest>& request);
  void writeCacheData(const std::shared_ptr<HttpRequest>& request, const HttpResponse& response);
  void failWithoutNetwork(const std::shared_ptr<HttpRequest>& request);
  void showSessionExpiryAlert();

  std::string baseUrl_;
  std::shared_ptr<net::Transport> transport_;
  bool goOnRequest_ = true;
};
