#pragma once

#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/WQSegment.hpp"

#include <memory>
#include <string>
#include <vector>

class RVScrollView;

/// The tabbed page container: a WQSegment bar of titles (0, 0, W, 30) over a paging
/// RVScrollView holding one page controller per title side by side, W being the main
/// screen's width. Tapping a title jumps to its page, swiping selects the title of the
/// page whose centre is nearest, and every time a page becomes current it is asked to
/// load (BaseController::subReloadData); each page builds its views once, in
/// UIInitWithFrame with its bounds (0, 0, W, page area height). Pages that are not
/// BaseControllers are laid out but hear no hooks.
///
/// When a page is asked, exactly (screens count on it):
/// - page 0, 0.1 s after set-up (on the run loop), whatever happens meanwhile;
/// - a tapped title's page once (the bar records the selection before the scroll the
///   jump causes, so that scroll asks nothing);
/// - setSelect with another page: twice (through the bar's callback, then directly);
///   with the current page: once;
/// - during a swipe, the page under every half-page crossing, also when the finger
///   moves back before lifting. An overscroll index without a page is ignored.
///
/// The container holds its pages for its whole life. The current page is the bar's
/// lastSelectedIndex. Main thread only.
class WQSegmentCtr : public ui::ViewController, public ui::ScrollViewDelegate, public WQSegmentDelegate {
 public:
  static constexpr double kBarHeight = 30;
  static constexpr double kFirstReloadSeconds = 0.1;

  // The container's view is `frame` 64 points higher; the page area is frame height − 30.
  static std::shared_ptr<WQSegmentCtr> create(const ui::Rect& frame, std::vector<std::string> titleArr,
                                              std::vector<std::shared_ptr<ui::ViewController>> subCtrs,
                                              unsigned long segmentType);
  // The view is 64 + offsetOne points higher than `frame`; the page area is frame height
  // − 30 − offsetTwo (the near-mates lists use 44 and 30).
  static std::shared_ptr<WQSegmentCtr> create(const ui::Rect& frame, std::vector<std::string> titleArr,
                                              std::vector<std::shared_ptr<ui::ViewController>> subCtrs,
                                              unsigned long segmentType, double offsetOne, double offsetTwo);
  // The same set-up as the first form; the product pages use it for their inner tabs.
  static std::shared_ptr<WQSegmentCtr> subInitWithFrame(const ui::Rect& frame, std::vector<std::string> titleArr,
                                                        std::vector<std::shared_ptr<ui::ViewController>> subCtrs,
                                                        unsigned long segmentType);

  static constexpr base::ClassInfo kClass{"WQSegmentCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<WQSegment>& segment() const { return segment_; }
  const std::vector<std::string>& titleArr() const { return titleArr_; }
  const std::vector<std::shared_ptr<ui::ViewController>>& subCtrs() const { return subCtrs_; }
  const std::shared_ptr<RVScrollView>& subScroll() const { return subScroll_; }
  double pageAreaHeight() const { return pageHeight_; }

  // Shows the page from code (see the class comment for how often it is asked). An
  // index without a page does nothing.
  void setSelect(long index);

  void segmentValueChange(const std::shared_ptr<ui::Button>& sender) override;
  void segmentSelectEvent(long index) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  WQSegmentCtr() = default;

  void setUp(const ui::Rect& frame, std::vector<std::string> titleArr,
             std::vector<std::shared_ptr<ui::ViewController>> subCtrs, unsigned long segmentType, double offsetOne,
             double offsetTwo);
  // subReloadData on the page at `index`, when there is one and it answers the hooks.
  void reloadPage(long index);

  std::shared_ptr<WQSegment> segment_;
  std::vector<std::string> titleArr_;
  std::vector<std::shared_ptr<ui::ViewController>> subCtrs_;
  std::shared_ptr<RVScrollView> subScroll_;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
};
