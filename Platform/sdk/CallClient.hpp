#pragma once

#include "Platform/base/ObserverList.hpp"
#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/sdk/InvocationLog.hpp"

#include <memory>

namespace sdk {

/// What the call service tells its observers, on the main thread. The app places and
/// answers no calls; the event comes only from a test.
class CallClientObserver {
 public:
  virtual ~CallClientObserver() = default;
  virtual void onCallStatusChanged(const CallSession& /*session*/, int /*reason*/, const base::Status& /*status*/) {}
};

/// The voice and video call side of the chat service: observers only.
class CallClient : public std::enable_shared_from_this<CallClient> {
 public:
  static std::shared_ptr<CallClient> create() { return std::shared_ptr<CallClient>(new CallClient()); }
  // As ChatClient's: weak, once each, safe to remove from a destructor.
  void addObserver(const std::shared_ptr<CallClientObserver>& observer);
  void removeObserver(const CallClientObserver* observer);
  size_t observerCount() const { return observers_.size(); }
  // Tells every observer on a later turn of the main run loop.
  void reportCallStatusForTesting(CallSession session, int reason, base::Status status);
  const InvocationLog& calls() const { return calls_; }

 private:
  CallClient() = default;
  base::ObserverList<CallClientObserver> observers_;
  InvocationLog calls_;
};

}  // namespace sdk
