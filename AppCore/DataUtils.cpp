/*
 * Wraps the standard user defaults and holds a few process-wide values in one lazily made store.
 * Defaults calls pass straight through, while the network status and web title are confined to the
 * main thread by assertions. The local configuration is loaded once under a lock.
 */
#include "AppCore/DataUtils.hpp"

#include "AppCore/SecureUtils.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

// Creation is guarded so first uses from different threads make one store; reads and
// writes afterwards are main-thread only and take no lock.
struct Stores {
  std::mutex mutex;
  std::optional<bool> networkStatus;
  std::string firstWebTitle;
  // Empty means not loaded yet; an empty dictionary means loading was tried and gave nothing
  // usable.
  std::optional<base::Value> local;
};

Stores& stores() {
  static Stores s;
  base::registerResetForTesting("DataUtils", &DataUtils::resetForTesting);
  return s;
}

}  // namespace

base::Value DataUtils::dataForKey(std::string_view key) {
  return base::UserDefaults::standard().objectForKey(key);
}

void DataUtils::setData(base::Value value, std::string_view key) {
  base::UserDefaults::standard().setObject(std::move(value), key);
}

void DataUtils::setPrivateData(std::string_view text, std::string_view key) {
  // MD5 is one-way, so a stored value can be compared with another digest but not read back as
  // text.
  setData(SecureUtils::md5(text), key);
}

void DataUtils::synchonize() {
  (void)base::UserDefaults::standard().synchronize();
}

std::optional<bool> DataUtils::networkStatus() {
  base::assertMainThread();
  return stores().networkStatus;
}

void DataUtils::setNetworkStatus(std::optional<bool> reachable) {
  base::assertMainThread();
  stores().networkStatus = reachable;
}

bool DataUtils::isNetworkReachable() {
  // Unknown and unreachable both give false; a caller that must tell them apart needs
  // networkStatus.
  return networkStatus().value_or(false);
}

std::string DataUtils::firstWebTitle() {
  base::assertMainThread();
  return stores().firstWebTitle;
}

void DataUtils::setFirstWebTitle(std::string title) {
  base::assertMainThread();
  stores().firstWebTitle = std::move(title);
}

void DataUtils::_initlocalData() {
  Stores& s = stores();
  std::lock_guard lock(s.mutex);
  // Later changes to the file go unseen until resetForTesting empties the value.
  if (s.local) { return; }
  auto read = base::Bundle::readPropertyList(base::Files::caches() / "app_config.plist");
  // The order of the tests matters: value() is reached only after ok().
  s.local = read.ok() && read.value().isDictionary() ? read.value() : base::Value::dictionary();
}

base::Value DataUtils::localDataForTesting() {
  Stores& s = stores();
  std::lock_guard lock(s.mutex);
  return s.local.value_or(base::Value());
}

void DataUtils::resetForTesting() {
  Stores& s = stores();
  std::lock_guard lock(s.mutex);
  s.networkStatus.reset();
  s.firstWebTitle.clear();
  s.local.reset();
}
