#pragma once

#include "Platform/base/RunLoop.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {

/// Tells whether a host can be reached: it resolves the host and connects to a port off
/// the main thread, again every few seconds, and reports on the main run loop when it
/// first knows and on every change, never inside start(). Main-thread only.
class ReachabilityWatcher : public std::enable_shared_from_this<ReachabilityWatcher> {
 public:
  using Handler = std::function<void(bool reachable)>;
  static constexpr double kProbeIntervalSeconds = 5;
  static constexpr double kConnectTimeoutSeconds = 3;

  static std::shared_ptr<ReachabilityWatcher> create(std::string host, int port,
                                                     double intervalSeconds = kProbeIntervalSeconds);
  // A watcher that never probes: the test says what is reachable.
  static std::shared_ptr<ReachabilityWatcher> createForTesting();

  // A second start while running only replaces the handler.
  void start(Handler handler);
  // No report after stop(), not even one already on its way; start() begins afresh.
  void stop();

  bool isRunning() const { return running_; }
  bool isDetermined() const { return determined_; }
  bool isReachable() const { return reachable_; }

  // Feeds a result as a probe would: reported on a later turn when first or changed.
  // Before start() it waits for start().
  void setReachableForTesting(bool reachable);

 private:
  ReachabilityWatcher(std::string host, int port, double intervalSeconds, bool probes);
  void probe();
  void deliverLater(bool reachable);
  void apply(bool reachable);
  static bool canConnect(const std::string& host, int port, double timeoutSeconds);

  std::string host_;
  int port_ = 0;
  double intervalSeconds_ = kProbeIntervalSeconds;
  bool probes_ = true;

  Handler handler_;
  bool running_ = false;
  bool determined_ = false;
  bool reachable_ = false;
  bool probing_ = false;
  bool hasTestValue_ = false;
  bool testValue_ = false;
  std::uint64_t generation_ = 0;  // bumped by stop(): results of an older run are dropped
  base::CancelHandle nextProbe_;
};

}  // namespace net
