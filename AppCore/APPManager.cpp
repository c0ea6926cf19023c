#include "AppCore/APPManager.hpp"

#include "AppCore/DataUtils.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"

namespace {

std::shared_ptr<APPManager>& instance() {
  static std::shared_ptr<APPManager> manager;  // made on first use, never destroyed before exit
  return manager;
}

}  // namespace

APPManager::APPManager()
    : sharing_(sdk::SharingService::create()),
      weChat_(sdk::WeChatApi::create()),
      qq_(sdk::QQService::create()),
      payment_(sdk::PaymentService::create()) {}

const std::shared_ptr<APPManager>& APPManager::shareManager() {
  auto& manager = instance();
  if (!manager) {
    manager = std::shared_ptr<APPManager>(new APPManager());
    base::registerResetForTesting("APPManager", &APPManager::resetForTesting);
  }
  return manager;
}

void APPManager::loadManager() {
  base::assertMainThread();
  if (loaded_) { return; }
  loaded_ = true;
  networkObserve();
  sharingServiceInit();
  weChatInit();
  TencentQQInit();
  // The payment notices an earlier run could not deliver go on now.
  payment_->resendNotices();
}

void APPManager::networkObserve() {
  if (reachability_) { reachability_->stop(); }
  reachability_ = testWatcher_ ? testWatcher_ : net::ReachabilityWatcher::create(reachabilityHost_, reachabilityPort_);
  // Every report, not only changes of our own making: the server client reads the flag
  // before each request. The payment notices waiting for their next try go at once.
  reachability_->start([payment = std::weak_ptr<sdk::PaymentService>(payment_)](bool reachable) {
    DataUtils::setNetworkStatus(reachable);
    auto service = payment.lock();
    if (reachable && service) { service->resendNotices(); }
  });
}

void APPManager::sharingServiceInit() {
  sharing_->setShareAppKey(kShareAppKey);
  sharing_->setShareLogging(true);
}

void APPManager::weChatInit() {
  sharing_->configureWeChatShare(kWeChatAppId, kWeChatAppSecret, "");
  weChat_->registerWeChatApp(kWeChatAppId, kWeChatDescription);
}

void APPManager::TencentQQInit() {
  sharing_->configureQQShare("", kQQAppKey, kMakerSite);
}

void APPManager::setReachabilityTarget(std::string host, int port) {
  reachabilityHost_ = std::move(host);
  reachabilityPort_ = port;
}

void APPManager::setReachabilityForTesting(std::shared_ptr<net::ReachabilityWatcher> watcher) {
  testWatcher_ = std::move(watcher);
}

void APPManager::resetForTesting() {
  auto& manager = instance();
  if (manager && manager->reachability_) { manager->reachability_->stop(); }
  manager.reset();
}
