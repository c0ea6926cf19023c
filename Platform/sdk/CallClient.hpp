#pragma once

#include <memory>

#include "Platform/sdk/CallLog.hpp"
#include "Platform/sdk/ObserverList.hpp"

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
  const CallLog& calls() const { return calls_; }

 private:
  CallClient() = default;
  ObserverList<CallClientObserver> observers_;
  CallLog calls_;
};

}  // namespace sdk
