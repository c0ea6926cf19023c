#pragma once

#include "Platform/base/ObserverList.hpp"
#include "Platform/base/Value.hpp"

#include <array>
#include <memory>

/// Hears a NearbyModel; every method has an empty default. Held weakly.
class NearbyObserver {
 public:
  virtual ~NearbyObserver() = default;

  // A near-mates page wants the mates of `need` (the home tab fetches them).
  virtual void nearbyMatesWanted(unsigned long need) { (void)need; }
  // The mates of `need` were replaced.
  virtual void nearbyMatesChanged(unsigned long need) { (void)need; }
  // The fetch for `need` has ended, with rows or without.
  virtual void nearbyMatesLoaded(unsigned long need) { (void)need; }
  // A near-mates page's row was tapped: the very row shown (the home tab opens the mate).
  virtual void nearbyMateTapped(const base::Value& row) { (void)row; }
};

/// The nearby car mates of the home tab, one list of NearMateRow per need, and the need
/// its requests are for. The home tab makes it and hands it to the near-mates pages (the
/// community's): the pages write the need of the page that becomes current and ask for
/// mates and pass on taps on their rows; the home tab fetches the mates and sets them here
/// and opens a tapped mate; both observe it. Needs are the
/// NeedType values 0 (buy a car), 1 (insurance), 2 (maintenance) and 3 (any); a list for
/// a need outside them is empty and setting it does nothing. Main thread only.
class NearbyModel {
 public:
  static constexpr unsigned long kNeedCount = 4;

  static std::shared_ptr<NearbyModel> create();

  // The need of the home tab's requests: the need of the near-mates page shown last, or
  // the one chosen since (the filter, the need overlay, the stored choice). 0 until set.
  long need() const { return need_; }
  void setNeed(long need) { need_ = need; }

  // The mates of `need`, shared by reference (an empty list until set).
  base::Value mates(unsigned long need) const;
  // Replaces the list (a value that is no list counts as an empty one), then tells the
  // observers nearbyMatesChanged.
  void setMates(unsigned long need, const base::Value& rows);
  // Tells the observers nearbyMatesWanted.
  void askForMates(unsigned long need);
  // Tells the observers nearbyMatesLoaded.
  void finishLoading(unsigned long need);
  // Tells the observers nearbyMateTapped.
  void tapMate(const base::Value& row);

  void addObserver(const std::shared_ptr<NearbyObserver>& observer) { observers_.add(observer); }
  void removeObserver(const NearbyObserver* observer) { observers_.remove(observer); }

 private:
  NearbyModel();

  long need_ = 0;
  std::array<base::Value, kNeedCount> mates_;
  base::ObserverList<NearbyObserver> observers_;
};
