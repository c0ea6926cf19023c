#pragma once

#include "Platform/base/Value.hpp"

#include <memory>

/// Hears the near-mates pages ask for rows: the home tab, which fetches the nearby car
/// mates of the need and hands them back with NearMatePages::setNearTypeData.
class RVNearMateMixListDelegate {
 public:
  virtual ~RVNearMateMixListDelegate() = default;
  // need: a NeedType (0 buy a car, 1 insurance, 2 maintenance, 3 any).
  virtual void getMateMixListWithType(unsigned long need) = 0;
};

/// The four near-mates pages ("全部", "我要买车", "我要车险", "我要保养") as the home tab
/// uses them. The community builds them (openers().nearMatePages); the catalogue's home tab
/// owns, feeds and hears them without knowing their class. Rows are NearMateRow
/// dictionaries. Page indices outside 0..3 are ignored. Main thread only.
class NearMatePages {
 public:
  static constexpr long kPageCount = 4;

  virtual ~NearMatePages() = default;

  // The page of a need: 3 (any) is page 0, need n (0 to 2) page n + 1.
  static long getIndexFrom(long need) { return need == 3 ? 0 : need + 1; }
  // The inverse: page 0 is need 3, page n need n − 1.
  static long getReqTypeFromIndex(long index) { return index == 0 ? 3 : index - 1; }

  virtual void setDelegate(std::weak_ptr<RVNearMateMixListDelegate> delegate) = 0;
  // The rows go to the page of the need, whose table reloads.
  virtual void setNearTypeData(unsigned long need, const base::Value& rows) = 0;
  // Makes the page current from code, as a tap on its title would (the page then asks
  // for rows by its own rule).
  virtual void selectPage(long index) = 0;
  // The page the container's own title bar shows.
  virtual long selectedPage() const = 0;
  // A page's rows (an empty list for an index without a page); setting them reloads its table.
  virtual base::Value pageRows(long index) const = 0;
  virtual void setPageRows(long index, const base::Value& rows) = 0;
  // Ends the page's pull-down loading state (nothing when it is not loading).
  virtual void finishPageLoading(long index) = 0;
};
