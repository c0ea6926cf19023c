/*
 * Checks a scroll view's offset, insets, paging and zoom, and above all the order in which its
 * delegate and observers hear of changes. The fixture puts one scroll view in a root and gives it
 * a delegate that logs each callback as text, with the offset at that moment where it matters.
 * Tests move the content from code, through a scroll driver that is given target offsets, or
 * through simulated touches, then compare the final offset and the log. A derived fixture adds a
 * photo whose insets are set again on every zoom change.
 */
#include "Platform/ui/ScrollView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/Platform/ui/ImageTestSupport.hpp"
#include "tests/support/ScrollDriver.hpp"
#include "tests/support/UiDriver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// The g format drops trailing zeros, so 100.0 prints as 100 and the expected strings can be
// written with short numbers. It keeps six significant digits, so these texts are no test of tiny
// differences.
std::string text(Point p) {
  return fmt::format("({:g}, {:g})", p.x, p.y);
}

// A scroll view delegate that logs what it hears, with the offset at that moment, and
// runs an optional clamp inside did-scroll (as screens do).
class ScrollLog : public ScrollViewDelegate {
 public:
  std::vector<std::string> events;
  // Optional hooks, run after the event has been logged. A hook that changes the scroll view
  // causes nested callbacks, and their entries then follow the entry of the change that set them
  // off.
  std::function<void(ScrollView&)> onScroll;
  std::function<void(ScrollView&)> onZoom;
  // Null by default, which tells the scroll view that it has nothing to zoom.
  std::shared_ptr<View> zoomView;

  void scrollViewDidScroll(ScrollView& s) override {
    // The dragging and decelerating flags are read during the callback, so the log shows the phase
    // in which each step was reported.
    events.push_back("scroll " + text(s.contentOffset()) + (s.isDragging() ? " dragging" : "") +
                     (s.isDecelerating() ? " decelerating" : ""));
    if (onScroll) { onScroll(s); }
  }
  void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("will-begin-dragging"); }
  // The target arrives as a reference that a delegate may overwrite; this one just logs it and
  // leaves the resting point alone.
  void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
    events.push_back("will-end-dragging " + text(target));
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    events.push_back(decelerate ? "did-end-dragging decelerate" : "did-end-dragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView& s) override {
    events.push_back("will-begin-decelerating " + text(s.contentOffset()));
  }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    events.push_back("did-end-decelerating " + text(s.contentOffset()));
  }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("did-end-scrolling-animation"); }
  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
  void scrollViewWillBeginZooming(ScrollView&, View*) override { events.push_back("will-begin-zooming"); }
  void scrollViewDidZoom(ScrollView& s) override {
    events.push_back(fmt::format("did-zoom {:g}", s.zoomScale()));
    if (onZoom) { onZoom(s); }
  }
  void scrollViewDidEndZooming(ScrollView&, View*, double scale) override {
    events.push_back(fmt::format("did-end-zooming {:g}", scale));
  }
};

class ScrollViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  std::shared_ptr<View> root_ = View::create(Rect(0, 0, 320, 480));
  std::shared_ptr<ScrollView> scroll_ = ScrollView::create(Rect(0, 0, 320, 480));
  std::shared_ptr<ScrollLog> log_ = std::make_shared<ScrollLog>();

  ScrollViewTest() {
    Keyboard::resetForTesting();
    root_->addSubview(scroll_);
    scroll_->setDelegate(log_);
    // With a view 480 points high, the vertical offset can rest between 0 and 2000 − 480 = 1520,
    // and the width leaves no room to scroll sideways.
    scroll_->setContentSize({320, 2000});
  }
};

TEST_F(ScrollViewTest, OffsetIsTheBoundsOriginAndReportsDidScrollThenObservers) {
  std::vector<std::string> heard;
  // The integer's value is unused: the object is a token whose address identifies the observer and
  // whose lifetime limits the observation.
  auto observer = std::make_shared<int>(0);
  scroll_->addContentOffsetObserver(observer, [&](ScrollView& s) { heard.push_back(text(s.contentOffset())); });
  scroll_->setContentOffset({0, 100});
  EXPECT_EQ(scroll_->bounds(), Rect(0, 100, 320, 480));
  EXPECT_EQ(log_->events, (std::vector<std::string>{"scroll (0, 100)"}));
  EXPECT_EQ(heard, (std::vector<std::string>{"(0, 100)"}));
  // The same offset again: no did-scroll, but the observers hear the set.
  scroll_->setContentOffset({0, 100});
  EXPECT_EQ(log_->events.size(), 1u);
  EXPECT_EQ(heard.size(), 2u);
  // Content moves with the offset: a subview at content y 150 shows at 50.
  auto child = View::create(Rect(0, 150, 10, 10));
  scroll_->addSubview(child);
  EXPECT_EQ(child->convertPointToView({0, 0}, root_.get()), (Point{0, 50}));
}

TEST_F(ScrollViewTest, AClampInsideDidScrollTakesEffectAndIsReportedFirst) {
  // The product detail's clamp: vertical offsets kept within 0..401.
  log_->onScroll = [](ScrollView& s) {
    Point o = s.contentOffset();
    if (o.y > 401) { s.setContentOffset({o.x, 401}); }
    if (o.y < 0) { s.setContentOffset({o.x, 0}); }
  };
  std::vector<std::string> heard;
  auto observer = std::make_shared<int>(0);
  scroll_->addContentOffsetObserver(observer, [&](ScrollView& s) { heard.push_back(text(s.contentOffset())); });
  scroll_->setContentOffset({0, 450});
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 401}));
  EXPECT_EQ(log_->events, (std::vector<std::string>{"scroll (0, 450)", "scroll (0, 401)"}));
  // Two equal entries come from nesting. Setting 450 logs a did-scroll, whose hook sets 401; that
  // inner call tells the observers and returns, then the outer call tells them as well. Both times
  // the offset is already 401, so observers do not see the value that was clamped away.
  EXPECT_EQ(heard, (std::vector<std::string>{"(0, 401)", "(0, 401)"}));

  // The guide's clamp sets (0, 0) even when it is there already: no endless loop.
  log_->events.clear();
  // Unlike the clamp above, this one sets the offset even if nothing has to change. From -20 it
  // sets 0, is called again for that change and sets 0 once more; the repeated value gives no
  // did-scroll, which ends the recursion.
  log_->onScroll = [](ScrollView& s) {
    if (s.contentOffset().x <= 0) { s.setContentOffset({0, 0}); }
  };
  scroll_->setContentOffset({-20, 0});
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(log_->events, (std::vector<std::string>{"scroll (-20, 0)", "scroll (0, 0)"}));
}

TEST_F(ScrollViewTest, ObserversAreHeldWeaklyAndMayLeaveWhileTold) {
  int first = 0, second = 0;
  auto a = std::make_shared<int>(0);
  auto b = std::make_shared<int>(0);
  scroll_->addContentOffsetObserver(a, [&](ScrollView& s) {
    ++first;
    // Removes the second observer in the middle of a round that would have reached it next. It
    // must not be called any more, even in that same round.
    s.removeContentOffsetObserver(b.get());
  });
  scroll_->addContentOffsetObserver(b, [&](ScrollView&) { ++second; });
  scroll_->setContentOffset({0, 10});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // Dropping the last owner of the token ends the observation without a call to remove it, so the
  // first counter stays at 1.
  a.reset();
  scroll_->setContentOffset({0, 20});
  EXPECT_EQ(first, 1);
}

TEST_F(ScrollViewTest, ADragInsideTheContentReportsItsStepsWithoutDeceleration) {
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.beginDrag(scroll_));
  EXPECT_TRUE(scroll_->isDragging());
  // The driver takes the offset to reach and not a distance, so the two moves end at 120 and not
  // at 170.
  ASSERT_TRUE(driver.moveTo({0, 50}));
  ASSERT_TRUE(driver.moveTo({0, 120}));
  ASSERT_TRUE(driver.endDrag());
  EXPECT_FALSE(scroll_->isDragging());
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 120}));
  // The content is released at a valid offset without velocity, so the target equals the current
  // offset and no decelerating events follow.
  EXPECT_EQ(log_->events,
            (std::vector<std::string>{"will-begin-dragging", "scroll (0, 50) dragging", "scroll (0, 120) dragging",
                                      "will-end-dragging (0, 120)", "did-end-dragging"}));
}

TEST_F(ScrollViewTest, ReleasingPastTheTopBouncesBackAsDeceleration) {
  test::ScrollDriver driver(root_);
  // An offset of -80 lies above the content. The log below shows the target already at the top
  // when the finger lifts, with the way back reported as a deceleration.
  ASSERT_TRUE(driver.drag(scroll_, {0, -80}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(log_->events,
            (std::vector<std::string>{"will-begin-dragging", "scroll (0, -80) dragging", "will-end-dragging (0, 0)",
                                      "did-end-dragging decelerate", "will-begin-decelerating (0, -80)",
                                      "scroll (0, 0) decelerating", "did-end-decelerating (0, 0)"}));
}

TEST_F(ScrollViewTest, AFlickCoastsWithTheVelocityWithinTheEdges) {
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.drag(scroll_, {0, 100}, 1, /*decelerate=*/true, {0, 1000}));
  // The coasting distance is 0.499 times the velocity: a release at 100 with 1000 comes to rest at
  // 599.
  EXPECT_NEAR(scroll_->contentOffset().y, 100 + 1000 * 0.499, 0.01);
  // Unlimited coasting would end at 1400 + 5000 × 0.499 = 3895, so the bottom edge decides the
  // resting place.
  ASSERT_TRUE(driver.drag(scroll_, {0, 1400}, 1, /*decelerate=*/true, {0, 5000}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 1520}));  // 2000 − 480
}

TEST_F(ScrollViewTest, AReleasedPullArmsAnInsetBeforeTheContentComesToRest) {
  // A pull-to-refresh header: armed while dragging past −65, on release (not dragging)
  // it sets a top inset of 60, so the content rests 60 points down.
  bool armed = false;
  auto header = std::make_shared<int>(0);
  scroll_->addContentOffsetObserver(header, [&](ScrollView& s) {
    double y = s.contentOffset().y;
    if (s.isDragging()) {
      // Worked out again on each dragging step, so a pull that goes back above the threshold
      // disarms. The comparison is strict: -65 does not arm, -65.5 does.
      armed = y < -65;
    } else if (armed) {
      // Cleared before the inset is set, because that call may move the content and tell this
      // observer again.
      armed = false;
      s.setContentInset({60, 0, 0, 0});
    }
  });
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.drag(scroll_, {0, -65}));
  EXPECT_EQ(scroll_->contentInset().top, 0);  // exactly 65 arms nothing
  EXPECT_EQ(scroll_->contentOffset().y, 0);
  ASSERT_TRUE(driver.drag(scroll_, {0, -65.5}));
  EXPECT_EQ(scroll_->contentInset().top, 60);
  // The observer hears of the release before the resting point is settled. The inset of 60
  // therefore counts at once and lowers the smallest resting offset from 0 to -60.
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, -60}));
}

TEST_F(ScrollViewTest, AnArmedPullThatJumpsBackStillHearsTheRelease) {
  bool armed = false;
  int released = 0;
  auto header = std::make_shared<int>(0);
  scroll_->addContentOffsetObserver(header, [&](ScrollView& s) {
    if (s.isDragging()) {
      // Here the flag stays set once the pull has passed -65, even when the content later moves
      // back.
      if (s.contentOffset().y < -65) { armed = true; }
    } else if (armed) {
      armed = false;
      ++released;
    }
  });
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.beginDrag(scroll_));
  ASSERT_TRUE(driver.moveTo({0, -80}));
  ASSERT_TRUE(driver.moveTo({0, 0}));
  // The content is already at 0, so the release does not change the offset. Observers must be told
  // nevertheless, or the armed header would wait for a release it has already missed.
  ASSERT_TRUE(driver.endDrag());
  EXPECT_EQ(released, 1);
}

TEST_F(ScrollViewTest, WithoutBouncesTheContentStopsAtItsEdgesAndAFittingAxisStays) {
  // The guide: five pages across, as high as the view, bouncing off.
  scroll_->setContentSize({1600, 480});
  scroll_->setBounces(false);
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.drag(scroll_, {-50, 100}));
  // Without bouncing, -50 stops at 0, and the 100 points downwards are ignored because the content
  // is exactly as high as the view.
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));
  ASSERT_TRUE(driver.drag(scroll_, {2000, 0}));
  // The last offset across is 1600 − 320 = 1280, which is where a drag to 2000 stops.
  EXPECT_EQ(scroll_->contentOffset(), (Point{1280, 0}));
  EXPECT_FALSE(scroll_->canScrollVertically());
  EXPECT_TRUE(scroll_->canScrollHorizontally());
}

TEST_F(ScrollViewTest, PagingSnapsToTheNearestPageOrTheFlickedOne) {
  scroll_->setContentSize({1600, 480});
  scroll_->setPagingEnabled(true);
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.drag(scroll_, {480, 0}));  // exactly half: the next page wins
  EXPECT_EQ(scroll_->contentOffset(), (Point{640, 0}));
  // Pages are 320 wide. 770 / 320 is about 2.4, so the nearest page is number 2, which starts at
  // 640.
  ASSERT_TRUE(driver.drag(scroll_, {770, 0}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{640, 0}));
  EXPECT_EQ(log_->events.back(), "did-end-decelerating (640, 0)");
  // By distance alone 700 would go back to 640, since 700 / 320 is about 2.2. The velocity to the
  // right picks the next page instead, at 960.
  ASSERT_TRUE(driver.drag(scroll_, {700, 0}, 1, /*decelerate=*/true, {400, 0}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{960, 0}));
  ASSERT_TRUE(driver.drag(scroll_, {3000, 0}));
  // A target past the content ends on the last page, number 4, at 4 × 320 = 1280.
  EXPECT_EQ(scroll_->contentOffset(), (Point{1280, 0}));
}

TEST_F(ScrollViewTest, ADelegateMayChangeWhereTheContentComesToRest) {
  class Retarget : public ScrollLog {
   public:
    // Writes to the reference, which is how the choice gets back to the scroll view. The drag
    // itself stops at 100 without velocity and would otherwise rest there.
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override { target = {0, 300}; }
  };
  auto retarget = std::make_shared<Retarget>();
  scroll_->setDelegate(retarget);
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.drag(scroll_, {0, 100}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 300}));
}

TEST_F(ScrollViewTest, DraggingIsRefusedWhileScrollingIsOffOrTheViewIsCovered) {
  test::ScrollDriver driver(root_);
  scroll_->setScrollEnabled(false);
  // The result converts to false and carries a message, so the test can tell which of the two
  // reasons stopped the drag.
  auto refused = driver.beginDrag(scroll_);
  EXPECT_FALSE(refused);
  EXPECT_NE(std::string(refused.message()).find("scrolling is off"), std::string::npos);
  scroll_->setScrollEnabled(true);
  // Added after the scroll view and therefore on top of it, so a finger at that place meets this
  // view first.
  auto cover = View::create(Rect(0, 0, 320, 480));
  root_->addSubview(cover);
  auto covered = driver.beginDrag(scroll_);
  EXPECT_FALSE(covered);
  EXPECT_NE(std::string(covered.message()).find("covers"), std::string::npos);
}

TEST_F(ScrollViewTest, TheFingerRunsHitTestOverridesBeforeTheDrag) {
  // A scroll view that switches its scrolling off for touches on a marked subview,
  // as the segment container's paging view does for conversation rows.
  class Switching : public ScrollView {
   public:
    static std::shared_ptr<Switching> create(const Rect& frame) {
      return std::shared_ptr<Switching>(new Switching(frame));
    }
    std::shared_ptr<View> hitTest(Point point, const Event* event) override {
      auto hit = ScrollView::hitTest(point, event);
      // Set on every hit test in both directions, so that a touch away from the marked row turns
      // scrolling on again after a touch on the row has turned it off.
      setScrollEnabled(!(hit && hit->tag() == 7));
      return hit;
    }

   private:
    using ScrollView::ScrollView;
  };
  auto pager = Switching::create(Rect(0, 0, 320, 480));
  pager->setContentSize({960, 480});
  root_->addSubview(pager);
  auto row = View::create(Rect(0, 0, 320, 100));
  row->setTag(7);
  pager->addSubview(row);
  test::ScrollDriver driver(root_);
  // The row covers y 0..100, so this touch hits it and the next one, at 300, does not. The first
  // is refused only if the driver runs the hit test before it asks whether scrolling is enabled.
  EXPECT_FALSE(driver.beginDrag(pager, Point{160, 50}));
  EXPECT_TRUE(driver.beginDrag(pager, Point{160, 300}));
  EXPECT_TRUE(driver.endDrag());
}

TEST_F(ScrollViewTest, RealTouchesDragTheContentAlongTheAxesThatScroll) {
  test::UiDriver ui(root_);
  // The finger goes up by 100 points and the content follows it, so the offset grows by 100.
  ASSERT_TRUE(ui.drag(scroll_, {160, 300}, {160, 200}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 100}));
  EXPECT_EQ(log_->events.front(), "will-begin-dragging");
  EXPECT_EQ(log_->events.back(), "did-end-dragging");
  // Sideways on content that only scrolls vertically: the pan does not begin.
  log_->events.clear();
  // The finger moves 140 points across, which would be ample for a drag if the content were wider
  // than the view.
  ASSERT_TRUE(ui.drag(scroll_, {200, 250}, {60, 250}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 100}));
  EXPECT_TRUE(log_->events.empty());
}

TEST_F(ScrollViewTest, AnAnimatedOffsetAppliesAtOnceAndEndsItsAnimationLater) {
  scroll_->setContentOffset({0, 200}, /*animated=*/true);
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 200}));
  // Time here is the environment's own. The end of the animation is due 0.3 seconds after the
  // call: at 0.29 the did-scroll is still the last event, and the remaining 0.01 brings the end
  // callback.
  env_.fastForwardBy(0.29);
  EXPECT_EQ(log_->events.back(), "scroll (0, 200)");
  env_.fastForwardBy(0.01);
  EXPECT_EQ(log_->events.back(), "did-end-scrolling-animation");
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastDistance) {
  scroll_->scrollRectToVisible(Rect(0, 900, 320, 100), false);
  // The rect ends at 1000, and 1000 − 480 = 520 is the smallest move that shows all of it.
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 520}));
  scroll_->scrollRectToVisible(Rect(0, 600, 320, 100), false);
  // Offsets from 520 show y 520..1000, which already contains 600..700, so nothing moves.
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 520}));
  scroll_->scrollRectToVisible(Rect(0, 100, 320, 100), false);
  // The rect lies above the visible part, so its top edge, at 100, becomes the new offset.
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 100}));
}

// A photo zoom view as the app builds one: the photo fitted and kept centred by insets set on
// every zoom change.
class PhotoZoomTest : public ScrollViewTest {
 protected:
  std::shared_ptr<ImageView> photo_;
  double xOffset_ = 0, yOffset_ = 0, w_ = 0, h_ = 0;

  // Builds the zoom screen for a photo of the given size. The order matters: the delegate's view
  // and zoom hook are in place, and the lower limit is set, before the first zoom, so that this
  // zoom is allowed and its insets are set like those of later ones.
  void place(double width, double height) {
    w_ = width;
    h_ = height;
    photo_ = ImageView::create(Rect(0, 0, width, height));
    // The scale at which the whole photo fits the screen, held at 1 so that small photos are not
    // enlarged. 640 by 960 gives 0.5; 100 by 100 gives 1.
    double minimum = std::min({320 / width, 480 / height, 1.0});
    // Half of the room left beside the fitted photo, never negative. For 100 by 100 this gives 110
    // across and 190 down; for 640 by 960 at 0.5 both are 0.
    xOffset_ = std::max(0.0, (320 - width * minimum) / 2);
    yOffset_ = std::max(0.0, (480 - height * minimum) / 2);
    photo_->setFrame(Rect(xOffset_, yOffset_, width, height));
    scroll_->setContentSize({width, height});
    scroll_->addSubview(photo_);
    log_->zoomView = photo_;
    log_->onZoom = [this](ScrollView& s) {
      double z = s.zoomScale();
      // Moves the scroll range so that the photo stays centred while it is smaller than the
      // screen. For a 100 point photo at zoom 2, dy is 190 − (480 − 200) / 2 = 50 and dx is 110 −
      // (320 − 200) / 2 = 50. Once a side outgrows the screen, the starting offset is used as it
      // is.
      double dy = z * h_ > 480 ? yOffset_ : yOffset_ - (480 - z * h_) / 2;
      double dx = z * w_ > 320 ? xOffset_ : xOffset_ - (320 - z * w_) / 2;
      s.setContentInset({-dy, -dx, dy, dx});
    };
    scroll_->setContentOffset({0, 0});
    scroll_->setMinimumZoomScale(minimum);
    // Zooming to the whole photo gives the fitting scale. A photo that fits at scale 1 needs no
    // zoom, so no zoom event comes from here.
    if (minimum < 1) { scroll_->zoomToRect(Rect(0, 0, width, height), false); }
    scroll_->setMaximumZoomScale(3);
  }
  // Converts the photo's bounds to root coordinates, so zoom, frame and scroll offset are all part
  // of the result.
  Rect onScreen() const { return photo_->convertRectToView(photo_->bounds(), root_.get()); }
};

TEST_F(PhotoZoomTest, ALargePhotoOpensZoomedOutToShowItWhole) {
  place(640, 960);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 0.5);
  // The content size follows the zoom: 640 by 960 at 0.5 is 320 by 480, which leaves nothing to
  // scroll.
  EXPECT_EQ(scroll_->contentSize(), (Size{320, 480}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(onScreen(), Rect(0, 0, 320, 480));
}

TEST_F(PhotoZoomTest, ASmallPhotoStaysCentredWhileZoomedAndStopsAtTheMaximum) {
  place(100, 100);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 1);
  EXPECT_EQ(onScreen(), Rect(110, 190, 100, 100));
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.pinch(scroll_, 2));
  EXPECT_EQ(onScreen(), Rect(60, 140, 200, 200));
  // The negative left and top insets of -50 make 50 the smallest offset. The photo's frame starts
  // at (110, 190), so it shows at (60, 140), which is the centre for 200 points.
  EXPECT_EQ(scroll_->contentOffset(), (Point{50, 50}));
  EXPECT_EQ(log_->events.back(), "did-end-zooming 2");
  // The pinch multiplies the present scale: 2 × 5 = 10, held at the maximum of 3. The photo is
  // then 300 points wide, with (320 − 300) / 2 = 10 on either side.
  ASSERT_TRUE(driver.pinch(scroll_, 5));
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 3);
  EXPECT_EQ(onScreen(), Rect(10, 90, 300, 300));
}

TEST_F(ScrollViewTest, WithoutAViewToZoomNothingZooms) {
  // Raises the limit so that the range of scales is not what stops the zoom; the delegate's null
  // view is the sole reason left.
  scroll_->setMaximumZoomScale(3);
  scroll_->setZoomScale(2);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 1);
  test::ScrollDriver driver(root_);
  EXPECT_FALSE(driver.pinch(scroll_, 2));
}

TEST_F(ScrollViewTest, TheRendererDrawsTheContentAtItsOffsetClippedToTheBounds) {
  auto small = ScrollView::create(Rect(0, 0, 100, 50));
  auto top = View::create(Rect(0, 0, 100, 50));
  top->setBackgroundColor(Color::red());
  auto below = View::create(Rect(0, 50, 100, 50));
  below->setBackgroundColor(Color::blue());
  small->addSubview(top);
  small->addSubview(below);
  small->setContentSize({100, 100});
  auto canvas = View::create(Rect(0, 0, 100, 100));
  canvas->addSubview(small);
  auto image = Renderer::render(*canvas, 1);
  EXPECT_TRUE(test::colorNear(image->pixelAt(10, 10), Color::red()));
  // The blue view lies here in content coordinates, but the scroll view ends at y 50, so the
  // canvas stays white.
  EXPECT_TRUE(test::colorNear(image->pixelAt(10, 70), Color::white()));  // clipped away
  // Moves the blue view up to the top of the scroll view. The point at y 70 must stay white, since
  // clipping follows the view's frame and not the content.
  small->setContentOffset({0, 50});
  image = Renderer::render(*canvas, 1);
  EXPECT_TRUE(test::colorNear(image->pixelAt(10, 10), Color::blue()));
  EXPECT_TRUE(test::colorNear(image->pixelAt(10, 70), Color::white()));
}

}  // namespace
}  // namespace ui
