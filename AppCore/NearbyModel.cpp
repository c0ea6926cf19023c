/*
 * Keeps one list of rows per need and relays requests, results and taps between observers. Only
 * setMates changes a list; the other notifying calls just pass their argument on and store
 * nothing.
 */
#include "AppCore/NearbyModel.hpp"

#include "Platform/base/RunLoop.hpp"

std::shared_ptr<NearbyModel> NearbyModel::create() {
  return std::shared_ptr<NearbyModel>(new NearbyModel());
}

NearbyModel::NearbyModel() {
  // Each slot starts as an array, so mates answers a list even before the first setMates.
  for (auto& list : mates_) { list = base::Value::array(); }
}

base::Value NearbyModel::mates(unsigned long need) const {
  return need < kNeedCount ? mates_[need] : base::Value::array();
}

void NearbyModel::setMates(unsigned long need, const base::Value& rows) {
  base::assertMainThread();
  if (need >= kNeedCount) { return; }
  mates_[need] = rows.isArray() ? rows : base::Value::array();
  // Sent after the store, so an observer that calls mates from the callback reads the new rows.
  observers_.notify([need](NearbyObserver& o) { o.nearbyMatesChanged(need); });
}

void NearbyModel::askForMates(unsigned long need) {
  base::assertMainThread();
  observers_.notify([need](NearbyObserver& o) { o.nearbyMatesWanted(need); });
}

void NearbyModel::finishLoading(unsigned long need) {
  base::assertMainThread();
  observers_.notify([need](NearbyObserver& o) { o.nearbyMatesLoaded(need); });
}

void NearbyModel::tapMate(const base::Value& row) {
  base::assertMainThread();
  observers_.notify([&row](NearbyObserver& o) { o.nearbyMateTapped(row); });
}
