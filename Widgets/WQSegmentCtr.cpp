/*
 * Ties a segment bar and a paging scroll view together so that each follows the other. A tap goes
 * from the bar to segmentValueChange, which moves the pages and loads one; a swipe goes from
 * scrollViewDidScroll to the bar, whose segmentSelectEvent then loads the page. The circle ends
 * because the bar ignores an index it already has. The container is delegate to both, so set-up
 * runs after a shared pointer owns it.
 */
#include "Widgets/WQSegmentCtr.hpp"

#include "AppCore/BaseController.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/RVScrollView.hpp"

#include <cmath>

namespace {

// The room the container's view has above the given frame (a status and a navigation bar).
constexpr double kBarsHeight = 64;

}  // namespace

std::shared_ptr<WQSegmentCtr> WQSegmentCtr::create(const ui::Rect& frame, std::vector<std::string> titleArr,
                                                   std::vector<std::shared_ptr<ui::ViewController>> subCtrs,
                                                   unsigned long segmentType) {
  return create(frame, std::move(titleArr), std::move(subCtrs), segmentType, 0, 0);
}

std::shared_ptr<WQSegmentCtr> WQSegmentCtr::create(const ui::Rect& frame, std::vector<std::string> titleArr,
                                                   std::vector<std::shared_ptr<ui::ViewController>> subCtrs,
                                                   unsigned long segmentType, double offsetOne, double offsetTwo) {
  auto container = std::shared_ptr<WQSegmentCtr>(new WQSegmentCtr);
  container->setUp(frame, std::move(titleArr), std::move(subCtrs), segmentType, offsetOne, offsetTwo);
  return container;
}

std::shared_ptr<WQSegmentCtr> WQSegmentCtr::subInitWithFrame(const ui::Rect& frame, std::vector<std::string> titleArr,
                                                             std::vector<std::shared_ptr<ui::ViewController>> subCtrs,
                                                             unsigned long segmentType) {
  return create(frame, std::move(titleArr), std::move(subCtrs), segmentType, 0, 0);
}

void WQSegmentCtr::setUp(const ui::Rect& frame, std::vector<std::string> titleArr,
                         std::vector<std::shared_ptr<ui::ViewController>> subCtrs, unsigned long segmentType,
                         double offsetOne, double offsetTwo) {
  base::assertMainThread();
  auto me = std::static_pointer_cast<WQSegmentCtr>(self());
  const double viewHeight = frame.height() + kBarsHeight + offsetOne;
  view()->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), viewHeight));
  titleArr_ = std::move(titleArr);
  subCtrs_ = std::move(subCtrs);
  pageWidth_ = ui::Screen::mainScreen()->bounds().width();
  // offsetOne was added to viewHeight and comes off again, so it lengthens the view but not the
  // pages. A frame height of 500 with offsets 44 and 30 gives a view of 608 and pages of 500 − 30
  // − 30 = 440.
  pageHeight_ = viewHeight - kBarsHeight - kBarHeight - offsetOne - offsetTwo;

  segment_ = WQSegment::create(ui::Rect(0, 0, pageWidth_, kBarHeight), titleArr_, segmentType);
  segment_->setDelegate(me);
  view()->addSubview(segment_);

  subScroll_ = RVScrollView::create(ui::Rect(0, kBarHeight, pageWidth_, pageHeight_));
  // The scrollable width follows the titles, while the pages below are placed by controller index,
  // so both lists need the same length and order.
  subScroll_->setContentSize({pageWidth_ * static_cast<double>(titleArr_.size()), pageHeight_});
  subScroll_->setPagingEnabled(true);
  subScroll_->setDelegate(me);
  view()->addSubview(subScroll_);

  for (size_t i = 0; i < subCtrs_.size(); ++i) {
    const auto& page = subCtrs_[i];
    // A null entry leaves its slot blank; the pages after it keep their index and position.
    if (!page) { continue; }
    auto hooks = std::dynamic_pointer_cast<BaseController>(page);
    // The bar starts on item 0 without a callback, so the first load is arranged here. Being
    // posted to the run loop, it comes after UIInitWithFrame below has built the page.
    if (i == 0 && hooks) {
      // The page itself, not the container, is kept for the delayed call: it runs
      // while the page lives.
      std::weak_ptr<BaseController> weakPage = hooks;
      base::RunLoop::main().postDelayed(kFirstReloadSeconds, [weakPage] {
        if (auto p = weakPage.lock()) { p->subReloadData(); }
      });
    }
    page->view()->setFrame(ui::Rect(static_cast<double>(i) * pageWidth_, 0, pageWidth_, pageHeight_));
    if (hooks) { hooks->UIInitWithFrame(ui::Rect(0, 0, pageWidth_, pageHeight_)); }
    subScroll_->addSubview(page->view());
  }
}

// The cast yields null both for a missing page and for one that is not a BaseController, so either
// is passed over.
void WQSegmentCtr::reloadPage(long index) {
  if (index < 0 || index >= static_cast<long>(subCtrs_.size())) { return; }
  if (auto hooks = std::dynamic_pointer_cast<BaseController>(subCtrs_[static_cast<size_t>(index)])) {
    hooks->subReloadData();
  }
}

void WQSegmentCtr::segmentValueChange(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) { return; }
  auto keep = self();
  subScroll_->setContentOffset({sender->tag() * pageWidth_, 0}, /*animated=*/false);
  reloadPage(sender->tag());
}

// Does not scroll: during a swipe the offset is already under the finger, and setSelect sets it
// itself.
void WQSegmentCtr::segmentSelectEvent(long index) {
  reloadPage(index);
}

void WQSegmentCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double w = scrollView.frame().width();
  // Written as a negation so that NaN is turned away along with zero and negative widths.
  if (!(w > 0)) { return; }
  const double x = scrollView.contentOffset().x;
  // Rounds to the nearest page. At width 320, x 159 gives floor(−0.003) + 1 = 0 and x 160 gives 1.
  // The floor matters: a bare cast would turn the −0.5 at x 0 into 0 and name page 1.
  const long index = static_cast<long>(std::floor((x - w / 2) / w)) + 1;
  // Bouncing more than half a page past either end names a page that does not exist.
  if (index < 0 || index >= static_cast<long>(titleArr_.size())) { return; }
  // Runs on each scroll report; the bar lets just a changed index through to segmentSelectEvent.
  segment_->setSelectIndex(index);
}

void WQSegmentCtr::setSelect(long index) {
  base::assertMainThread();
  if (index < 0 || index >= static_cast<long>(subCtrs_.size())) { return; }
  auto keep = self();
  segment_->setSelectIndex(index);
  subScroll_->setContentOffset({static_cast<double>(index) * pageWidth_, 0}, /*animated=*/false);
  // The bar stays silent for its current index, so this direct call is what loads the current page
  // again.
  reloadPage(index);
}
