#include "Platform/base/BeforeExit.hpp"

#include "Platform/base/Queues.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace base {

namespace {

struct BeforeExitStop {
  std::weak_ptr<const void> owner;
  std::function<void()> stop;
};

struct BeforeExitStops {
  std::mutex mutex;
  std::vector<BeforeExitStop> stops;
};

BeforeExitStops& beforeExitStops() {
  static auto* s = new BeforeExitStops;  // used until the process ends: never destroyed
  return *s;
}

}  // namespace

void registerStopBeforeExit(std::weak_ptr<const void> owner, std::function<void()> stop) {
  auto& s = beforeExitStops();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.stops, [](const BeforeExitStop& entry) { return entry.owner.expired(); });
  s.stops.push_back(BeforeExitStop{std::move(owner), std::move(stop)});
}

bool stopWorkersBeforeExit(double patienceSeconds) {
  std::vector<BeforeExitStop> stops;
  {
    auto& s = beforeExitStops();
    std::lock_guard lock(s.mutex);
    stops.swap(s.stops);
  }
  for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
    // Held while it stops: the owner may not go on another thread in the middle.
    if (auto owner = it->owner.lock()) { it->stop(); }
  }
  return finishQueuesWithin(patienceSeconds);
}

}  // namespace base
