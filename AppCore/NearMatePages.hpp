#pragma once

#include <memory>

namespace ui {
class ViewController;
}  // namespace ui

/// The four near-mates pages ("全部", "我要买车", "我要车险", "我要保养") as the home tab
/// shows them: the community builds them around the home tab's NearbyModel
/// (openers().nearMatePages), which carries their rows and their need both ways; this is
/// what the home tab does with the pages themselves. Page indices outside 0..3 are
/// ignored. Main thread only.
class NearMatePages {
 public:
  static constexpr long kPageCount = 4;

  virtual ~NearMatePages() = default;

  // The page of a need: 3 (any) is page 0, need n (0 to 2) page n + 1.
  static long getIndexFrom(long need) { return need == 3 ? 0 : need + 1; }
  // The inverse: page 0 is need 3, page n need n − 1.
  static long getReqTypeFromIndex(long index) { return index == 0 ? 3 : index - 1; }

  // The container, which the home tab lays out in its list pager.
  virtual std::shared_ptr<ui::ViewController> viewController() = 0;
  // Makes the page current from code, as a tap on its title would (the page then writes
  // its need and asks for rows by its own rule).
  virtual void selectPage(long index) = 0;
  // The page the container's own title bar shows.
  virtual long selectedPage() const = 0;
};
