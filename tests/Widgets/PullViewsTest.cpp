/*
 * Drags a simulated list to check the pull-down header and the pull-up footer attached to it:
 * their state, texts and frames, and the insets they put on the list. The base fixture makes lists
 * and performs the drags, and the derived fixtures attach a header or footer with a recording
 * delegate. Each offset reached in a drag can arm or disarm the view; lifting while armed starts
 * loading and asks the delegate, and finishedLoading returns the view to idle. The clock is set by
 * hand, so the date lines can be compared as exact text.
 */
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace widgets::test {
namespace {

using ui::EdgeInsets;
using ui::Point;
using ui::Rect;

// The instant is midnight UTC, so the expected texts read 08:00:00 only while dates are formatted
// at UTC+8.
constexpr double kNewYearShanghai = 1767225600;  // 2026-01-01 08:00:00 in Asia/Shanghai

// Counts the requests and keeps the state the header had during the latest one. With finishAtOnce
// set it calls back into the header before the request has returned.
class RefreshRecorder : public PullToRefreshViewDelegate {
 public:
  void pullToRefreshViewShouldRefresh(PullToRefreshView& view) override {
    ++refreshes;
    // Read inside the call, because the state may have moved on by the time a test can look.
    stateWhenAsked = view.state();
    if (finishAtOnce) { view.finishedLoading(); }
  }
  // This answer guards the dereference below: with no date set, reading the optional would be
  // undefined behaviour.
  bool answersPullToRefreshViewLastUpdated() const override { return date.has_value(); }
  double pullToRefreshViewLastUpdated(PullToRefreshView& /*view*/) override { return *date; }

  int refreshes = 0;
  int stateWhenAsked = -1;
  bool finishAtOnce = false;
  // While empty, the header's date line shows the current clock time instead.
  std::optional<double> date;
};

class LoadMoreRecorder : public PullToLoadMoreViewDelegate {
 public:
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override {
    ++loads;
    stateWhenAsked = view.state();
  }
  // False while no date is set, so the dereference below is reached only with a value.
  bool answersPullToLoadMoreViewLastUpdated() const override { return date.has_value(); }
  double PullToLoadMoreViewLastUpdated(PullToLoadMore& /*view*/) override { return *date; }

  int loads = 0;
  int stateWhenAsked = -1;
  std::optional<double> date;
};

/// A 320 × 400 list whose content is `contentHeight` high, as the list screens make it.
class PullViewsTest : public WidgetsTest {
 protected:
  std::shared_ptr<ui::ScrollView> makeList(double contentHeight) {
    // The list is 400 high, so content of height h ends at offset h − 400: 600 for 1000. Content
    // of 150 fits entirely and rests at 0.
    auto list = ui::ScrollView::create(Rect(0, 64, 320, 400));
    list->setContentSize({320, contentHeight});
    list->setAlwaysBounceVertical(true);  // a table pulls even when its rows fit
    return list;
  }

  // A finger drags the content to each offset in turn, then lifts.
  static void pull(ui::ScrollView& list, std::initializer_list<double> ys, bool lift = true) {
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is
    // recorded and the test carries on.
    ASSERT_TRUE(list.beginDragging());
    // The offsets are delivered one by one and x is kept, so a list such as {-80, 10} is a jump
    // between two places with nothing seen in between.
    for (double y : ys) { list.dragToContentOffset({list.contentOffset().x, y}); }
    // Without deceleration the list has come to rest when this returns, so tests can read the
    // final offset at once. With lift false the drag stays open, and the caller goes on dragging
    // or ends it.
    if (lift) { list.endDragging(/*decelerate=*/false); }
  }
};

// ---- the header

class PullToRefreshViewTest : public PullViewsTest {
 protected:
  // The clock is set before the header exists, because the header's first date line is read from
  // it.
  PullToRefreshViewTest() {
    env_.setWallNow(kNewYearShanghai);
    list_ = makeList(1000);
    header_ = PullToRefreshView::create(list_);
    list_->addSubview(header_);
    header_->setDelegate(recorder_);
  }

  std::shared_ptr<ui::ScrollView> list_;
  std::shared_ptr<PullToRefreshView> header_;
  std::shared_ptr<RefreshRecorder> recorder_ = std::make_shared<RefreshRecorder>();
};

// The header is as large as the list and lies one list height above the content, at y −400. Its
// parts are placed from its bottom edge: the date line at 400 − 30, the status line at 400 − 48
// and the spinner at 400 − 38, so a short pull already uncovers them.
TEST_F(PullToRefreshViewTest, SitsAboveTheContentWithItsLinesArrowAndSpinner) {
  EXPECT_EQ(header_->frame(), Rect(0, -400, 320, 400));
  EXPECT_EQ(header_->autoresizingMask(), ui::Autoresizing::kFlexibleWidth);
  EXPECT_EQ(header_->backgroundView()->frame(), Rect(0, 0, 320, 400));
  EXPECT_TRUE(header_->backgroundView()->image());
  EXPECT_EQ(header_->lastUpdatedLabel()->frame(), Rect(0, 370, 320, 20));
  EXPECT_EQ(header_->lastUpdatedLabel()->font(), ui::Font::system(12));
  EXPECT_EQ(header_->statusLabel()->frame(), Rect(0, 352, 320, 20));
  EXPECT_EQ(header_->statusLabel()->font(), ui::Font::boldSystem(13));
  EXPECT_EQ(header_->statusLabel()->textColor(), ui::Color::fromRGB(87, 108, 137));
  EXPECT_EQ(header_->statusLabel()->textAlignment(), ui::TextAlignment::center);
  // Turned half a turn about its centre, the arrow keeps its place.
  EXPECT_EQ(header_->arrowImage()->center(), ui::Point(26, 368));
  // Size is checked through the bounds, which a rotation does not alter. Centre (26, 368) with a
  // side of 32 puts the arrow's corner at (10, 352).
  EXPECT_EQ(header_->arrowImage()->bounds(), Rect(0, 0, 32, 32));
  EXPECT_TRUE(header_->arrowImage()->image());
  EXPECT_EQ(header_->activityView()->frame(), Rect(10, 362, 20, 20));
  EXPECT_EQ(header_->activityView()->style(), ui::ActivityIndicatorStyle::gray);

  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  EXPECT_EQ(header_->statusLabel()->text(), "下拉可以刷新...");
  EXPECT_EQ(header_->lastUpdatedLabel()->text(), "最后更新时间: 2026年1月1日 08:00:00");
  // Idle is half a turn and armed a full turn, so arming and disarming each rotate the arrow by
  // half a turn.
  EXPECT_DOUBLE_EQ(header_->arrowTurn(), M_PI);
  EXPECT_FALSE(header_->activityView()->isAnimating());

  header_->setShowColor(ui::Color::red());
  EXPECT_EQ(header_->statusLabel()->textColor(), ui::Color::red());
  EXPECT_EQ(header_->lastUpdatedLabel()->textColor(), ui::Color::red());
}

// The limit is strict: −65 leaves the header idle and −65.5 arms it. Moving back to −30, still
// above the content but short of the limit, disarms it.
TEST_F(PullToRefreshViewTest, ArmsOnlyPastSixtyFivePointsAndDisarmsWhenPushedBack) {
  pull(*list_, {-65}, /*lift=*/false);
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  list_->dragToContentOffset({0, -65.5});
  EXPECT_EQ(header_->state(), PullViewBase::kArmed);
  EXPECT_EQ(header_->statusLabel()->text(), "松开即可刷新...");
  EXPECT_DOUBLE_EQ(header_->arrowTurn(), 2 * M_PI);
  // The newest record is the arrow's turn, started by the change to armed.
  EXPECT_NEAR(ui::AnimationLog::last()->duration, PullViewBase::kArrowSeconds, 1e-9);
  EXPECT_EQ(header_->arrowImage()->alpha(), 1);

  list_->dragToContentOffset({0, -30});
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  EXPECT_EQ(header_->statusLabel()->text(), "下拉可以刷新...");
  EXPECT_DOUBLE_EQ(header_->arrowTurn(), M_PI);
  // Lifting while idle ends the drag without a request.
  list_->endDragging(false);
  EXPECT_EQ(recorder_->refreshes, 0);
}

// Follows one whole refresh: two offsets in one drag, the request on lifting, the wait with an
// open inset, and the return to idle, after which a new pull must work again.
TEST_F(PullToRefreshViewTest, ReleasingArmedAsksOnceAndHoldsTheListSixtyPointsDownUntilFinished) {
  pull(*list_, {-40, -80});
  EXPECT_EQ(recorder_->refreshes, 1);
  EXPECT_EQ(recorder_->stateWhenAsked, PullViewBase::kLoading);
  EXPECT_EQ(header_->statusLabel()->text(), "加载中...");
  // The top inset of 60 is what keeps the header in sight: it makes −60 a resting offset, where
  // the list would otherwise settle at 0.
  EXPECT_EQ(list_->contentInset(), (EdgeInsets{60, 0, 0, 0}));
  EXPECT_EQ(list_->contentOffset(), Point(0, -60));  // came to rest inside the new inset
  EXPECT_TRUE(header_->activityView()->isAnimating());
  EXPECT_EQ(header_->arrowImage()->alpha(), 0);
  // The arrow is hidden but already turned back to its idle position, so it is right when it
  // reappears.
  EXPECT_DOUBLE_EQ(header_->arrowTurn(), M_PI);

  // Offsets set from code while loading ask nothing more.
  list_->setContentOffset({0, -10});
  list_->setContentOffset({0, -60});
  // Five seconds pass without an answer, and the header neither asks again nor gives up.
  env_.fastForwardBy(5);
  EXPECT_EQ(recorder_->refreshes, 1);
  EXPECT_EQ(header_->state(), PullViewBase::kLoading);

  // The clock must move before finishedLoading, which rewrites the date line: 08:00:00 plus 65
  // seconds gives 08:01:05.
  env_.setWallNow(kNewYearShanghai + 65);
  // Emptied so that the search further down sees only animations started by finishing.
  ui::AnimationLog::clear();
  header_->finishedLoading();
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  EXPECT_EQ(list_->contentInset(), EdgeInsets{});
  EXPECT_EQ(list_->contentOffset(), Point(0, 0));  // the header is covered again
  EXPECT_FALSE(header_->activityView()->isAnimating());
  EXPECT_EQ(header_->arrowImage()->alpha(), 1);
  EXPECT_EQ(header_->lastUpdatedLabel()->text(), "最后更新时间: 2026年1月1日 08:01:05");
  // Looks through all the records, not only the last, so the order in which finishing starts its
  // animations does not matter.
  bool finishAnimated = false;
  for (const auto& r : ui::AnimationLog::records()) {
    finishAnimated |= std::abs(r.duration - PullViewBase::kFinishSeconds) < 1e-9;
  }
  EXPECT_TRUE(finishAnimated);

  // The header is idle by now, so this call must not disturb it; the pull that follows still
  // brings the count to 2.
  header_->finishedLoading();  // a second reply
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  pull(*list_, {-70});
  EXPECT_EQ(recorder_->refreshes, 2);
}

// Finishing counts only while loading. Both other states are tried: idle first, then armed with
// the finger still down.
TEST_F(PullToRefreshViewTest, FinishedLoadingOutsideLoadingChangesNothing) {
  header_->finishedLoading();
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  pull(*list_, {-70}, /*lift=*/false);
  // An inset of 5 serves as a marker: a finish that took effect would reset it to zero, as it does
  // after a real load.
  list_->setContentInset({5, 0, 0, 0});
  header_->finishedLoading();
  EXPECT_EQ(header_->state(), PullViewBase::kArmed);
  EXPECT_EQ(list_->contentInset(), (EdgeInsets{5, 0, 0, 0}));
}

// A reply may come in the middle of a drag. Finishing then goes idle without moving the offset,
// which would pull the content from under the finger; the list settles only on lifting.
TEST_F(PullToRefreshViewTest, AReplyWhileTheFingerHoldsTheListLeavesItWhereTheFingerHasIt) {
  pull(*list_, {-70});
  ASSERT_EQ(header_->state(), PullViewBase::kLoading);
  ASSERT_TRUE(list_->beginDragging());
  list_->dragToContentOffset({0, -40});
  header_->finishedLoading();
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  EXPECT_EQ(list_->contentOffset(), Point(0, -40));
  list_->endDragging(false);
  // With the 60-point inset gone, the resting place is 0 again.
  EXPECT_EQ(list_->contentOffset(), Point(0, 0));
  // The second drag reached only −40, so lifting it adds no request.
  EXPECT_EQ(recorder_->refreshes, 1);
}

// While loading, each dragged offset sets the top inset to the distance pulled down, held between
// 0 and 60: −20 gives 20, 0 and 150 give 0, and −100 gives 60.
TEST_F(PullToRefreshViewTest, DraggingWhileLoadingClosesTheGapAndReopensAtMostSixtyPoints) {
  pull(*list_, {-70});
  ASSERT_EQ(header_->state(), PullViewBase::kLoading);
  ASSERT_TRUE(list_->beginDragging());
  list_->dragToContentOffset({0, -20});
  EXPECT_EQ(list_->contentInset(), (EdgeInsets{20, 0, 0, 0}));
  list_->dragToContentOffset({0, 0});
  EXPECT_EQ(list_->contentInset(), EdgeInsets{});
  list_->dragToContentOffset({0, 150});
  EXPECT_EQ(list_->contentInset(), EdgeInsets{});
  list_->dragToContentOffset({0, -100});
  EXPECT_EQ(list_->contentInset(), (EdgeInsets{60, 0, 0, 0}));
  EXPECT_EQ(header_->state(), PullViewBase::kLoading);  // no re-arming while loading
  list_->endDragging(false);
  // The drag went past −65, yet lifting asks nothing, because a loading header does not arm.
  EXPECT_EQ(recorder_->refreshes, 1);
}

// Disarming needs an offset between the limit and the resting place. A jump from −80 straight to
// 10 skips that range, so the header stays armed and lifting still refreshes, although the list is
// no longer pulled down.
TEST_F(PullToRefreshViewTest, AnOffsetJumpingPastTheRestingPlaceStaysArmedAndStillRefreshes) {
  pull(*list_, {-80, 10}, /*lift=*/false);
  EXPECT_EQ(header_->state(), PullViewBase::kArmed);
  list_->endDragging(false);
  EXPECT_EQ(recorder_->refreshes, 1);
  EXPECT_EQ(header_->state(), PullViewBase::kLoading);
}

// Loading does not depend on someone being there to ask. The header still waits for
// finishedLoading, so whoever runs it without a delegate has to make that call.
TEST_F(PullToRefreshViewTest, WithoutADelegateReleasingStillLoadsUntilFinished) {
  header_->setDelegate({});
  pull(*list_, {-70});
  EXPECT_EQ(header_->state(), PullViewBase::kLoading);
  header_->finishedLoading();
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
}

// Here finishedLoading runs inside the request, itself inside endDragging. The header must be
// fully in its loading state before it asks and must not restore that state or its inset
// afterwards, or the list would stay 60 points down with no reply to come.
TEST_F(PullToRefreshViewTest, ADelegateThatFinishesAtOnceLeavesTheHeaderIdle) {
  recorder_->finishAtOnce = true;
  pull(*list_, {-70});
  EXPECT_EQ(recorder_->refreshes, 1);
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  EXPECT_EQ(list_->contentInset(), EdgeInsets{});
  EXPECT_EQ(list_->contentOffset(), Point(0, 0));
}

TEST_F(PullToRefreshViewTest, TheLastUpdateLineShowsTheDelegatesDateWhenItAnswersOne) {
  // One day and one hour after the start, hence 2 January at 09:00.
  recorder_->date = kNewYearShanghai + 86400 + 3600;
  // Setting the recorder's date notifies nobody, so the line has to be refreshed by hand.
  header_->refreshLastUpdatedDate();
  EXPECT_EQ(header_->lastUpdatedLabel()->text(), "最后更新时间: 2026年1月2日 09:00:00");
}

TEST_F(PullToRefreshViewTest, FollowsTheContentSidewaysAndStopsWatchingWhenGone) {
  // Content twice as wide as the list makes a sideways offset of 100 possible. The header takes x
  // from that offset, which keeps it in the visible part.
  list_->setContentSize({640, 1000});
  list_->setContentOffset({100, 0});
  EXPECT_EQ(header_->frame(), Rect(100, -400, 320, 400));

  // The superview and the fixture both own the header, so both have to let go before the weak
  // pointer can expire.
  std::weak_ptr<PullToRefreshView> weak = header_;
  header_->removeFromSuperview();
  header_.reset();
  EXPECT_TRUE(weak.expired());  // the list does not keep it
  pull(*list_, {-70});          // nothing hears the offset any more
  EXPECT_EQ(recorder_->refreshes, 0);
}

// ---- the footer

class PullToLoadMoreTest : public PullViewsTest {
 protected:
  // The footer takes its place from the list's sizes when it is created, so the content size has
  // to be set before this is called.
  std::shared_ptr<PullToLoadMore> makeFooter(const std::shared_ptr<ui::ScrollView>& list) {
    auto footer = PullToLoadMore::create(list);
    list->addSubview(footer);
    footer->setDelegate(recorder_);
    return footer;
  }

  // Shared by all the footers a test makes, so loads adds up across several lists.
  std::shared_ptr<LoadMoreRecorder> recorder_ = std::make_shared<LoadMoreRecorder>();
};

// The footer starts at the larger of the content height and the list height: 1000 for the long
// list and 400 for content of 150, so it never covers the visible area of a list whose rows fit.
TEST_F(PullToLoadMoreTest, SitsBelowTheContentWithShadowedLines) {
  env_.setWallNow(kNewYearShanghai);
  auto list = makeList(1000);
  auto footer = makeFooter(list);
  EXPECT_EQ(footer->frame(), Rect(0, 1000, 320, 400));
  EXPECT_FLOAT_EQ(footer->lastScrollHeight(), 1000);
  EXPECT_FALSE(footer->isHidden());
  EXPECT_EQ(footer->statusLabel()->frame(), Rect(0, 12, 320, 20));
  EXPECT_EQ(footer->lastUpdatedLabel()->frame(), Rect(0, 30, 320, 20));
  EXPECT_EQ(footer->statusLabel()->shadowColor(), ui::Color::fromWhite(0.9, 1));
  EXPECT_EQ(footer->statusLabel()->shadowOffset(), ui::Size(0, 1));
  // Centre (22, 26) with a size of 24 × 52 puts the arrow's corner at (10, 0). Unlike the
  // header's, this image view holds no picture.
  EXPECT_EQ(footer->arrowImage()->center(), ui::Point(22, 26));
  EXPECT_EQ(footer->arrowImage()->bounds(), Rect(0, 0, 24, 52));
  EXPECT_FALSE(footer->arrowImage()->image());
  EXPECT_EQ(footer->activityView()->frame(), Rect(10, 22, 20, 20));
  EXPECT_EQ(footer->statusLabel()->text(), "上拉可以加载更多...");
  EXPECT_EQ(footer->lastUpdatedLabel()->text(), "最后更新时间: 2026年1月1日 08:00:00");

  // Content shorter than the list: the footer sits at the list's bottom edge.
  auto shortList = makeList(150);
  EXPECT_EQ(PullToLoadMore::create(shortList)->frame(), Rect(0, 400, 320, 400));

  // A list not laid out yet: the screen's sizes stand in, the height it saw is kept.
  auto unsized = ui::ScrollView::create();
  auto early = PullToLoadMore::create(unsized);
  EXPECT_EQ(early->frame(), Rect(0, 568, 320, 568));
  EXPECT_FLOAT_EQ(early->lastScrollHeight(), 0);
}

TEST_F(PullToLoadMoreTest, ArmsOnlyPastSixtyFivePointsBeyondTheEnd) {
  auto list = makeList(1000);
  auto footer = makeFooter(list);
  // The end of the content is at offset 600 (1000 − 400).
  pull(*list, {300, 665}, /*lift=*/false);
  EXPECT_EQ(footer->state(), PullViewBase::kIdle);
  list->dragToContentOffset({0, 665.5});
  EXPECT_EQ(footer->state(), PullViewBase::kArmed);
  EXPECT_EQ(footer->statusLabel()->text(), "松开即可加载更多...");
  list->dragToContentOffset({0, 640});
  EXPECT_EQ(footer->state(), PullViewBase::kIdle);
  // The same drag can arm the footer again after disarming it; only the state at the moment of
  // lifting decides.
  list->dragToContentOffset({0, 700});
  list->endDragging(false);
  EXPECT_EQ(recorder_->loads, 1);
  EXPECT_EQ(recorder_->stateWhenAsked, PullViewBase::kLoading);
  EXPECT_EQ(footer->statusLabel()->text(), "加载中...");
  EXPECT_TRUE(footer->activityView()->isAnimating());
  EXPECT_EQ(list->contentInset(), EdgeInsets{});  // loading opens no gap
  // With no bottom inset the list springs back to the end of its content, unlike the header, which
  // holds the list open.
  EXPECT_EQ(list->contentOffset(), Point(0, 600));
}

// For content shorter than the list the end counts as 0, not 150 − 400 = −250. The footer
// therefore arms past 65 and not as soon as the list is touched.
TEST_F(PullToLoadMoreTest, ShortContentArmsWhenPulledUpPastSixtyFivePoints) {
  auto list = makeList(150);
  auto footer = makeFooter(list);
  pull(*list, {65}, /*lift=*/false);
  EXPECT_EQ(footer->state(), PullViewBase::kIdle);
  list->dragToContentOffset({0, 65.5});
  EXPECT_EQ(footer->state(), PullViewBase::kArmed);
  EXPECT_EQ(footer->frame().y(), 400);
}

TEST_F(PullToLoadMoreTest, FinishedLoadingEndsALoadAtAnyTimeAndHidesTheFooterUntilTheNextDrag) {
  // A list with no rows whose screen sends nothing for a pull-up: it still calls
  // finishedLoading, at once or later.
  auto list = makeList(0);
  auto footer = makeFooter(list);
  // Nothing is loading yet, so this leaves the footer idle and, above all, visible; only finishing
  // a real load hides it.
  footer->finishedLoading();
  EXPECT_EQ(footer->state(), PullViewBase::kIdle);
  EXPECT_FALSE(footer->isHidden());

  pull(*list, {80});
  ASSERT_EQ(footer->state(), PullViewBase::kLoading);
  EXPECT_EQ(recorder_->loads, 1);
  // There is no time limit on a load: half a minute later the footer is still waiting.
  env_.fastForwardBy(30);
  EXPECT_EQ(footer->statusLabel()->text(), "加载中...");  // stays until told
  footer->finishedLoading();
  EXPECT_EQ(footer->state(), PullViewBase::kIdle);
  EXPECT_TRUE(footer->isHidden());
  EXPECT_FALSE(footer->activityView()->isAnimating());
  footer->finishedLoading();
  EXPECT_EQ(footer->state(), PullViewBase::kIdle);

  ASSERT_TRUE(list->beginDragging());
  // The first dragged offset shows the footer again. At 10 it is far from the limit, so lifting
  // loads nothing more.
  list->dragToContentOffset({0, 10});
  EXPECT_FALSE(footer->isHidden());
  list->endDragging(false);
  EXPECT_EQ(recorder_->loads, 1);
}

// Past the end, the bottom inset is the offset itself, capped at 60, and not the distance pulled
// past the end. At 620 that gives 60 where the distance would give 20; at 600, no longer past the
// end, it is 0.
TEST_F(PullToLoadMoreTest, DraggingWhileLoadingInsetsTheBottomByTheOffsetItself) {
  auto list = makeList(1000);
  auto footer = makeFooter(list);
  pull(*list, {670});
  ASSERT_EQ(footer->state(), PullViewBase::kLoading);
  ASSERT_TRUE(list->beginDragging());
  list->dragToContentOffset({0, 620});  // 20 past the end: bottom min(620, 60)
  EXPECT_EQ(list->contentInset(), (EdgeInsets{0, 0, 60, 0}));
  list->dragToContentOffset({0, 600});
  EXPECT_EQ(list->contentInset(), EdgeInsets{});
  list->endDragging(false);

  auto shortList = makeList(150);
  auto shortFooter = makeFooter(shortList);
  pull(*shortList, {70});
  ASSERT_TRUE(shortList->beginDragging());
  // The end counts as 0 here, so offset and distance agree: min(25, 60) = 25, below the cap.
  shortList->dragToContentOffset({0, 25});
  EXPECT_EQ(shortList->contentInset(), (EdgeInsets{0, 0, 25, 0}));
  shortList->endDragging(false);
  // One load from each of the two lists; the drags made while loading added none.
  EXPECT_EQ(recorder_->loads, 2);
}

// As with the header, disarming needs an offset between the end and the limit, here 600 to 665. A
// jump from 680 to 590 misses that range, and lifting still loads.
TEST_F(PullToLoadMoreTest, AJumpBackPastTheEndStaysArmedAndStillLoads) {
  auto list = makeList(1000);
  auto footer = makeFooter(list);
  pull(*list, {680, 590}, /*lift=*/false);
  EXPECT_EQ(footer->state(), PullViewBase::kArmed);
  list->endDragging(false);
  EXPECT_EQ(recorder_->loads, 1);
}

// New content does not move the footer by itself; the next dragged offset does. The end is then
// 1500 − 400 = 1100 and the limit 1165, so 1165 stays idle and 1166 arms. With the old limit of
// 665 both would have armed it.
TEST_F(PullToLoadMoreTest, MovesToTheNewEndOfGrownContentAtTheNextDrag) {
  auto list = makeList(1000);
  auto footer = makeFooter(list);
  list->setContentSize({320, 1500});
  EXPECT_EQ(footer->frame().y(), 1000);  // not yet
  ASSERT_TRUE(list->beginDragging());
  list->dragToContentOffset({0, 100});
  EXPECT_EQ(footer->frame(), Rect(0, 1500, 320, 400));
  EXPECT_FLOAT_EQ(footer->lastScrollHeight(), 1500);
  list->dragToContentOffset({0, 1165});
  EXPECT_EQ(footer->state(), PullViewBase::kIdle);
  list->dragToContentOffset({0, 1166});
  EXPECT_EQ(footer->state(), PullViewBase::kArmed);
  list->endDragging(false);
}

TEST_F(PullToLoadMoreTest, WithoutADelegateReleasingStillLoadsAndTheDelegatesDateIsShown) {
  auto list = makeList(1000);
  auto footer = PullToLoadMore::create(list);
  list->addSubview(footer);
  pull(*list, {700});
  EXPECT_EQ(footer->state(), PullViewBase::kLoading);

  recorder_->date = kNewYearShanghai + 30;
  // Set before finishing, because finishedLoading rewrites the date line and asks the delegate for
  // its date then.
  footer->setDelegate(recorder_);
  footer->finishedLoading();
  EXPECT_EQ(footer->lastUpdatedLabel()->text(), "最后更新时间: 2026年1月1日 08:00:30");
}

// A list whose content changed makes a new footer, here from inside the delegate call.
class FooterReplacer : public PullToLoadMoreViewDelegate {
 public:
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override {
    ++loads;
    // Takes its own hold on the list first, because the next two lines drop the owners of the view
    // it came from.
    auto list = view.scrollView();
    view.removeFromSuperview();
    footer.reset();  // the list drops the old footer while it is still being told
    // The new size has to be set before the new footer is created, since that is when the footer
    // reads it and places itself at 2000.
    list->setContentSize({320, 2000});
    footer = PullToLoadMore::create(list);
    list->addSubview(footer);
    footer->setDelegate(self);
  }
  std::shared_ptr<PullToLoadMore> footer;
  // Weak, so the object does not keep itself alive. The test must fill it before the first load,
  // or the new footer would get no delegate.
  std::weak_ptr<FooterReplacer> self;
  int loads = 0;
};

// The old footer is released by both its owners in the middle of its own request, so it must
// survive until that call is over and must not touch the list as if it were still in charge.
TEST_F(PullToLoadMoreTest, AListMayReplaceItsFooterWhileItIsAskedToLoad) {
  auto list = makeList(1000);
  auto replacer = std::make_shared<FooterReplacer>();
  replacer->self = replacer;
  replacer->footer = PullToLoadMore::create(list);
  list->addSubview(replacer->footer);
  replacer->footer->setDelegate(replacer);
  std::weak_ptr<PullToLoadMore> old = replacer->footer;

  pull(*list, {700});
  EXPECT_EQ(replacer->loads, 1);
  // Nothing may hold the old footer once the pull has returned.
  EXPECT_TRUE(old.expired());
  // The replacement starts idle and does not inherit the load that was under way.
  EXPECT_EQ(replacer->footer->state(), PullViewBase::kIdle);
  EXPECT_EQ(replacer->footer->frame().y(), 2000);
  // The new end is 2000 − 400 = 1600 and the limit 1665, so 1666 is just enough.
  pull(*list, {1666});
  EXPECT_EQ(replacer->loads, 2);
}

}  // namespace
}  // namespace widgets::test
