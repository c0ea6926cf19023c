#include "Platform/sdk/CallClient.hpp"

#include "Platform/base/RunLoop.hpp"

namespace sdk {

void CallClient::addObserver(const std::shared_ptr<CallClientObserver>& observer) {
  base::assertMainThread();
  calls_.record("addObserver");
  observers_.add(observer);
}

void CallClient::removeObserver(const CallClientObserver* observer) {
  base::assertMainThread();
  calls_.record("removeObserver");
  observers_.remove(observer);
}

}  // namespace sdk
