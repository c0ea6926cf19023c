#include "AppCore/DataUtils.hpp"

#include "AppCore/SecureUtils.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"

#include <mutex>
#include <optional>

namespace {

// Creation is guarded so first uses from different threads make one store; reads and
// writes afterwards are main-thread only and take no lock.
struct Stores {
  std::mutex mutex;
  std::optional<base::Value> temp;
  std::optional<base::Value> local;
};

Stores& stores() {
  static Stores s;
  base::registerResetForTesting("DataUtils", &DataUtils::resetForTesting);
  return s;
}

base::Value& temp() {
  DataUtils::_initData();
  return *stores().temp;
}

}  // namespace

base::Value DataUtils::dataForKey(std::string_view key) {
  return base::UserDefaults::standard().objectForKey(key);
}

void DataUtils::setData(base::Value value, std::string_view key) {
  base::UserDefaults::standard().setObject(std::move(value), key);
}

void DataUtils::setPrivateData(std::string_view text, std::string_view key) {
  setData(SecureUtils::md5(text), key);
}

void DataUtils::synchonize() {
  (void)base::UserDefaults::standard().synchronize();
}

base::Value DataUtils::tempDataForKey(std::string_view key) {
  base::assertMainThread();
  return temp().get(key);
}

void DataUtils::setTempData(base::Value value, std::string_view key) {
  base::assertMainThread();
  temp().set(key, std::move(value));
}

void DataUtils::removeDataForKey(std::string_view key) {
  base::assertMainThread();
  temp().remove(key);
}

void DataUtils::_initData() {
  Stores& s = stores();
  std::lock_guard lock(s.mutex);
  if (!s.temp) { s.temp = base::Value::dictionary(); }
}

void DataUtils::_initlocalData() {
  Stores& s = stores();
  std::lock_guard lock(s.mutex);
  if (s.local) { return; }
  auto read = base::Bundle::readPropertyList(base::Files::caches() / "app_config.plist");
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
  s.temp.reset();
  s.local.reset();
}
