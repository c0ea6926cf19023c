#pragma once

#include "Platform/net/ReachabilityWatcher.hpp"
#include "Platform/sdk/PaymentService.hpp"
#include "Platform/sdk/QQService.hpp"
#include "Platform/sdk/SharingService.hpp"
#include "Platform/sdk/WeChatApi.hpp"

#include <memory>
#include <string>

/// The start-up service: starts the reachability watcher and registers the sharing
/// service, WeChat and QQ, once per process. It also holds the social and payment
/// services the screens share. One shared instance; main-thread only.
class APPManager {
 public:
  // Configuration of this build.
  static constexpr const char* kShareAppKey = "5a1e3c07b9d24f6e8c0a7d13";
  static constexpr const char* kWeChatAppId = "wx4f2b8c61d0e9a735";
  static constexpr const char* kWeChatAppSecret = "9c3e71a05b2d48f6ae1c7d30b58f2e64";
  static constexpr const char* kQQAppKey = "Vt7qR2mX9kLp4sNw";
  static constexpr const char* kMakerSite = "http://www.velotrix.cn";
  static constexpr const char* kWeChatDescription = "路骁会";
  // The public host the watcher probes unless told otherwise.
  static constexpr const char* kReachabilityHost = "www.baidu.com";
  static constexpr int kReachabilityPort = 80;

  static const std::shared_ptr<APPManager>& shareManager();

  // Runs networkObserve, sharingServiceInit, weChatInit and TencentQQInit, in this
  // order, then sends the payment notices an earlier run left, on the first call only;
  // later calls do nothing.
  void loadManager();
  void networkObserve();
  void sharingServiceInit();
  void weChatInit();
  void TencentQQInit();

  const std::shared_ptr<net::ReachabilityWatcher>& reachability() const { return reachability_; }
  const std::shared_ptr<sdk::SharingService>& sharingService() const { return sharing_; }
  const std::shared_ptr<sdk::WeChatApi>& weChatApi() const { return weChat_; }
  const std::shared_ptr<sdk::QQService>& qqService() const { return qq_; }
  const std::shared_ptr<sdk::PaymentService>& paymentService() const { return payment_; }

  // Where the watcher probes (the run mode points it at the product server). Takes
  // effect at the next networkObserve.
  void setReachabilityTarget(std::string host, int port);
  // networkObserve starts this watcher instead of making one (tests drive it).
  void setReachabilityForTesting(std::shared_ptr<net::ReachabilityWatcher> watcher);
  // A fresh instance with the loaded flag cleared and new services.
  static void resetForTesting();

 private:
  APPManager();

  bool loaded_ = false;
  std::string reachabilityHost_ = kReachabilityHost;
  int reachabilityPort_ = kReachabilityPort;
  std::shared_ptr<net::ReachabilityWatcher> reachability_;
  std::shared_ptr<net::ReachabilityWatcher> testWatcher_;
  std::shared_ptr<sdk::SharingService> sharing_;
  std::shared_ptr<sdk::WeChatApi> weChat_;
  std::shared_ptr<sdk::QQService> qq_;
  std::shared_ptr<sdk::PaymentService> payment_;
};
