/*
 * Keeps the observer list and logs additions and removals, which must happen on the main thread. A
 * reported status is posted to the main run loop and goes to whoever is in the list when that task
 * runs.
 */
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

void CallClient::reportCallStatusForTesting(CallSession session, int reason, base::Status status) {
  base::RunLoop::main().post([weak = weak_from_this(), session, reason, status] {
    auto self = weak.lock();
    // The task doesn't keep the client alive.
    if (!self) { return; }
    self->observers_.notify([&](CallClientObserver& o) { o.onCallStatusChanged(session, reason, status); });
  });
}

}  // namespace sdk
