/*
 * A pull-down header for loading older chat history is driven by simulated drags of the list it
 * sits in. Dragging past a threshold arms it, lifting the finger while armed starts a load and
 * asks the delegate, and finishedLoading() brings it back to idle. pull() performs the drags,
 * while the recorder delegate counts the requests and notes the state in which they came. During a
 * load the header also holds the list's top inset open, so many checks look at the list as well as
 * at the header.
 */
#include "Chat/PullToLoadMoreChatHisView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/support/Pictures.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>

namespace {

using ui::EdgeInsets;
using ui::Rect;

class ChatHisRecorder : public PullToLoadMoreChatHisViewDelegate {
 public:
  // The state is noted inside the callback, because the order matters: the header must already be
  // loading when the delegate is asked.
  void pullToRefreshViewShouldRefresh(PullToLoadMoreChatHisView& view) override {
    ++loads;
    stateWhenAsked = view.state();
  }
  // Offers a date, so that the empty update line is shown to be the header's choice and not the
  // lack of a date.
  bool answersPullToRefreshViewLastUpdated() const override { return true; }
  double pullToRefreshViewLastUpdated(PullToLoadMoreChatHisView& /*view*/) override {
    ++dateAsked;
    return 1767225600;
  }
  int loads = 0;
  int stateWhenAsked = -1;
  int dateAsked = 0;
};

/// A chat list of 320 × 400 with a long history and the header above its content.
class PullToLoadMoreChatHisViewTest : public testing::Test {
 protected:
  // The content, at 1200, is taller than the 400 of the list, so there is something to scroll. The
  // header needs the list at creation and is then added to it as a subview, which places it in
  // content coordinates.
  PullToLoadMoreChatHisViewTest() {
    list_->setContentSize({320, 1200});
    list_->setAlwaysBounceVertical(true);
    header_ = PullToLoadMoreChatHisView::create(list_);
    list_->addSubview(header_);
    header_->setDelegate(recorder_);
  }
  // A finger drags the content to each offset in turn, then lifts unless told not to.
  void pull(std::initializer_list<double> ys, bool lift = true) {
    // A failed ASSERT leaves pull() alone, not the calling test. With lift false the drag stays
    // open, and the test must move it on and call endDragging itself before the next pull().
    ASSERT_TRUE(list_->beginDragging());
    for (double y : ys) { list_->dragToContentOffset({list_->contentOffset().x, y}); }
    if (lift) { list_->endDragging(/*decelerate=*/false); }
  }
  void picture(const char* name) {
    header_->setFrame(Rect(0, 0, 320, 400));  // the header's own area, as the list would show it pulled all the way
    EXPECT_TRUE(ui::test::writePicture(*header_, ui::test::picturePath(name)));
    // Puts back the frame that the header had at creation, so that a test can go on dragging after
    // a picture.
    header_->setFrame(Rect(0, -400, 320, 400));
  }

  // Declared first, so the task environment exists before the views and outlives them.
  base::test::TaskEnvironment env_;
  std::shared_ptr<ui::ScrollView> list_ = ui::ScrollView::create(Rect(0, 64, 320, 400));
  std::shared_ptr<PullToLoadMoreChatHisView> header_;
  std::shared_ptr<ChatHisRecorder> recorder_ = std::make_shared<ChatHisRecorder>();
};

TEST_F(PullToLoadMoreChatHisViewTest, SitsAboveTheContentWithAStatusLineArrowAndSpinnerButNoUpdateTime) {
  // As tall as the list and ending at y = -400 + 400 = 0, just where the content begins.
  EXPECT_EQ(header_->frame(), Rect(0, -400, 320, 400));
  EXPECT_EQ(header_->statusLabel()->frame(), Rect(0, 362, 320, 20));
  EXPECT_EQ(header_->statusLabel()->font(), ui::Font::boldSystem(13));
  EXPECT_EQ(header_->statusLabel()->textColor(), ui::Color::fromRGB(87, 108, 137));
  EXPECT_EQ(header_->statusLabel()->shadowOffset(), (ui::Size{0, 1}));
  // A centre of (22, 366) with a size of 24 × 52 spans x 10 to 34 and y 340 to 392, so the arrow's
  // left edge lines up with the spinner's at x = 10.
  EXPECT_EQ(header_->arrowImage()->center(), ui::Point(22, 366));
  EXPECT_EQ(header_->arrowImage()->bounds(), Rect(0, 0, 24, 52));
  EXPECT_TRUE(header_->arrowImage()->image());
  EXPECT_EQ(header_->activityView()->frame(), Rect(10, 362, 20, 20));
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  EXPECT_EQ(header_->statusLabel()->text(), "下拉加载更多历史记录...");
  EXPECT_DOUBLE_EQ(header_->arrowTurn(), M_PI);
  // The update line is made, never placed, and stays empty even with a delegate's date.
  EXPECT_FALSE(header_->lastUpdatedLabel()->superview());
  header_->refreshLastUpdatedDate();
  EXPECT_EQ(recorder_->dateAsked, 1);
  EXPECT_EQ(header_->lastUpdatedLabel()->text(), "");
  picture("chat-history-idle.png");
}

TEST_F(PullToLoadMoreChatHisViewTest, ArmsPastSixtyFivePointsAndLoadsOnceOnRelease) {
  // The threshold itself does not arm: -65 stays idle and -65.5 arms.
  pull({-65}, /*lift=*/false);
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  list_->dragToContentOffset({0, -65.5});
  EXPECT_EQ(header_->state(), PullViewBase::kArmed);
  EXPECT_EQ(header_->statusLabel()->text(), "松开即可加载...");
  // Half a turn on from the π of the idle arrow.
  EXPECT_DOUBLE_EQ(header_->arrowTurn(), 2 * M_PI);
  picture("chat-history-armed.png");
  // Pushed back between −65 and 0: disarmed.
  list_->dragToContentOffset({0, -20});
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  list_->endDragging(false);
  EXPECT_EQ(recorder_->loads, 0);

  // -40 stays short of the threshold and -90 passes it, so the release finds the header armed and
  // loads once.
  pull({-40, -90});
  EXPECT_EQ(recorder_->loads, 1);
  EXPECT_EQ(recorder_->stateWhenAsked, PullViewBase::kLoading);
  EXPECT_EQ(header_->statusLabel()->text(), "加载中...");
  EXPECT_TRUE(header_->activityView()->isAnimating());
  // The inset keeps the lowest 60 points of the header in view after the finger has lifted.
  EXPECT_EQ(list_->contentInset(), (EdgeInsets{60, 0, 0, 0}));
  picture("chat-history-loading.png");

  // Releasing again while loading changes nothing.
  pull({-90});
  EXPECT_EQ(recorder_->loads, 1);
  EXPECT_EQ(header_->lastUpdatedLabel()->text(), "");
}

TEST_F(PullToLoadMoreChatHisViewTest, WhileLoadingTheInsetFollowsTheDragUpToSixty) {
  pull({-90});
  ASSERT_EQ(header_->state(), PullViewBase::kLoading);
  pull({-30}, /*lift=*/false);
  // The top inset is the pulled distance held between 0 and 60: an offset of -30 gives 30, 10
  // gives 0 and -200 gives 60.
  EXPECT_EQ(list_->contentInset(), (EdgeInsets{30, 0, 0, 0}));
  list_->dragToContentOffset({0, 10});
  EXPECT_EQ(list_->contentInset(), EdgeInsets{});
  list_->dragToContentOffset({0, -200});
  EXPECT_EQ(list_->contentInset(), (EdgeInsets{60, 0, 0, 0}));
  list_->endDragging(false);
  EXPECT_EQ(header_->state(), PullViewBase::kLoading);
}

TEST_F(PullToLoadMoreChatHisViewTest, FinishedLoadingOnlyEndsALoad) {
  header_->finishedLoading();  // idle: nothing
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  pull({-90});
  // Ending the load also takes back the list's inset; otherwise a gap of 60 points would stay
  // above the content.
  header_->finishedLoading();
  EXPECT_EQ(header_->state(), PullViewBase::kIdle);
  EXPECT_EQ(header_->statusLabel()->text(), "下拉加载更多历史记录...");
  EXPECT_FALSE(header_->activityView()->isAnimating());
  EXPECT_EQ(list_->contentInset(), EdgeInsets{});
  EXPECT_EQ(header_->lastUpdatedLabel()->text(), "");
}

}  // namespace
