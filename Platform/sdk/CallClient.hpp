#pragma once

#include <memory>

#include "Platform/base/ObserverList.hpp"
#include "Platform/sdk/InvocationLog.hpp"

namespace sdk {

/// What the call service tells its observers. The app places and answers no calls,
/// so there is nothing to hear yet; screens register all the same.
class CallClientObserver {
 public:
  virtual ~CallClientObserver() = default;
};

/// The voice and video call side of the chat service: observers only.
class CallClient {
 public:
  static std::shared_ptr<CallClient> create() { return std::shared_ptr<CallClient>(new CallClient()); }
  // As ChatClient's: weak, once each, safe to remove from a destructor.
  void addObserver(const std::shared_ptr<CallClientObserver>& observer);
  void removeObserver(const CallClientObserver* observer);
  size_t observerCount() const { return observers_.size(); }
  const InvocationLog& calls() const { return calls_; }

 private:
  CallClient() = default;
  base::ObserverList<CallClientObserver> observers_;
  InvocationLog calls_;
};

}  // namespace sdk
